// The mail transport: the server names it accepts, and no message sent
// unencrypted off the loopback interface.
#include "platform/net/smtp.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include "platform/net/smtp_checks.h"
#include "platform/net/testing/smtp_sink.h"

namespace qv::net {
namespace {

TEST(Smtp, ServerNames) {
  for (const char* ok : {"mail.firma.ro", "mail.firma.ro:587", "127.0.0.1:2525", "localhost",
                         "[::1]:25", "smtp-2.x.ro:465", "a"})
    EXPECT_TRUE(validMailServer(ok)) << ok;
  for (const char* bad : {"", "user:pass@mail.ro", "mail.ro/x", "mail.ro:", "mail.ro:0",
                          "mail.ro:65536", "mail.ro:25x", "mail ro", "-mail.ro", "mail..ro", ".ro",
                          "smtp://mail.ro", "[::1", "[zz]:25", "mail.ro\r\n", "[::1]x"})
    EXPECT_FALSE(validMailServer(bad)) << bad;
  EXPECT_EQ(sendMail({"a@b", "u", "p"}, "x@y.ro", {"z@y.ro"}, "m").code(), StatusCode::Invalid);
}

TEST(Smtp, PortsAndBlindCopies) {
  EXPECT_EQ(mailServerPort("mail.ro"), 25);
  EXPECT_EQ(mailServerPort("mail.ro:587"), 587);
  EXPECT_EQ(mailServerPort("[::1]:2525"), 2525);
  EXPECT_EQ(mailServerPort("[::1]"), 25);
  // Whole addresses of To and Cc (folded lines too), any case; the body and
  // other headers do not count, nor an address that only contains another.
  const std::string message =
      "From: Firma <office@firma.ro>\r\nTo: a@client.ro, Contabil <B@Client.ro>,\r\n"
      " d@client.ro\r\nCc: \"C\" <c@client.ro>\r\nSubject: ascuns@firma.ro\r\n\r\n"
      "Cc: e@client.ro\r\n";
  EXPECT_EQ(
      blindRecipients(message, {"a@client.ro", "b@client.ro", "c@client.ro", "d@client.ro",
                                "ascuns@firma.ro", "e@client.ro", "client.ro", "xa@client.ro"}),
      (std::vector<std::string>{"ascuns@firma.ro", "e@client.ro", "client.ro", "xa@client.ro"}));
}

// An IPv4 address of this machine other than the loopback one ("" if none).
std::string outsideAddress() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return "";
  std::string found;
  for (ifaddrs* i = list; i && found.empty(); i = i->ifa_next) {
    if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
    char b[INET_ADDRSTRLEN];
    const auto* a = reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
    if (inet_ntop(AF_INET, &a->sin_addr, b, sizeof b) && std::string(b).rfind("127.", 0) != 0)
      found = b;
  }
  freeifaddrs(list);
  return found;
}

TEST(Smtp, NoUnencryptedMessageOffTheLoopback) {
  if (!testing::SmtpSink::available()) GTEST_SKIP() << "python3-aiosmtpd is not installed";
  const std::string host = outsideAddress();
  if (host.empty()) GTEST_SKIP() << "no address besides the loopback one";
  testing::SmtpSink sink;  // offers no STARTTLS
  ASSERT_TRUE(sink.start(host));
  const Status s =
      sendMail({sink.address(), "u", "secret-pw"}, "x@y.ro", {"z@y.ro"}, "Subject: s\r\n\r\nm");
  EXPECT_FALSE(s.ok());
  EXPECT_NE(s.detail().find("STARTTLS"), std::string::npos) << s.detail();
  EXPECT_EQ(s.detail().find("secret-pw"), std::string::npos);
  EXPECT_TRUE(sink.finish().empty());
}

}  // namespace
}  // namespace qv::net
