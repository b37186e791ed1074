// The password scramble (see scramble.h).
#include "core/scramble.h"

namespace qv {

std::string h_Encode(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    auto b = static_cast<unsigned char>(c);
    c = static_cast<char>(static_cast<unsigned char>(~b + kScrambleOffset));
  }
  return out;
}

std::string h_Decode(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    auto b = static_cast<unsigned char>(c);
    c = static_cast<char>(
        static_cast<unsigned char>(~static_cast<unsigned char>(b - kScrambleOffset)));
  }
  return out;
}

}  // namespace qv
