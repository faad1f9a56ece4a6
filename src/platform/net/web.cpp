#include "platform/net/web.h"

#include "platform/net/picture_decoder.h"

#include <curl/curl.h>

#include <cctype>
#include <condition_variable>
#include <deque>
#include <thread>

#include "platform/os/os.h"

namespace pf {

const std::string WebRequest::kEmpty;

const std::string& WebRequest::text() const { return isDone() ? body_ : kEmpty; }
const std::string& WebRequest::error() const { return isDone() ? error_ : kEmpty; }

void WebRequest::Finish(bool ok, int status, std::string body, std::string error) {
  ok_ = ok;
  status_ = status;
  body_ = std::move(body);
  error_ = std::move(error);
  done_.store(true, std::memory_order_release);
}

WebService::~WebService() = default;

bool IsFetchableUrl(const std::string& url) {
  size_t colon = url.find("://");
  if (colon == std::string::npos) return false;
  std::string scheme;
  for (size_t i = 0; i < colon; ++i) scheme.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(url[i]))));
  if (scheme != "http" && scheme != "https") return false;
  if (url.size() <= colon + 3) return false;  // no host
  for (unsigned char c : url)
    if (c < 0x21 || c == 0x7f) return false;
  return true;
}

namespace {

struct Transfer {
  WebRequest* request;
  size_t maxBytes;
  std::string body;
  bool tooBig = false;
};

size_t OnData(char* data, size_t size, size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t len = size * n;
  if (t->body.size() + len > t->maxBytes) {
    t->tooBig = true;
    return 0;  // ends the transfer with a write error
  }
  t->body.append(data, len);
  return len;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<Transfer*>(user)->request->cancelled() ? 1 : 0;
}

class CurlWebService : public WebService {
 public:
  ~CurlWebService() override { Stop(); }

  WebRequestPtr Get(const std::string& url, const WebLimits& limits) override {
    auto r = std::make_shared<WebRequest>(url);
    ++count_;
    if (!IsFetchableUrl(url)) {
      r->Finish(false, 0, "", "refused address \"" + url + "\": only http and https are fetched");
      return r;
    }
    std::lock_guard<std::mutex> lock(mu_);
    if (!worker_.joinable()) {
      stop_ = false;
      worker_ = std::thread([this] { Run(); });
    }
    queue_.push_back({r, limits});
    cv_.notify_one();
    return r;
  }

  size_t RequestCount() const override { return count_; }
  size_t InFlight() const override {
    std::lock_guard<std::mutex> lock(mu_);
    return queue_.size() + (current_ ? 1 : 0);
  }

  void Stop() {
    {
      std::lock_guard<std::mutex> lock(mu_);
      stop_ = true;
      for (auto& j : queue_) j.request->Cancel();
      if (current_) current_->Cancel();
    }
    cv_.notify_all();
    if (worker_.joinable()) worker_.join();
    for (auto& j : queue_) j.request->Finish(false, 0, "", "cancelled");
    queue_.clear();
  }

 private:
  struct Job {
    WebRequestPtr request;
    WebLimits limits;
  };

  void Run() {
    static std::once_flag init;
    std::call_once(init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    for (;;) {
      Job job;
      {
        std::unique_lock<std::mutex> lock(mu_);
        cv_.wait(lock, [this] { return stop_ || !queue_.empty(); });
        if (stop_) return;
        job = std::move(queue_.front());
        queue_.pop_front();
        current_ = job.request;
      }
      Fetch(*job.request, job.limits);
      std::lock_guard<std::mutex> lock(mu_);
      current_.reset();
    }
  }

  static void Fetch(WebRequest& r, const WebLimits& l) {
    CURL* c = curl_easy_init();
    if (!c) {
      r.Finish(false, 0, "", "could not start a transfer");
      return;
    }
    Transfer t{&r, l.maxBytes, {}, false};
    curl_easy_setopt(c, CURLOPT_URL, r.url().c_str());
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, static_cast<long>(l.maxRedirects));
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, l.connectTimeoutMs);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, l.totalTimeoutMs);
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(l.maxBytes));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnData);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(c, CURLOPT_USERAGENT, OS::kProductName);
    char errbuf[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
    CURLcode rc = curl_easy_perform(c);
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(c);
    if (t.tooBig || rc == CURLE_FILESIZE_EXCEEDED) {
      r.Finish(false, static_cast<int>(status), "", "larger than " + std::to_string(l.maxBytes) + " bytes");
    } else if (rc == CURLE_ABORTED_BY_CALLBACK) {
      r.Finish(false, static_cast<int>(status), "", "cancelled");
    } else if (rc != CURLE_OK) {
      r.Finish(false, static_cast<int>(status), "", errbuf[0] ? errbuf : curl_easy_strerror(rc));
    } else if (status >= 400) {
      r.Finish(false, static_cast<int>(status), "", "HTTP status " + std::to_string(status));
    } else {
      r.Finish(true, static_cast<int>(status), std::move(t.body), "");
    }
  }

  mutable std::mutex mu_;
  std::condition_variable cv_;
  std::deque<Job> queue_;
  WebRequestPtr current_;
  std::thread worker_;
  bool stop_ = false;
  std::atomic<size_t> count_{0};
};

std::unique_ptr<WebService>& Slot() {
  static auto* s = new std::unique_ptr<WebService>();
  return *s;
}

}  // namespace

WebService& Web() {
  auto& s = Slot();
  if (!s) s = std::make_unique<CurlWebService>();
  return *s;
}

void InstallWeb(std::unique_ptr<WebService> service) { Slot() = std::move(service); }

void ShutdownWeb() { Slot().reset(); }

size_t WebRequestsInFlight() { return (Slot() ? Slot()->InFlight() : 0) + PictureDecoder::Get().Pending(); }

}  // namespace pf
