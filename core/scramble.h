// The password scramble of the applications table: a reversible byte
// transform that keeps the text's length.
//
// Layer: core. Every byte is complemented and shifted by kScrambleOffset,
// modulo 256; h_Decode is the exact inverse. The offset is an installation
// constant: every tool that reads or writes the stored passwords uses this one.
// wipeText and sameText serve the password checks: typed entries do not
// outlive their check, and comparisons do not leak where they differ.
//
// Names: the h_Xxx functions keep the names of the formulas they are
// (h_Decode is H_DECODE); the registry holds those names as data.
#pragma once

#include <string>
#include <string_view>

namespace qv {

inline constexpr unsigned char kScrambleOffset = 73;

std::string h_Encode(std::string_view text);
std::string h_Decode(std::string_view text);

// Overwrites a typed password in memory and empties the string: once an
// entry is checked no copy of it stays behind.
void wipeText(std::string& s);
// Compares two texts in a time that depends on their lengths only, not on
// where they first differ.
bool sameText(std::string_view a, std::string_view b);

}  // namespace qv
