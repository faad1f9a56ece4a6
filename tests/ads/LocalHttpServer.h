/*
 * Accepts connections on a loopback port and answers each from a map of paths, counting the
 * requests per path. The test thread fills the map and reads the counts while the worker serves,
 * so one mutex guards both maps and the stop flag is atomic. The port is known before the
 * constructor returns, so URLs can be built at once.
 */
#pragma once
// A small HTTP/1.0 server on 127.0.0.1 for the download tests: each path has a
// canned answer, which can be slow, cut short or an error status. One thread
// answers one connection at a time; it stops when the server is destroyed.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class LocalHttpServer {
 public:
  // Tests fill this by position in braces, so the order of the fields matters.
  struct Answer {
    int status = 200;
    std::string body;
    int delayMs = 0;            // wait before answering (a slow server)
    bool truncate = false;      // promise the whole length, send half, then hang up
    std::string location;       // a redirect target
    std::string contentType = "application/octet-stream";
  };

  LocalHttpServer() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname reads back which one it was.
    a.sin_port = 0;
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd_, 16);
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    // Started last, because Loop uses the listening socket at once.
    thread_ = std::thread([this] { Loop(); });
  }
  ~LocalHttpServer() {
    stop_ = true;
    // The worker leaves its poll within 20 ms or its delay within 10 ms. Joining before the close
    // keeps it from using a closed descriptor.
    thread_.join();
    ::close(fd_);
  }

  int port() const { return port_; }
  std::string Url(const std::string& path = "/") const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  void Set(const std::string& path, Answer a) {
    std::lock_guard<std::mutex> l(mu_);
    answers_[path] = std::move(a);
  }
  int Hits(const std::string& path) const {
    std::lock_guard<std::mutex> l(mu_);
    auto it = hits_.find(path);
    return it == hits_.end() ? 0 : it->second;
  }

 private:
  void Loop() {
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      // A timeout or an error leads back to the check of the stop flag.
      if (::poll(&p, 1, 20) <= 0) continue;
      int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) continue;
      Serve(c);
      ::close(c);
    }
  }
  void Serve(int c) {
    std::string req;
    char buf[2048];
    while (req.find("\r\n\r\n") == std::string::npos && req.size() < 16384) {
      pollfd p{c, POLLIN, 0};
      // A client silent for a second is dropped without an answer; Loop closes the connection.
      if (::poll(&p, 1, 1000) <= 0) return;
      ssize_t n = ::recv(c, buf, sizeof buf, 0);
      if (n <= 0) return;
      req.append(buf, static_cast<size_t>(n));
    }
    // For "GET /ok HTTP/1.0" the spaces are at 3 and 7, so the path is the 3 characters from 4:
    // "/ok".
    size_t sp1 = req.find(' '), sp2 = req.find(' ', sp1 + 1);
    std::string path = req.substr(sp1 + 1, sp2 - sp1 - 1);
    // Copied under the lock, so the delay and the sending do not block Set or Hits.
    Answer a;
    {
      std::lock_guard<std::mutex> l(mu_);
      ++hits_[path];
      auto it = answers_.find(path);
      if (it == answers_.end()) a.status = 404, a.body = "not here";
      else a = it->second;
    }
    // Sleeps in 10 ms slices so that a long delay cannot hold up the destructor.
    for (int waited = 0; waited < a.delayMs && !stop_; waited += 10)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (stop_) return;
    // The length is that of the whole body even when truncating: of 4000 bytes promised, 2000 are
    // sent.
    std::string head = "HTTP/1.0 " + std::to_string(a.status) + " X\r\nContent-Type: " + a.contentType +
                       "\r\nContent-Length: " + std::to_string(a.body.size()) + "\r\n";
    if (!a.location.empty()) head += "Location: " + a.location + "\r\n";
    head += "\r\n";
    std::string out = head + (a.truncate ? a.body.substr(0, a.body.size() / 2) : a.body);
    size_t sent = 0;
    while (sent < out.size()) {
      // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a client's hang-up
      // into an error instead of a signal that ends the process.
      ssize_t n = ::send(c, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;
      sent += static_cast<size_t>(n);
    }
  }

  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  mutable std::mutex mu_;
  std::map<std::string, Answer> answers_;
  std::map<std::string, int> hits_;
};
