// H_TRIMITEREMAIL end to end against an SMTP server started by the test on
// the loopback interface (python3-aiosmtpd): what the server receives, and
// the cases that answer false; the refusals of editions without the
// services.
#include "core/register_windows.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/interaction.h"
#include "core/mail_message.h"
#include "platform/formula/registry.h"
#include "platform/net/testing/smtp_sink.h"
#include "platform/os/env.h"
#include "platform/os/textfile.h"
#include "platform/table/test_util.h"

namespace qv {
namespace {

using net::testing::SmtpSink;
using nlohmann::json;

// Each test gets a fresh Runtime with the formulas registered and the services still off; a test
// that sends mail switches them on itself. Messages meant for the user land in a list, so a test
// can check both the answer and what was shown.
class WindowsServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registerWindowsFunctions(rt.registry());
    CoreUiHooks h;
    // The text arrives as a view, so emplace_back builds a string of its own that outlives the
    // call.
    h.message = [this](std::string_view t) { messages.emplace_back(t); };
    setCoreUiHooks(rt, std::move(h));
  }
  // The request the cases below vary.
  MailRequest request(const std::string& server) const {
    // The values are matched to MailRequest by position, so they must follow the order of its
    // fields. To holds two recipients split by a semicolon, one with a display name, and the body
    // has a line with a lone dot, which is the end-of-message mark in SMTP.
    return {"ion",
            "p@rola secreta",
            server,
            "Firma SRL <office@firma.ro>",
            "a@client.ro; Contabil <b@client.ro>",
            "c@client.ro",
            "ascuns@firma.ro",
            "",
            "Factura 12/2026",
            "Buna ziua,\nAtasat factura.\n.\nO zi buna"};
  }
  // The envelope recipients of the unchanged request: bare addresses without display names, in the
  // order To, Cc, Bcc.
  std::vector<std::string> rcptAll() const {
    return {"a@client.ro", "b@client.ro", "c@client.ro", "ascuns@firma.ro"};
  }

  Runtime rt;
  std::vector<std::string> messages;
};

TEST_F(WindowsServicesTest, EditionsWithoutTheServicesRefuse) {
  for (const char* f : {"H_TRIMITEREMAIL('u', 'p', '127.0.0.1:1', 'a@b.ro', 'c@d.ro')",
                        "H_CREATEOBJECT('Excel.Application')", "H_OLEEXEC('x := 1')"}) {
    // Clearing before each formula lets the comparison below demand exactly one message per
    // refusal.
    messages.clear();
    EXPECT_FALSE(rt.eval(f).logical()) << f;
    EXPECT_EQ(messages, std::vector<std::string>{std::string(kWindowsOnlyMessage)}) << f;
  }
  // With the services on the automation still refuses: no automation layer here.
  setWindowsServices(rt, true);
  messages.clear();
  EXPECT_FALSE(rt.eval("H_OLEEXEC('x := 1')").logical());
  EXPECT_EQ(messages.size(), 1u);
  // The console operations do nothing.
  for (const char* f : {"SETCONSOLETITLE('t')", "DELCLOSEMENU()", "H_READCONSOLESIZE()",
                        "GETCONSOLEFONT()", "SETCONSOLEFONT({})"})
    EXPECT_TRUE(rt.eval(f).isNil()) << f;
}

