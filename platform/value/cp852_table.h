// The one table of code page 852, the host code page of every text the
// system keeps: the Unicode code point of each byte of its upper half.
//
// Layer: platform/value. Read by the terminal (cells to glyphs, typed keys to
// bytes) and by the core's code-page conversions and the PDF writer. Frozen:
// the bytes are those of the stored tables.
#pragma once

#include <array>

namespace qv::cp852 {

// Code point of byte 128 + i. Bytes 0-127 are ASCII.
extern const std::array<char32_t, 128> kUpperHalf;

}  // namespace qv::cp852
