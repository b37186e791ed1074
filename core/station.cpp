// Workstation and platform words (see station.h).
#include "core/station.h"

#include <cctype>

#include "core/paths.h"
#include "platform/value/text.h"

namespace qv {
namespace {
std::string withCase(std::string s, const std::string& cse) {
  if (cse == "l" || cse == "L") return lowerAscii(s);
  if (cse == "u" || cse == "U") return upperAscii(s);
  return s;
}
}  // namespace

std::string h_StatId() {
  std::string st;
  for (char c : envValue("STATION"))
    if (std::isalnum(static_cast<unsigned char>(c)) || c == ' ') st += c;
  st = rtrimBlanks(st);
  if (st.empty()) return "";
  if (st.size() < 2) return st + std::string(2 - st.size(), ' ');
  return st.substr(st.size() - 2);
}

std::string h_Os(const std::string& cse) {
  std::string w = envValue("H_OS");
  if (w.empty()) w = envValue("OS");
  return withCase(w, cse);
}

std::string h_StOs(const std::string& cse) {
  return withCase(envValue("H_STOS"), cse);
}

}  // namespace qv
