// The one table of code page 852, the host code page of every text the
// system keeps: the Unicode code point of each byte of its upper half.
//
// Layer: platform/value. Read by the terminal (cells to glyphs, typed keys to
// bytes), the core's code-page conversions, the PDF writer and the workbook
// writer (texts as UTF-8). Frozen:
// the bytes are those of the stored tables.
#pragma once

#include <array>
#include <string>

namespace qv::cp852 {

// Code point of byte 128 + i. Bytes 0-127 are ASCII.
extern const std::array<char32_t, 128> kUpperHalf;

// The UTF-8 bytes of a code point, appended to out.
void appendUtf8(std::string& out, char32_t cp);

}  // namespace qv::cp852
