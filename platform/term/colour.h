// Colours in the PC-console notation that the colour table `col` stores.
//
// Layer: platform/term. A colour pair "fg/bg" names each side with the
// letters N 0 black, B 1 blue, G 2 green, BG 3 cyan, R 4 red, RB 5 magenta,
// GR 6 brown, W 7 grey (case-insensitive, blanks ignored), or a number 0-15;
// "+" brightens the foreground, "*" the background; "I" is inverse (N/W), "X"
// blank (foreground = background), "U" underline (shown as blue). An
// attribute byte is bg << 4 | fg. A composite colour holds five pairs
// separated by commas: standard, enhanced, border, background, unselected.
// Guarantees: parsing never fails; a malformed or empty part keeps the value
// it had before.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace qv::term {

using Attr = std::uint8_t;

// The attribute of one "fg/bg" text, starting from `prev`.
Attr parseColourPair(std::string_view text, Attr prev);

struct ColourSpec {
  enum Part { Standard = 0, Enhanced, Border, Background, Unselected };
  std::array<Attr, 5> part{0x07, 0x70, 0x00, 0x00, 0x70};
  Attr standard() const { return part[Standard]; }
  Attr enhanced() const { return part[Enhanced]; }
  Attr unselected() const { return part[Unselected]; }
};

ColourSpec parseColourSpec(std::string_view text, const ColourSpec& prev);

}  // namespace qv::term
