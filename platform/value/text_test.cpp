// Tests of the text helpers: trimming by blank set, ASCII-only case changes
// over code-page-852 texts, padding and splitting.
#include "platform/value/text.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(TextTrim, EachEndAndEachBlankSet) {
  struct Case {
    std::string_view in, blanks, both, right, left;
  } cases[] = {
      {"  ab c  ", kBlank, "ab c", "  ab c", "ab c  "},
      {"", kBlank, "", "", ""},
      {"    ", kBlank, "", "", ""},
      {"\tab\r\n", kBlank, "\tab\r\n", "\tab\r\n", "\tab\r\n"},
      {" \tab\r\n ", kWhite, "ab", " \tab", "ab\r\n "},
      {"\v\fab\f", kCSpace, "ab", "\v\fab", "ab\f"},
      // A code-page-852 letter next to the blank is no blank (0xA0 included).
      {" \xC6\xA0 ", kBlank, "\xC6\xA0", " \xC6\xA0", "\xC6\xA0 "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(trimBlanks(c.in, c.blanks), c.both) << c.in;
    EXPECT_EQ(trimView(c.in, c.blanks), c.both) << c.in;
    EXPECT_EQ(rtrimBlanks(c.in, c.blanks), c.right) << c.in;
    EXPECT_EQ(rtrimView(c.in, c.blanks), c.right) << c.in;
    EXPECT_EQ(ltrimBlanks(c.in, c.blanks), c.left) << c.in;
  }
  EXPECT_TRUE(isBlank(""));
  EXPECT_TRUE(isBlank("   "));
  EXPECT_FALSE(isBlank(" \t "));
}

TEST(TextCase, OnlyAsciiLettersChangeEveryOtherByteStays) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  std::string up = upperAscii(all), low = lowerAscii(all);
  ASSERT_EQ(up.size(), 256u);
  for (int b = 0; b < 256; ++b) {
    bool lowerLetter = b >= 'a' && b <= 'z', upperLetter = b >= 'A' && b <= 'Z';
    EXPECT_EQ(static_cast<unsigned char>(up[b]), lowerLetter ? b - 32 : b) << b;
    EXPECT_EQ(static_cast<unsigned char>(low[b]), upperLetter ? b + 32 : b) << b;
  }
  // "ţară şi Ăla" in code page 852: the diacritics stay as they are.
  EXPECT_EQ(upperAscii("\xEE"
                       "ar\xC7 \xAD"
                       "i \xC6"
                       "la"),
            "\xEE"
            "AR\xC7 \xAD"
            "I \xC6"
            "LA");
  EXPECT_EQ(upperTrimmed("  fac->val "), "FAC->VAL");
  EXPECT_EQ(lowerTrimmed(" GEST.DBF  "), "gest.dbf");
  EXPECT_EQ(upperNoBlanks(" fac -> v al "), "FAC->VAL");
  EXPECT_TRUE(equalsNoCase("Gest\xC6", "gEST\xC6"));
  EXPECT_FALSE(equalsNoCase("\xC6", "\xC7"));  // Ă and ă are not ASCII letters
  EXPECT_FALSE(equalsNoCase("ab", "abc"));
}

// The case of user texts: the ASCII letters and the Romanian ones of code
// page 852 (capital, small) change; every other byte stays.
TEST(TextCase, UserTextsFoldTheRomanianLettersToo) {
  const std::string_view capitals = "\xC6\xB6\xD7\xB8\xDD", smalls = "\xC7\x83\x8C\xAD\xEE";
  for (int b = 0; b < 256; ++b) {
    char c = static_cast<char>(b);
    std::size_t cap = capitals.find(c), sm = smalls.find(c);
    bool asciiUpper = b >= 'A' && b <= 'Z', asciiLower = b >= 'a' && b <= 'z';
    char up = asciiLower                     ? static_cast<char>(b - 32)
              : sm != std::string_view::npos ? capitals[sm]
                                             : c;
    char low = asciiUpper                      ? static_cast<char>(b + 32)
               : cap != std::string_view::npos ? smalls[cap]
                                               : c;
    EXPECT_EQ(upperText(c), up) << b;
    EXPECT_EQ(lowerText(c), low) << b;
    EXPECT_EQ(isUpperText(c), asciiUpper || cap != std::string_view::npos) << b;
    EXPECT_EQ(isLowerText(c), asciiLower || sm != std::string_view::npos) << b;
    EXPECT_EQ(isLetterText(c), isUpperText(c) || isLowerText(c)) << b;
  }
  // "ştefan ţară" and back.
  EXPECT_EQ(upperText("\xADtefan \xEE"
                      "ar\xC7"),
            "\xB8TEFAN \xDD"
            "AR\xC6");
  EXPECT_EQ(lowerText("\xB8TEFAN \xDD"
                      "AR\xC6"),
            "\xADtefan \xEE"
            "ar\xC7");
}

TEST(TextPadAndSplit, PadNeverCutsSplitKeepsEmptyPieces) {
  EXPECT_EQ(padRight("ab", 4), "ab  ");
  EXPECT_EQ(padRight("abcdef", 4), "abcdef");
  EXPECT_EQ(padLeft("ab", 4), "  ab");
  EXPECT_EQ(padLeft("abcdef", 4), "abcdef");
  using V = std::vector<std::string>;
  EXPECT_EQ(splitAt("", ';'), V{""});
  EXPECT_EQ(splitAt("a;;b", ';'), (V{"a", "", "b"}));
  EXPECT_EQ(splitAt("/a/b/", '/'), (V{"", "a", "b", ""}));
}

}  // namespace
}  // namespace qv
