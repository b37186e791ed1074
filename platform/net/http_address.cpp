// The addresses a download accepts (see http.h and http_checks.h).
//
// Layer: platform/net, the same on every system.
#include "platform/net/http.h"
#include "platform/net/http_checks.h"

namespace qv::net {
namespace {

// Decides from the text alone whether an address may be fetched and whether it points at this
// machine; no name is resolved. checkAddress and loopbackAddress both start from fetchableAddress.
// Only the address is folded to lower case here, so a prefix must be given in lower case.
bool startsWithNoCase(const std::string& s, const char* prefix) {
  std::size_t i = 0;
  for (; prefix[i]; ++i) {
    if (i >= s.size()) return false;
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

bool fetchableAddress(const std::string& url) {
  return startsWithNoCase(url, "http://") || startsWithNoCase(url, "https://");
}

bool loopbackAddress(const std::string& url) {
  if (!fetchableAddress(url)) return false;
  std::string host = url.substr(url.find("//") + 2);
  host = host.substr(0, host.find_first_of("/?#"));
  if (host.find('@') != std::string::npos) return false;
  for (char& c : host)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  // Handled before the cut at the first colon, which would split the IPv6 address; after the
  // bracket only a port may follow.
  if (host.rfind("[::1]", 0) == 0) return host.size() == 5 || host[5] == ':';
  host = host.substr(0, host.find(':'));
  if (host == "localhost") return true;
  if (host.rfind("127.", 0) != 0) return false;
  int dots = 0;
  // 127.0.0.1.evil.com fails here at the letter e, though it starts with 127.
  for (char c : host) {
    if (c == '.')
      ++dots;
    else if (c < '0' || c > '9')
      return false;
  }
  return dots == 3;
}

Status checkAddress(const std::string& url) {
  if (!fetchableAddress(url)) return Status(StatusCode::Invalid, url + ": not an http(s) address");
  for (char c : url)
    if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f)
      return Status(StatusCode::Invalid, url + ": blank or control character in the address");
  return Status::Ok();
}

}  // namespace qv::net
