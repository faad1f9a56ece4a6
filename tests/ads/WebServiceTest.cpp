#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "LocalHttpServer.h"
#include "platform/net/web.h"

using namespace pf;

namespace {

// Polls like a frame loop would, up to a few real seconds.
bool WaitDone(const WebRequestPtr& r, int ms = 4000) {
  for (int i = 0; i < ms / 5 && !r->isDone(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return r->isDone();
}

TEST(WebService, AnswersAndFaultsOfARealServer) {
  LocalHttpServer server;
  server.Set("/ok", {200, "hello", 0, false, "", "text/plain"});
  server.Set("/500", {500, "boom", 0, false, "", "text/plain"});
  server.Set("/slow", {200, "late", 3000, false, "", "text/plain"});
  server.Set("/cut", {200, std::string(4000, 'x'), 0, true, "", "text/plain"});
  server.Set("/big", {200, std::string(5000, 'x'), 0, false, "", "text/plain"});
  server.Set("/loop", {302, "", 0, false, server.Url("/loop"), "text/plain"});
  server.Set("/away", {302, "", 0, false, "ftp://127.0.0.1/x", "text/plain"});
  // Generous times: the suite may run on a busy machine. Only the slow answer outlasts them.
  WebLimits limits{2000, 1500, 4096, 3};
  struct Case {
    const char* path;
    bool ok;
    const char* errorPart;
  };
  const Case cases[] = {
      {"/ok", true, ""},
      {"/missing", false, "404"},
      {"/500", false, "500"},
      {"/cut", false, ""},                 // fewer bytes than promised
      {"/big", false, "larger than 4096"}, // over the size limit
      {"/loop", false, ""},                // redirects beyond the limit
      {"/away", false, ""},                // a redirect to another scheme is not followed
      {"/slow", false, "timed out"},       // over the total time limit (last: it holds the server)
  };
  for (const Case& c : cases) {
    WebRequestPtr r = Web().Get(server.Url(c.path), limits);
    ASSERT_TRUE(WaitDone(r)) << c.path;
    EXPECT_EQ(r->ok(), c.ok) << c.path << ": " << r->error();
    if (c.ok) EXPECT_EQ(r->text(), "hello");
    else EXPECT_TRUE(r->text().empty()) << c.path;
    EXPECT_NE(r->error().find(c.errorPart), std::string::npos) << c.path << ": " << r->error();
  }
  EXPECT_LE(server.Hits("/loop"), 4) << "at most three redirects are followed";
}

TEST(WebService, OnlyHttpAndHttpsAddressesAreFetched) {
  for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/a", "gopher://x", "http://", "http://a b", "", "javascript:1"}) {
    EXPECT_FALSE(IsFetchableUrl(url)) << url;
    WebRequestPtr r = Web().Get(url, WebLimits{});
    EXPECT_TRUE(r->isDone()) << "refused at once: " << url;
    EXPECT_FALSE(r->ok());
  }
  EXPECT_TRUE(IsFetchableUrl("http://127.0.0.1:80/a.xml"));
  EXPECT_TRUE(IsFetchableUrl("HTTPS://example.org/"));
}

TEST(WebService, ShutdownEndsARequestInFlight) {
  LocalHttpServer server;
  server.Set("/slow", {200, "late", 3000, false, "", "text/plain"});
  WebRequestPtr r = Web().Get(server.Url("/slow"), WebLimits{2000, 10000, 1024, 0});
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(WebRequestsInFlight(), 1u);
  ShutdownWeb();
  // Cut off, not waited for: the server would have answered "late" in full.
  EXPECT_TRUE(r->isDone());
  EXPECT_FALSE(r->ok());
  EXPECT_TRUE(r->text().empty()) << r->text();
  EXPECT_EQ(r->error(), "cancelled");
  EXPECT_EQ(WebRequestsInFlight(), 0u);
}

}  // namespace
