// One e-mail message (see mail_message.h).
#include "core/mail_message.h"

#include <algorithm>

#include "platform/value/text.h"

namespace qv {
namespace {

bool hasLineEnd(std::string_view s) {
  return s.find_first_of("\r\n") != std::string_view::npos;
}

// The bare address of an entry ("Name <a@b>" or "a@b"); "" when it is not one.
std::string bareAddress(std::string_view entry) {
  std::string_view a = entry;
  // The last '<' opens the address, so an earlier one may stand in the display name. "Name <a@b>"
  // gives "a@b"; a '<' with no '>' after it refuses the entry.
  const std::size_t open = entry.rfind('<');
  if (open != std::string_view::npos) {
    const std::size_t close = entry.find('>', open);
    if (close == std::string_view::npos) return std::string();
    a = entry.substr(open + 1, close - open - 1);
  }
  a = trimView(a);
  // Exactly one '@' is accepted, with at least one character on each side.
  const std::size_t at = a.find('@');
  if (at == std::string_view::npos || at == 0 || at + 1 == a.size() ||
      a.find('@', at + 1) != std::string_view::npos)
    return std::string();
  for (char c : a)
    if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f || c == '<' || c == '>' || c == ',' ||
        c == ';' || c == '"')
      return std::string();
  return std::string(a);
}

// Control characters fail here too, tabs and line ends included, whereas sevenBit lets them
// through and rejects only bytes above 0x7f.
bool plainAscii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e) return false;
  return true;
}

bool sevenBit(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) > 0x7f) return false;
  return true;
}

// A header value: as it is when plain ASCII, else an encoded word.
std::string headerText(std::string_view s) {
  if (plainAscii(s)) return std::string(s);
  std::string b = base64(s);
  // base64 ends its lines with CRLF, which inside a header value would end the header line, so the
  // digits are joined again.
  std::string joined;
  for (char c : b)
    if (c != '\r' && c != '\n') joined += c;
  return "=?IBM852?B?" + joined + "?=";
}

std::string crlf(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') {
      // A CR LF pair is consumed as one line end; otherwise it would come out as two. A lone CR or
      // a lone LF also becomes CRLF.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += "\r\n";
    } else if (c == '\n') {
      out += "\r\n";
    } else {
      out += c;
    }
  }
  return out;
}

std::string joinList(const std::vector<std::string>& entries) {
  std::string out;
  for (const std::string& e : entries) out += (out.empty() ? "" : ", ") + e;
  return out;
}

}  // namespace

// Splits at ',' and ';' and drops blank pieces, so "a@b;; c@d," gives two entries. Display names
// stay in the entries, for the headers; composeMail takes the bare addresses out separately.
std::vector<std::string> mailAddresses(std::string_view list) {
  std::vector<std::string> out;
  std::string cur;
  auto flush = [&] {
    std::string t = trimBlanks(cur, " \t");
    if (!t.empty()) out.push_back(t);
    cur.clear();
  };
  for (char c : list) {
    if (c == ',' || c == ';')
      flush();
    else
      cur += c;
  }
  flush();
  return out;
}

// All checks come before any text is built, and the first failure returns nullopt with its reason
// in `why`, which may be null. On success `why` is left untouched.
std::optional<ComposedMail> composeMail(const MailParts& p, std::string_view date,
                                        std::string boundary, std::string* why) {
  auto refuse = [&](std::string reason) -> std::optional<ComposedMail> {
    if (why) *why = std::move(reason);
    return std::nullopt;
  };
  // A line end inside a value would begin a new header line in the message, so it is refused
  // rather than removed.
  for (const std::string* h : {&p.from, &p.to, &p.cc, &p.bcc, &p.subject, &p.attachmentName})
    if (hasLineEnd(*h)) return refuse("line end in a header value");
  ComposedMail m;
  m.from = bareAddress(trimBlanks(p.from, " \t"));
  if (m.from.empty()) return refuse("sender address not valid");
  const std::vector<std::string> to = mailAddresses(p.to), cc = mailAddresses(p.cc),
                                 bcc = mailAddresses(p.bcc);
  // Bcc entries join the recipients here but get no header below, which keeps them hidden from the
  // other readers. One bad entry refuses the whole message, and an address listed twice stays
  // twice.
  for (const std::vector<std::string>* list : {&to, &cc, &bcc})
    for (const std::string& e : *list) {
      std::string a = bareAddress(e);
      if (a.empty()) return refuse("recipient address not valid: " + e);
      m.recipients.push_back(std::move(a));
    }
  if (m.recipients.empty()) return refuse("no recipient");

  std::string& out = m.message;
  out += "Date: " + std::string(date) + "\r\n";
  out += "From: " + trimBlanks(p.from, " \t") + "\r\n";
  if (!to.empty()) out += "To: " + joinList(to) + "\r\n";
  if (!cc.empty()) out += "Cc: " + joinList(cc) + "\r\n";
  out += "Subject: " + headerText(p.subject) + "\r\n";
  out += "MIME-Version: 1.0\r\n";
  // Line ends are converted first, so the encoding choice and the boundary search both see the
  // text exactly as it is sent.
  const std::string text = crlf(p.body);
  const std::string textType =
      "Content-Type: text/plain; charset=IBM852\r\nContent-Transfer-Encoding: " +
      std::string(sevenBit(text) ? "7bit" : "8bit");
  if (!p.attached) {
    out += textType + "\r\n\r\n" + text;
    return m;
  }
  // The boundary grows by "_" until the body does not contain it: a body holding "=_part" gets
  // "=_part_". The attachment needs no such search, since delimiter lines start with "--" and '-'
  // is not a base64 digit.
  if (boundary.empty()) boundary = "=_part";
  while (text.find(boundary) != std::string::npos) boundary += "_";
  // The name is placed between quotes in two headers, where a quote or a backslash would change
  // how it is read.
  std::string name;
  for (char c : p.attachmentName)
    if (c != '"' && c != '\\') name += c;
  out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
  out += "--" + boundary + "\r\n" + textType + "\r\n\r\n" + text + "\r\n";
  out += "--" + boundary + "\r\n";
  out += "Content-Type: application/octet-stream; name=\"" + name + "\"\r\n";
  out += "Content-Transfer-Encoding: base64\r\n";
  out += "Content-Disposition: attachment; filename=\"" + name + "\"\r\n\r\n";
  out += base64(p.attachment);
  // The closing delimiter must start a line. The base64 text ends with CRLF, and for an empty
  // attachment the blank line after the part's headers serves instead.
  out += "--" + boundary + "--\r\n";
  return m;
}

// Each three bytes become four digits; missing bytes count as zero and show as '='. "Ma" is 0x4D
// 0x61, packed as 0x4D6100, and gives "TWE=".
std::string base64(std::string_view bytes) {
  static const char* const kDigits =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out, line;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    unsigned v = 0;
    for (std::size_t k = 0; k < 3; ++k)
      v = (v << 8) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
    line += kDigits[(v >> 18) & 63];
    line += kDigits[(v >> 12) & 63];
    line += n > 1 ? kDigits[(v >> 6) & 63] : '=';
    line += n > 2 ? kDigits[v & 63] : '=';
    // Digits arrive in fours and 76 is a multiple of four, so the equality is always met: a full
    // line holds 57 bytes. Input of exactly 57 bytes leaves nothing for the final append, and
    // empty input gives "".
    if (line.size() == 76) {
      out += line + "\r\n";
      line.clear();
    }
  }
  if (!line.empty()) out += line + "\r\n";
  return out;
}

}  // namespace qv
