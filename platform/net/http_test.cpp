// Downloads against the loopback server: a body, an HTTP error status, a
// closed port, schemes other than http(s), an address with shell characters
// fetched as a literal address, a body over the limit.
#include "platform/net/http.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/net/testing/loopback_server.h"

namespace qv::net {
namespace {

using testing::LoopbackServer;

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
  for (const std::string& tail :
       {"/$(touch%20" + marker + ")", "/`touch%20" + marker + "`", "/%22;touch%20" + marker}) {
    std::string body;
    Status s = httpGet(server.url(tail), {}, &body);
    EXPECT_EQ(s.code(), StatusCode::AccessDenied) << tail;  // the server's 404
  }
  struct stat st;
  EXPECT_NE(::stat(marker.c_str(), &st), 0) << "a command ran";
  // The server saw the addresses as they were written.
  auto seen = server.requests();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].substr(0, 3), "/$(");
  EXPECT_EQ(seen[1].substr(0, 2), "/`");
}

}  // namespace
}  // namespace qv::net