TEST_F(WindowsServicesTest, MailReachesTheServerWhole) {
  if (!SmtpSink::available()) GTEST_SKIP() << "python3-aiosmtpd is not installed";
  SmtpSink sink;
  ASSERT_TRUE(sink.start("127.0.0.1"));
  setWindowsServices(rt, true);
  table::testing::TempDir dir;
  std::string bytes;
  // The attachment holds each byte value from 0 to 255, then a lone dot between line ends and a
  // text that begins like a MIME boundary: 266 bytes that would arrive damaged if sent unencoded.
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  bytes += "\r\n.\r\n--end";
  ASSERT_TRUE(writeWholeFile(Env::posix(), dir.file("fact 12.pdf"), bytes).ok());

  MailRequest r = request(sink.address());
  r.attachment = dir.file("fact 12.pdf");
  ASSERT_TRUE(h_TrimiterEmail(rt, r));
  json got = json::parse(sink.line());
  // The envelope sender is the bare address, while the From header checked further down keeps the
  // display name.
  EXPECT_EQ(got["from"], "office@firma.ro");
  EXPECT_EQ(got["rcpt"].get<std::vector<std::string>>(), rcptAll());
  EXPECT_EQ(got["login"], json::array({"ion", "p@rola secreta"}));
  std::vector<std::pair<std::string, std::string>> headers;
  for (const json& h : got["headers"])
    headers.emplace_back(h[0].get<std::string>(), h[1].get<std::string>());
  // Seven headers are Date, the five expected below and the multipart content type at index 6. The
  // value of Date changes with each run, so only its name is compared.
  ASSERT_EQ(headers.size(), 7u);
  EXPECT_EQ(headers[0].first, "Date");
  // The semicolon between the recipients of the request has become a comma in the To header.
  const std::vector<std::pair<std::string, std::string>> expected{
      {"From", "Firma SRL <office@firma.ro>"},
      {"To", "a@client.ro, Contabil <b@client.ro>"},
      {"Cc", "c@client.ro"},
      {"Subject", "Factura 12/2026"},
      {"MIME-Version", "1.0"}};
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(headers[i + 1], expected[i]);
  EXPECT_EQ(headers[6].second.rfind("multipart/mixed; boundary=", 0), 0u);
  // The bare line feeds of the request arrive as CR LF, and the lone dot is still a line of the
  // text rather than its end.
  EXPECT_EQ(got["text"], "Buna ziua,\r\nAtasat factura.\r\n.\r\nO zi buna");
  EXPECT_EQ(got["attachment"]["name"], "fact 12.pdf");
  std::string plain;
  // Line ends are dropped from the expected base64 because the comparison is about the content,
  // not where its lines break.
  for (char c : base64(bytes))
    if (c != '\r' && c != '\n') plain += c;
  EXPECT_EQ(got["attachment"]["base64"], plain);
  // The blind copy is nowhere in what the recipients read.
  const std::string raw = got["raw"].get<std::string>();
  // The whole raw message is searched, so the hidden address may not appear in a header or in the
  // body; rcptAll above has shown that it was still an envelope recipient.
  EXPECT_EQ(raw.find("ascuns"), std::string::npos);
  EXPECT_EQ(raw.find("Bcc"), std::string::npos);
  EXPECT_TRUE(sink.finish().empty());
  EXPECT_TRUE(messages.empty());
}

TEST_F(WindowsServicesTest, MailFailuresAnswerFalse) {
  if (!SmtpSink::available()) GTEST_SKIP() << "python3-aiosmtpd is not installed";
  SmtpSink sink;
  ASSERT_TRUE(sink.start("127.0.0.1", {"c@client.ro"}));
  setWindowsServices(rt, true);
  // A port nobody listens on: the sink's probe port, taken and closed again.
  SmtpSink closed;
  ASSERT_TRUE(closed.start("127.0.0.1"));
  const std::string closedAddress = closed.address();
  (void)closed.finish();

  const struct {
    const char* what;
    // A plain function pointer takes only lambdas without captures, so the closed port's address
    // is handed in as the second argument.
    void (*change)(MailRequest&, const std::string&);
  } cases[] = {
      {"refused recipient", [](MailRequest&, const std::string&) {}},
      {"closed port", [](MailRequest& r, const std::string& c) { r.server = c; }},
      {"CR LF in the subject",
       [](MailRequest& r, const std::string&) { r.subject = "Factura\r\nBcc: x@y.ro"; }},
      {"LF in a recipient", [](MailRequest& r, const std::string&) { r.to = "a@client.ro\n"; }},
      {"credentials in the server name",
       [](MailRequest& r, const std::string&) { r.server = "ion:p@" + r.server; }},
      {"missing attachment",
       [](MailRequest& r, const std::string&) { r.attachment = "/nu/exista/fisier.pdf"; }},
      {"no recipient", [](MailRequest& r, const std::string&) { r.to = r.cc = r.bcc = " ; "; }},
  };
  for (const auto& c : cases) {
    // Each case starts from a new request, so one case's change does not carry over into the next.
    MailRequest r = request(sink.address());
    c.change(r, closedAddress);
    EXPECT_FALSE(h_TrimiterEmail(rt, r)) << c.what;
  }
  EXPECT_TRUE(sink.finish().empty());  // nothing was delivered
  // These failures are silent: the caller learns of them from the answer alone, unlike the refusal
  // of an edition without the services.
  EXPECT_TRUE(messages.empty());
}

}  // namespace
}  // namespace qv
