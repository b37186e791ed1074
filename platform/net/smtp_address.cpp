// The mail server's address checks every back-end makes (see smtp.h and
// smtp_checks.h).
#include "platform/net/smtp.h"
#include "platform/net/smtp_checks.h"

#include <string_view>

#include "platform/net/http.h"

namespace qv::net {
namespace {

// Checks a mail server's address and works out from it the port and whether it is on the loopback
// interface; apart from that, finds the recipients that a message's headers do not show.
// checkMailRequest validates first and only then calls mailServerPort, which relies on a
// well-formed address. The loopback test is borrowed from the HTTP side by putting a scheme before
// the address. blindRecipients stands alone and works on the message text.
bool hostChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.';
}

}  // namespace

bool validMailServer(const std::string& address) {
  if (address.empty() || address.size() > 260) return false;
  std::string host = address;
  std::string port;
  if (address.front() == '[') {
    const std::size_t close = address.find(']');
    // The closing bracket must be at index 3 or later, so at least two characters stand inside:
    // [::] passes, [:] does not.
    if (close == std::string::npos || close < 3) return false;
    for (std::size_t i = 1; i < close; ++i) {
      const char c = address[i];
      if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') ||
            c == ':' || c == '.'))
        return false;
    }
    const std::string rest = address.substr(close + 1);
    if (!rest.empty() && rest.front() != ':') return false;
    if (!rest.empty()) port = rest.substr(1);
    if (!rest.empty() && port.empty()) return false;
  } else {
    const std::size_t colon = address.find(':');
    host = address.substr(0, colon);
    if (colon != std::string::npos) {
      port = address.substr(colon + 1);
      if (port.empty()) return false;
    }
    if (host.empty() || host.front() == '.' || host.front() == '-' || host.back() == '-' ||
        host.find("..") != std::string::npos)
      return false;
    for (char c : host)
      if (!hostChar(c)) return false;
  }
  if (!port.empty()) {
    // Five digits at most keep stol within the range of long; 65536 still gets through here and is
    // refused by the range test.
    if (port.size() > 5) return false;
    for (char c : port)
      if (c < '0' || c > '9') return false;
    const long p = std::stol(port);
    if (p < 1 || p > 65535) return false;
  }
  return true;
}

long mailServerPort(const std::string& a) {
  // For a bracketed address the search starts at the closing bracket, past the colons of the IPv6
  // address: [::1]:2525 finds index 5 and gives 2525.
  const std::size_t colon = a.front() == '[' ? a.find(':', a.find(']')) : a.find(':');
  return colon == std::string::npos ? 25 : std::stol(a.substr(colon + 1));
}

std::vector<std::string> blindRecipients(const std::string& message,
                                         const std::vector<std::string>& recipients) {
  auto lower = [](std::string t) {
    for (char& c : t)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return t;
  };
  // The addresses of the To and Cc lines (folded lines included), as words
  // between the characters that delimit them.
  const std::string head = message.substr(0, message.find("\r\n\r\n"));
  std::vector<std::string> visible;
  bool keep = false;
  for (std::size_t at = 0; at < head.size();) {
    std::size_t end = head.find("\r\n", at);
    if (end == std::string::npos) end = head.size();
    const std::string line = head.substr(at, end - at);
    // A line starting with a blank or tab continues the header above, so keep holds its value; any
    // other line sets it anew.
    if (line.empty() || (line[0] != ' ' && line[0] != '\t')) {
      const std::string name = lower(line.substr(0, 3));
      keep = name == "to:" || name == "cc:";
    }
    if (keep) {
      std::string word;
      // The added blank ends the last word, which would otherwise be lost. A header's own line
      // skips its 3-character name; a folded line has none.
      for (char c : line.substr(line[0] == ' ' || line[0] == '\t' ? 0 : 3) + " ") {
        if (std::string_view("<>,;:\" \t").find(c) == std::string_view::npos) {
          word += c;
        } else if (!word.empty()) {
          // Words of a display name, such as Contabil, have no @ and are dropped.
          if (word.find('@') != std::string::npos) visible.push_back(lower(word));
          word.clear();
        }
      }
    }
    at = end + 2;
  }
  std::vector<std::string> blind;
  for (const std::string& r : recipients) {
    bool shown = false;
    for (const std::string& v : visible) shown = shown || v == lower(r);
    if (!shown) blind.push_back(r);
  }
  return blind;
}

Status checkMailRequest(const MailServer& server, const std::vector<std::string>& recipients,
                        MailTarget* target) {
  if (!validMailServer(server.address))
    return Status(StatusCode::Invalid, "server name not valid: " + server.address);
  if (recipients.empty()) return Status(StatusCode::Invalid, "no recipient");
  target->port = mailServerPort(server.address);
  target->loopback = loopbackAddress("http://" + server.address);
  return Status();
}

}  // namespace qv::net
