// One e-mail message as H_TRIMITEREMAIL sends it: the envelope (sender and
// every recipient) and the message text (headers, body, an attached file).
//
// Layer: core. Pure text work; reading the attached file and the transport
// belong to the caller (core/register_windows.cpp over platform/net).
//
// Guarantees:
//   1. A CR or LF in any header value (sender, recipients, subject, the
//      attachment's name) refuses the whole message: no header can be
//      added from outside.
//   2. Blind-copy recipients are in the envelope only, never in a header.
//   3. Every address of the envelope is bare (the part between "<" and ">"
//      when given so), holds one "@" with text on both sides and no blank,
//      "<", ">", "," or ";".
//   4. The message has CR LF line ends throughout; the body's own line ends
//      (CR LF, LF or CR) become CR LF; the attachment's bytes travel in
//      base64 unchanged.
//   5. The boundary of a message with an attachment occurs nowhere in its
//      body.
//
// Contents: MailParts, ComposedMail, mailAddresses, composeMail, base64.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

struct MailParts {
  std::string from, to, cc, bcc;  // lists separated by "," or ";"
  std::string subject, body;
  bool attached = false;
  std::string attachmentName;  // the file name shown to the reader
  std::string attachment;      // its bytes
};

struct ComposedMail {
  std::string from;                     // bare sender address
  std::vector<std::string> recipients;  // to, cc and bcc, bare
  std::string message;                  // headers and body
};

// The entries of an address list, trimmed, empty ones dropped.
std::vector<std::string> mailAddresses(std::string_view list);

// The message, or nullopt with the reason in *why. `date` is the Date
// header's value; `boundary` a seed lengthened until the body lacks it.
std::optional<ComposedMail> composeMail(const MailParts& parts, std::string_view date,
                                        std::string boundary, std::string* why);

// Standard base64 in lines of 76 characters, each ended by CR LF.
std::string base64(std::string_view bytes);

}  // namespace qv
