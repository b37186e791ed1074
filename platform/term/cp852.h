// Code page 852 <-> Unicode.
//
// Layer: platform/term. Cells and every text of the system are code-page-852
// bytes; only the terminal sees Unicode (UTF-8). Guarantees: toUnicode never
// yields a control character (0-31 and 127 become their PC glyphs); fromUnicode
// folds comma-below Ș ș Ț ț to the cedilla letters the code page has.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/value/cp852_table.h"  // appendUtf8

namespace qv::cp852 {

// The glyph a byte shows on screen.
char32_t toUnicode(std::uint8_t byte);
// The byte of a Unicode character; -1 when the code page lacks it.
int fromUnicode(char32_t cp);
// Whole texts; characters the code page lacks become '?'.
std::string toUtf8(std::string_view text);
std::string fromUtf8(std::string_view text);

}  // namespace qv::cp852
