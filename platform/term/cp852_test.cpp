// Code page 852 and the terminal character sets.
#include "platform/term/cp852.h"

#include <gtest/gtest.h>

#include "platform/term/charset.h"

namespace qv::term {
namespace {

// Checks both directions on fixed letters, then the whole upper half.
TEST(Cp852, RomanianLettersAndBoxCharacters) {
  EXPECT_EQ(cp852::toUtf8("\xc7\xc6\x83\xb6\x8c\xd7\xad\xb8\xee\xdd"), "ăĂâÂîÎşŞţŢ");
  EXPECT_EQ(cp852::toUtf8("\xda\xc4\xbf\xb3\xd9\xc0\xb0"), "┌─┐│┘└░");
  EXPECT_EQ(cp852::fromUtf8("ăĂâÂîÎşŞţŢ"), "\xc7\xc6\x83\xb6\x8c\xd7\xad\xb8\xee\xdd");
  EXPECT_EQ(cp852::fromUtf8("șȘțȚ"), "\xad\xb8\xee\xdd");  // comma-below folds
  // The round trip also proves that no two upper bytes share a character, since fromUnicode
  // returns the first match.
  for (int b = 128; b < 256; ++b)
    EXPECT_EQ(cp852::fromUnicode(cp852::toUnicode(static_cast<std::uint8_t>(b))), b);
}

// Byte 0 shows as a blank, exactly 0x20, hence the inclusive bound; 27 becomes an arrow, not an
// escape.
TEST(Cp852, ControlBytesShowAsGlyphs) {
  for (int b : {0, 14, 16, 27, 30, 127})
    EXPECT_GE(cp852::toUnicode(static_cast<std::uint8_t>(b)), 0x20u);
  EXPECT_EQ(cp852::toUtf8("\x10\x1e\x17"), "►▲↨");
}

// Cells go out through encode and typed bytes come back through decodeByte. A failed open must
// leave the earlier set in use.
TEST(Charset, SingleByteSetsThroughIconv) {
  Charset cs;
  ASSERT_TRUE(cs.open("CP1250"));
  EXPECT_FALSE(cs.isUtf8());
  EXPECT_EQ(cs.encode(0xC7), "\xe3");  // ă
  EXPECT_EQ(cs.encode(0xB8), "\xaa");  // Ş
  EXPECT_EQ(cs.encode(0xC4), "?");     // ─ is not in CP1250
  EXPECT_EQ(cs.encode(0x10), "?");     // never a raw control byte
  EXPECT_EQ(cs.decodeByte(0xe3), 0xC7);
  EXPECT_FALSE(cs.open("NO-SUCH-SET"));
  EXPECT_EQ(cs.name(), "CP1250");
}

}  // namespace
}  // namespace qv::term
