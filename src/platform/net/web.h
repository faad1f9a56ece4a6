#pragma once
// platform/net: web requests, pictures downloaded at run time, and XML.
//
// Web requests: a download that game code starts and then polls (a timed
// sequence waits for it with WaitUntil), so the frame never blocks. The real
// service runs libcurl on one worker thread, one request at a time, in order.
//
// Safety: only http and https addresses are fetched (redirects too, at most
// `maxRedirects` of them); every request has a connect and a total time limit
// and a size limit; an HTTP status of 400 or above is a failure.
#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>

namespace pf {

struct WebLimits {
  long connectTimeoutMs = 4000;
  long totalTimeoutMs = 8000;
  size_t maxBytes = 256 * 1024;
  int maxRedirects = 3;
};

class WebRequest {
 public:
  explicit WebRequest(std::string url) : url_(std::move(url)) {}
  const std::string& url() const { return url_; }
  // True once the request has finished, failed or been cancelled.
  bool isDone() const { return done_.load(std::memory_order_acquire); }
  // Valid once done: whether a whole body arrived with a status below 400.
  bool ok() const { return isDone() && ok_; }
  int status() const { return isDone() ? status_ : 0; }
  const std::string& text() const;   // empty until done
  const std::string& error() const;  // empty on success
  // Asks the worker to give up; the request then finishes with an error.
  void Cancel() { cancel_.store(true); }
  bool cancelled() const { return cancel_.load(); }

  // Worker side.
  void Finish(bool ok, int status, std::string body, std::string error);

 private:
  std::string url_;
  std::atomic<bool> done_{false};
  std::atomic<bool> cancel_{false};
  bool ok_ = false;
  int status_ = 0;
  std::string body_;
  std::string error_;
  static const std::string kEmpty;
};
using WebRequestPtr = std::shared_ptr<WebRequest>;

class WebService {
 public:
  virtual ~WebService();
  // Starts a GET of `url`. A refused address comes back already done with an error.
  virtual WebRequestPtr Get(const std::string& url, const WebLimits& limits) = 0;
  // How many requests were started (tests and the state dump).
  virtual size_t RequestCount() const = 0;
  // How many have been started and not finished yet.
  virtual size_t InFlight() const = 0;
};

// http:// or https:// followed by a host, no spaces or control characters.
bool IsFetchableUrl(const std::string& url);

// The service the game uses; the libcurl one is made on first use (its worker thread
// starts with the first request, so a run that asks for nothing opens no socket).
WebService& Web();
void InstallWeb(std::unique_ptr<WebService> service);
// Cancels what is in flight and joins the worker (hosts call it at shutdown).
void ShutdownWeb();
// Requests under way in the installed service, with downloaded pictures still being decoded;
// 0 when none was ever made (makes no service).
size_t WebRequestsInFlight();

}  // namespace pf
