// The colour notation of table `col`.
#include "platform/term/colour.h"

#include <gtest/gtest.h>

namespace qv::term {
namespace {

// Checks the colour notation through both parsers, first single pairs and then composites. In
// "gr+/bg" brown 6 plus 8 gives foreground 14 and cyan gives background 3, so 0x3E. Previous value
// 0x4E has two distinct halves, which shows which side a malformed part kept.
TEST(Colour, PairNotation) {
  struct {
    const char* text;
    Attr prev, want;
  } cases[] = {
      {"w+/b", 0x07, 0x1F},
      {"n/w", 0x07, 0x70},
      {"gr+/bg", 0x07, 0x3E},
      {"W/N*", 0x07, 0x87},
      {"bg+/n", 0x07, 0x0B},
      {" R / G ", 0x07, 0x24},
      {"rb/gr", 0x07, 0x65},
      {"15/1", 0x07, 0x1F},
      {"i", 0x07, 0x70},
      {"x/b", 0x07, 0x11},
      {"w+", 0x17, 0x0F},
      // malformed parts keep what they had
      {"zz/b", 0x4E, 0x1E},
      {"w/qq", 0x4E, 0x47},
      {"", 0x4E, 0x4E},
      {"99/1", 0x4E, 0x1E},
  };
  for (const auto& c : cases) EXPECT_EQ(parseColourPair(c.text, c.prev), c.want) << c.text;
}

TEST(Colour, CompositeKeepsEmptyParts) {
  ColourSpec base;
  ColourSpec s = parseColourSpec("w+/b,n/w,,,gr+/bg", base);
  EXPECT_EQ(s.standard(), 0x1F);
  EXPECT_EQ(s.enhanced(), 0x70);
  EXPECT_EQ(s.part[ColourSpec::Border], base.part[ColourSpec::Border]);
  EXPECT_EQ(s.unselected(), 0x3E);
  // Only the first of five parts is given, so the others come from s.
  ColourSpec t = parseColourSpec("r/n", s);
  EXPECT_EQ(t.standard(), 0x04);
  EXPECT_EQ(t.enhanced(), 0x70);
}

}  // namespace
}  // namespace qv::term
