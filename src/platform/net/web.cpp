/*
 * Runs downloads on one worker thread and hands their results to polling callers. Get checks the
 * address, queues a job and returns its request at once; Run takes jobs in order and Fetch drives
 * libcurl, whose callbacks enforce the size limit and notice a cancel. Each path ends in Finish,
 * which publishes the result through done_. The queue, the current request and the stop flag are
 * shared under mu_.
 */
#include "platform/net/web.h"

#include "platform/net/picture_decoder.h"

#include <curl/curl.h>

#include <cctype>
#include <condition_variable>
#include <deque>
#include <thread>

#include "platform/core/shared_library.h"
#include "platform/os/os.h"

namespace pf {

const std::string WebRequest::kEmpty;

// Until done_ is set the worker may still be writing body_, so callers get a reference to the
// empty string instead.
const std::string& WebRequest::text() const { return isDone() ? body_ : kEmpty; }
const std::string& WebRequest::error() const { return isDone() ? error_ : kEmpty; }

void WebRequest::Finish(bool ok, int status, std::string body, std::string error) {
  ok_ = ok;
  status_ = status;
  body_ = std::move(body);
  error_ = std::move(error);
  // Must stay last: the release store makes the four fields above visible to a thread that reads
  // done_ as true.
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
  // Checked before the append, so body never grows past maxBytes. With a limit of 1000 and 900
  // bytes held, a chunk of 200 is refused whole.
  if (t->body.size() + len > t->maxBytes) {
    t->tooBig = true;
    return 0;  // ends the transfer with a write error
  }
  t->body.append(data, len);
  return len;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  // A nonzero return makes libcurl abort with CURLE_ABORTED_BY_CALLBACK, which Fetch reports as
  // "cancelled".
  return static_cast<Transfer*>(user)->request->cancelled() ? 1 : 0;
}

// libcurl brings its TLS, Kerberos, LDAP and SSH stack: loaded by the first request, so a run
// that never opens a URL pays nothing for it.
struct Curl {
  decltype(&curl_global_init) globalInit = nullptr;
  decltype(&curl_easy_init) init = nullptr;
  decltype(&curl_easy_setopt) setopt = nullptr;
  decltype(&curl_easy_perform) perform = nullptr;
  decltype(&curl_easy_getinfo) getinfo = nullptr;
  decltype(&curl_easy_cleanup) cleanup = nullptr;
  decltype(&curl_easy_strerror) strerror = nullptr;
  SharedLibrary lib{{"libcurl.so.4", "libcurl-gnutls.so.4"}, "web requests"};
  Curl() {
    lib.Bind(globalInit, "curl_global_init");
    lib.Bind(init, "curl_easy_init");
    lib.Bind(setopt, "curl_easy_setopt");
    lib.Bind(perform, "curl_easy_perform");
    lib.Bind(getinfo, "curl_easy_getinfo");
    lib.Bind(cleanup, "curl_easy_cleanup");
    lib.Bind(strerror, "curl_easy_strerror");
  }
};

// Null when libcurl is missing; the first call loads and initialises it.
const Curl* CurlLibrary() {
  static Curl curl;
  // As a static this runs once, so a failed load is remembered and not tried again. globalInit is
  // a bound pointer and is called only after Load has succeeded.
  static const bool ready = curl.lib.Load() && curl.globalInit(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return ready ? &curl : nullptr;
}

class CurlWebService : public WebService {
 public:
  ~CurlWebService() override { Stop(); }

  WebRequestPtr Get(const std::string& url, const WebLimits& limits) override {
    auto r = std::make_shared<WebRequest>(url);
    // Counted before the address check, so refused addresses are part of RequestCount too.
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

  // Requests still queued are finished here, after the join, because Run returns without emptying
  // the queue. The current one is finished by Fetch on the worker, which sees the cancel through
  // OnProgress. Without these Finish calls a caller polling isDone() would wait forever.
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
    for (;;) {
      Job job;
      {
        std::unique_lock<std::mutex> lock(mu_);
        cv_.wait(lock, [this] { return stop_ || !queue_.empty(); });
        // Tested before the queue is looked at: a stop leaves waiting jobs for Stop to finish
        // instead of fetching them.
        if (stop_) return;
        job = std::move(queue_.front());
        queue_.pop_front();
        // Set under the same lock as the pop, so InFlight does not miss the request in between and
        // Stop can reach it to cancel it.
        current_ = job.request;
      }
      // Runs without the lock, so Get and InFlight do not wait for the network.
      Fetch(*job.request, job.limits);
      std::lock_guard<std::mutex> lock(mu_);
      current_.reset();
    }
  }

  static void Fetch(WebRequest& r, const WebLimits& l) {
    const Curl* curl = CurlLibrary();
    if (!curl) {
      r.Finish(false, 0, "", "no web library (libcurl) installed");
      return;
    }
    CURL* c = curl->init();
    if (!c) {
      r.Finish(false, 0, "", "could not start a transfer");
      return;
    }
    Transfer t{&r, l.maxBytes, {}, false};
    curl->setopt(c, CURLOPT_URL, r.url().c_str());
    // Keeps libcurl from using signals for its timeouts, which do not suit a program with several
    // threads.
    curl->setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl->setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl->setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl->setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl->setopt(c, CURLOPT_MAXREDIRS, static_cast<long>(l.maxRedirects));
    curl->setopt(c, CURLOPT_CONNECTTIMEOUT_MS, l.connectTimeoutMs);
    curl->setopt(c, CURLOPT_TIMEOUT_MS, l.totalTimeoutMs);
    // Works from the size the server announces; OnData counts what really arrives, which covers
    // replies that give no length.
    curl->setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(l.maxBytes));
    curl->setopt(c, CURLOPT_WRITEFUNCTION, OnData);
    curl->setopt(c, CURLOPT_WRITEDATA, &t);
    // Progress callbacks are off by default; without this line OnProgress would not be called and
    // a running transfer could not be cancelled.
    curl->setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl->setopt(c, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl->setopt(c, CURLOPT_XFERINFODATA, &t);
    curl->setopt(c, CURLOPT_USERAGENT, OS::kProductName);
    char errbuf[CURL_ERROR_SIZE] = {0};
    curl->setopt(c, CURLOPT_ERRORBUFFER, errbuf);
    CURLcode rc = curl->perform(c);
    long status = 0;
    curl->getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    curl->cleanup(c);
    // tooBig comes first because the refused chunk makes perform return a plain write error, which
    // would hide the real reason.
    if (t.tooBig || rc == CURLE_FILESIZE_EXCEEDED) {
      r.Finish(false, static_cast<int>(status), "", "larger than " + std::to_string(l.maxBytes) + " bytes");
    } else if (rc == CURLE_ABORTED_BY_CALLBACK) {
      r.Finish(false, static_cast<int>(status), "", "cancelled");
    } else if (rc != CURLE_OK) {
      // libcurl may leave errbuf empty, and then the general text for the code is used.
      r.Finish(false, static_cast<int>(status), "", errbuf[0] ? errbuf : curl->strerror(rc));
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

// The pointer's holder is allocated once and not deleted, so no static destructor ends the service
// at exit; ShutdownWeb does that.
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

// The assignment destroys the service installed before; for the libcurl one that cancels its
// requests and joins its worker.
void InstallWeb(std::unique_ptr<WebService> service) { Slot() = std::move(service); }

void ShutdownWeb() { Slot().reset(); }

size_t WebRequestsInFlight() { return (Slot() ? Slot()->InFlight() : 0) + PictureDecoder::Get().Pending(); }

}  // namespace pf
