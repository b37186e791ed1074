// Code page 852, the host code page of every text the system keeps.
//
// Layer: platform/term. The screen cells hold code-page-852 bytes; this file
// maps them to Unicode for the terminal and back for typed keys. Bytes 0-31
// and 127 map to their PC glyphs (a control byte never reaches the terminal).
// The upper half is the value layer's one table of the code page.
#include "platform/term/cp852.h"

#include <array>

#include "platform/value/cp852_table.h"

namespace qv::cp852 {
namespace {

constexpr std::array<char32_t, 32> kControlGlyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

}  // namespace

char32_t toUnicode(std::uint8_t byte) {
  if (byte < 32) return kControlGlyphs[byte];
  if (byte == 127) return 0x2302;  // ⌂
  if (byte < 128) return byte;
  return kUpperHalf[byte - 128];
}

int fromUnicode(char32_t cp) {
  if (cp >= 32 && cp < 127) return static_cast<int>(cp);
  // Comma-below letters do not exist in 852: fold them to the cedilla forms.
  switch (cp) {
    case 0x0218:
      cp = 0x015E;
      break;  // Ș -> Ş
    case 0x0219:
      cp = 0x015F;
      break;  // ș -> ş
    case 0x021A:
      cp = 0x0162;
      break;  // Ț -> Ţ
    case 0x021B:
      cp = 0x0163;
      break;  // ț -> ţ
    default:
      break;
  }
  for (int i = 0; i < 128; ++i)
    if (kUpperHalf[static_cast<std::size_t>(i)] == cp) return 128 + i;
  return -1;
}

std::string toUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) appendUtf8(out, toUnicode(static_cast<std::uint8_t>(c)));
  return out;
}

std::string fromUtf8(std::string_view text) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    auto b = static_cast<std::uint8_t>(text[i]);
    char32_t cp = b;
    std::size_t len = b < 0x80         ? 1
                      : (b >> 5) == 6  ? 2
                      : (b >> 4) == 14 ? 3
                      : (b >> 3) == 30 ? 4
                                       : 1;
    if (len > 1 && i + len <= text.size()) {
      cp = b & (0x3F >> (len - 1));
      for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (text[i + k] & 0x3F);
    } else if (len > 1) {
      len = 1;
      cp = '?';
    }
    i += len;
    int c = cp < 32 ? static_cast<int>(cp) : fromUnicode(cp);
    out += static_cast<char>(c < 0 ? '?' : c);
  }
  return out;
}

}  // namespace qv::cp852
