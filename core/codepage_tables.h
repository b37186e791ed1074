// The code-page tables behind H_CVCHAR, H_CVLOC and H_CVHTML.
//
// Layer: core. Each table covers bytes 128..255 of one DOS or Windows code
// page: the Unicode code point (0 where the page leaves a byte undefined), a
// one-character ASCII transliteration, and the Romanian plain letter (or the
// byte itself) for the letters with diacritics. Code page 852's code points
// are the value layer's one table of it.
#pragma once

#include <array>
#include <cstdint>

namespace qv {

struct CodePageTable {
  const char* name;                          // "437", "852", "1250"
  const std::array<char32_t, 128>& unicode;  // code point of byte 128 + i
  char ascii[129];                           // transliteration of byte 128 + i
  unsigned char romanian[128];               // plain Romanian letter, or the byte unchanged
};

extern const CodePageTable kCp437;
extern const CodePageTable kCp852;
extern const CodePageTable kCp1250;

}  // namespace qv
