// The password scramble of the applications table: a reversible byte
// transform that keeps the text's length.
//
// Layer: core. Every byte is complemented and shifted by kScrambleOffset,
// modulo 256; h_Decode is the exact inverse. The offset is an installation
// constant: every tool that reads or writes the stored passwords uses this one.
#pragma once

#include <string>
#include <string_view>

namespace qv {

inline constexpr unsigned char kScrambleOffset = 73;

std::string h_Encode(std::string_view text);
std::string h_Decode(std::string_view text);

}  // namespace qv
