// Downloads against the loopback server: a body, an HTTP error status, a
// closed port, schemes other than http(s), an address with shell characters
// fetched as a literal address, a body over the limit; a POST as the server
// receives it, its status, its time limit; which addresses are loopback.
#include "platform/net/http.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>

#include "platform/net/testing/loopback_server.h"

namespace qv::net {
namespace {

using testing::LoopbackServer;

// Runs httpGet and httpPost against a LoopbackServer that lives as long as the test, and
// loopbackAddress on plain strings. Where a test needs replies it fills the server's table first,
// then makes the calls and compares the Status, the body or the HTTP status with what the table
// should give. Two tests also read back what the server recorded, to see the requests as they
// arrived.
TEST(HttpGet, FetchesOnlyHttpAndTellsEveryFailureAsAStatus) {
  LoopbackServer server;
  server.set("/a.xml", "<x/>");
  server.set("/gone.xml", "", 500);
  std::string body = "old";
  ASSERT_TRUE(httpGet(server.url("/a.xml"), {}, &body).ok());
  EXPECT_EQ(body, "<x/>");

  struct Case {
    std::string url;
    StatusCode code;
  } cases[] = {
      {server.url("/missing.xml"), StatusCode::AccessDenied},  // 404
      {server.url("/gone.xml"), StatusCode::AccessDenied},     // 500
      {"http://127.0.0.1:" + std::to_string(testing::closedPort()) + "/a.xml",
       StatusCode::AccessDenied},
      {"file:///etc/passwd", StatusCode::Invalid},
      {"ftp://127.0.0.1/a.xml", StatusCode::Invalid},
      {"/etc/passwd", StatusCode::Invalid},
      {"http://127.0.0.1/a b", StatusCode::Invalid},
  };
  for (const Case& c : cases) {
    // Filled again before each call, so that the empty body afterwards shows that the failed call
    // cleared it.
    body = "old";
    Status s = httpGet(c.url, {}, &body);
    EXPECT_EQ(s.code(), c.code) << c.url << " " << s.toString();
    EXPECT_EQ(body, "") << c.url;
  }
  FetchOptions small;
  small.maxBytes = 2;
  EXPECT_EQ(httpGet(server.url("/a.xml"), small, &body).code(), StatusCode::AccessDenied);
}

TEST(HttpGet, ShellCharactersInTheAddressAreOnlyData) {
  LoopbackServer server;
  const std::string marker = ::testing::TempDir() + "qv_http_marker";
  ::unlink(marker.c_str());
  // Blanks are written as %20 because checkAddress refuses a raw one, and the request has to reach
  // the server for the test to mean anything.
  for (const std::string& tail :
       {"/$(touch%20" + marker + ")", "/`touch%20" + marker + "`", "/%22;touch%20" + marker}) {
    std::string body;
    Status s = httpGet(server.url(tail), {}, &body);
    EXPECT_EQ(s.code(), StatusCode::AccessDenied) << tail;  // the server's 404
  }
  // stat fails when the marker file does not exist, which is the wanted outcome: a shell would
  // have run touch and created it.
  struct stat st;
  EXPECT_NE(::stat(marker.c_str(), &st), 0) << "a command ran";
  // The server saw the addresses as they were written.
  auto seen = server.requests();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].substr(0, 3), "/$(");
  EXPECT_EQ(seen[1].substr(0, 2), "/`");
}

TEST(HttpPost, SendsThePayloadAsItIsAndTellsTheStatus) {
  LoopbackServer server;
  server.set("/api", "{\"ok\":1}");
  server.set("/moved", "", 204);
  // Far longer than the 300 ms limit set below. The server's wait ends early once its destructor
  // sets the stop flag, so the test need not sit out the full 3 seconds.
  server.set("/slow", LoopbackServer::Reply{.body = "late", .delayMs = 3000});
  const std::string payload = "[\r\n{\"cui\":1,\"data\":\"2024-01-02\"}\r\n]";
  std::string body;
  long status = -1;
  FetchOptions o;
  o.tls12OrLater = true;
  ASSERT_TRUE(httpPost(server.url("/api"), "application/json", payload, o, &body, &status).ok());
  EXPECT_EQ(body, "{\"ok\":1}");
  EXPECT_EQ(status, 200);
  auto got = server.received();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].method, "POST");
  EXPECT_EQ(got[0].body, payload);
  EXPECT_NE(got[0].headers.find("Content-Type: application/json\r\n"), std::string::npos);

  ASSERT_TRUE(httpPost(server.url("/moved"), "application/json", payload, o, &body, &status).ok());
  EXPECT_EQ(status, 204);
  EXPECT_EQ(httpPost(server.url("/none"), "application/json", payload, o, &body, &status).code(),
            StatusCode::AccessDenied);
  EXPECT_EQ(status, 404);

  o.totalTimeoutMs = 300;
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(httpPost(server.url("/slow"), "application/json", payload, o, &body).code(),
            StatusCode::AccessDenied);
  // The bound lies between the 300 ms limit and the 3000 ms delay, so meeting it shows that the
  // client gave up without waiting for the reply.
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(2500));
}

TEST(LoopbackAddress, OnlyThisMachine) {
  for (const char* yes :
       {"http://127.0.0.1:8080/x", "http://localhost/x", "HTTP://127.1.2.3", "http://[::1]:99/a"})
    EXPECT_TRUE(loopbackAddress(yes)) << yes;
  // Near misses: the loopback name sits in the path, behind a user part or at the start of a
  // longer host, or the scheme or the first number is wrong.
  for (const char* no :
       {"http://127.0.0.1.evil.com/x", "http://example.com/127.0.0.1", "http://user@127.0.0.1.x/",
        "http://localhost.example/", "ftp://127.0.0.1/", "http://128.0.0.1/", "http://[::1]x/"})
    EXPECT_FALSE(loopbackAddress(no)) << no;
}

}  // namespace
}  // namespace qv::net
