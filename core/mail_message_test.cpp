// The composed e-mail: refusals, the envelope, line ends, base64 and the
// boundary.
#include "core/mail_message.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

MailParts parts() {
  return {"Firma <o@f.ro>", "a@c.ro, B <b@c.ro>", "", "x@f.ro", "Subiect", "Text", false, {}, {}};
}

TEST(MailMessage, Refusals) {
  const struct {
    const char* what;
    void (*change)(MailParts&);
  } cases[] = {
      {"CR in the subject", [](MailParts& p) { p.subject = "a\rBcc: z@z.ro"; }},
      {"LF in the sender", [](MailParts& p) { p.from = "o@f.ro\n"; }},
      {"LF in to", [](MailParts& p) { p.to = "a@c.ro\nX: y"; }},
      {"CR in cc", [](MailParts& p) { p.cc = "\r"; }},
      {"LF in bcc", [](MailParts& p) { p.bcc = "z@z.ro\n"; }},
      {"LF in the attachment name",
       [](MailParts& p) {
         p.attached = true;
         p.attachmentName = "a\nb.pdf";
       }},
      {"sender without @", [](MailParts& p) { p.from = "office"; }},
      {"two @", [](MailParts& p) { p.to = "a@b@c.ro"; }},
      {"blank in an address", [](MailParts& p) { p.to = "a b@c.ro"; }},
      {"unclosed bracket", [](MailParts& p) { p.to = "A <a@c.ro"; }},
      {"no recipient", [](MailParts& p) { p.to = p.bcc = ";,"; }},
  };
  for (const auto& c : cases) {
    MailParts p = parts();
    c.change(p);
    std::string why;
    EXPECT_FALSE(composeMail(p, "d", "=_b", &why)) << c.what;
    EXPECT_FALSE(why.empty()) << c.what;
  }
}

TEST(MailMessage, PlainMessage) {
  MailParts p = parts();
  p.body = "unu\ndoi\r\ntrei\rpatru";
  const auto m = composeMail(p, "Wed, 16 Dec 2026 10:00:00 +0000", "=_b", nullptr);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->from, "o@f.ro");
  EXPECT_EQ(m->recipients, (std::vector<std::string>{"a@c.ro", "b@c.ro", "x@f.ro"}));
  EXPECT_EQ(m->message,
            "Date: Wed, 16 Dec 2026 10:00:00 +0000\r\n"
            "From: Firma <o@f.ro>\r\n"
            "To: a@c.ro, B <b@c.ro>\r\n"
            "Subject: Subiect\r\n"
            "MIME-Version: 1.0\r\n"
            "Content-Type: text/plain; charset=IBM852\r\n"
            "Content-Transfer-Encoding: 7bit\r\n"
            "\r\n"
            "unu\r\ndoi\r\ntrei\r\npatru");
  // Letters of the code page: an encoded subject, an 8-bit body.
  p.subject = "Factur\xa0";
  p.body = "\xa0";
  const auto e = composeMail(p, "d", "=_b", nullptr);
  ASSERT_TRUE(e);
  EXPECT_NE(e->message.find("Subject: =?IBM852?B?RmFjdHVyoA==?=\r\n"), std::string::npos);
  EXPECT_NE(e->message.find("Content-Transfer-Encoding: 8bit"), std::string::npos);
}

TEST(MailMessage, AttachmentAndBoundary) {
  MailParts p = parts();
  p.body = "--=_b and --=_b_ in the text";
  p.attached = true;
  p.attachmentName = "f\"x\".pdf";
  p.attachment = std::string("\0\xff\r\n", 4);
  const auto m = composeMail(p, "d", "=_b", nullptr);
  ASSERT_TRUE(m);
  EXPECT_NE(m->message.find("boundary=\"=_b__\""), std::string::npos);
  EXPECT_NE(m->message.find("filename=\"fx.pdf\""), std::string::npos);
  EXPECT_NE(m->message.find("\r\n\r\nAP8NCg==\r\n--=_b__--\r\n"), std::string::npos);
}

TEST(MailMessage, Base64) {
  const struct {
    std::string in, out;
  } cases[] = {{"", ""},
               {"f", "Zg==\r\n"},
               {"fo", "Zm8=\r\n"},
               {"foo", "Zm9v\r\n"},
               {std::string(57, '\0'), std::string(76, 'A') + "\r\n"},
               {std::string(58, '\0'), std::string(76, 'A') + "\r\nAA==\r\n"}};
  for (const auto& c : cases) EXPECT_EQ(base64(c.in), c.out) << c.in.size();
}

}  // namespace
}  // namespace qv
