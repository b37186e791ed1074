// The password scramble (see scramble.h).
#include "core/scramble.h"

#include <algorithm>

namespace qv {

std::string h_Encode(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    auto b = static_cast<unsigned char>(c);
    // The complement is worked out as an int and the cast brings the sum back to a byte: 'A' (65)
    // gives -66 + 73 = 7.
    c = static_cast<char>(static_cast<unsigned char>(~b + kScrambleOffset));
  }
  return out;
}

std::string h_Decode(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    auto b = static_cast<unsigned char>(c);
    // The same steps undone in reverse order: 7 - 73 wraps to 190, whose complement is 65, 'A'
    // again.
    c = static_cast<char>(
        static_cast<unsigned char>(~static_cast<unsigned char>(b - kScrambleOffset)));
  }
  return out;
}

void wipeText(std::string& s) {
  // Without volatile the compiler could drop the writes, since nothing reads them before clear().
  volatile char* p = s.data();
  for (std::size_t i = 0; i < s.size(); ++i) p[i] = 0;
  s.clear();
}

bool sameText(std::string_view a, std::string_view b) {
  std::size_t n = std::max(a.size(), b.size());
  // Missing bytes read as 0 below, so a text and the same text with a zero byte added would match
  // without this.
  unsigned diff = a.size() == b.size() ? 0u : 1u;
  for (std::size_t i = 0; i < n; ++i) {
    auto x = static_cast<unsigned char>(i < a.size() ? a[i] : 0);
    auto y = static_cast<unsigned char>(i < b.size() ? b[i] : 0);
    diff |= static_cast<unsigned>(x ^ y);
  }
  return diff == 0;
}

}  // namespace qv
