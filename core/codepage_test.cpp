/*
 * Checks the code-page conversions on short texts written as raw bytes of pages 437, 852 and 1250.
 * Expected results are literal texts, apart from a sweep over the upper half of the three tables.
 * Calls that should end the run go through fatalText, which hands back the message for comparison.
 */
#include "core/codepage.h"

#include <gtest/gtest.h>

#include "core/fatal_catcher_test.h"

namespace qv {
namespace {

using testing::fatalText;

TEST(CvCharTest, RomanianDefault) {
  // "ăâîşţ ĂÂÎŞŢ" in code page 852.
  std::string in = "\xC7\x83\x8C\xAD\xEE \xC6\xB6\xD7\xB8\xDD";
  // The accented letters of both cases lose their marks, while the blank between the groups passes
  // through.
  EXPECT_EQ(h_CvChar(in, Value()), "aaist AAIST");
  EXPECT_EQ(cvCharRomanian("\x82t\xE9"), "\x82t\xE9");  // other letters stay
}

TEST(CvCharTest, FullPagesAndPairs) {
  EXPECT_EQ(h_CvChar("\x82\x87\x81", Value::chr("437")), "ecu");   // é ç ü
  EXPECT_EQ(h_CvChar("\xE3\xBA\xFE", Value::chr("1250")), "ast");  // ă ş ţ
  EXPECT_EQ(h_CvChar("\xC9\xCD\xBB", Value::chr("852")), "+-+");   // frame
  // The pair maps by place: a becomes x, b becomes y, and c, absent from the first text, stays.
  EXPECT_EQ(h_CvChar("abc", Value::array({Value::chr("ab"), Value::chr("xy")})), "xyc");
  EXPECT_EQ(h_CvChar("abc", Value::chr("999")), "abc");
  // Every upper-half byte becomes one printable ASCII character.
  for (const CodePageTable* p : {&kCp437, &kCp852, &kCp1250}) {
    // Starts at 128 because the tables hold nothing for the lower half.
    for (int b = 128; b < 256; ++b) {
      std::string s = cvCharPage(std::string(1, static_cast<char>(b)), *p);
      ASSERT_EQ(s.size(), 1u);
      EXPECT_TRUE(s[0] >= 0x20 && s[0] < 0x7F) << p->name << " " << b;
    }
  }
}

TEST(CvLocTest, Keys) {
  // "Târgu Mureş (jud. MS)" in 852.
  PlaceKey k = h_CvLoc("T\x83rgu Mure\xAD (jud. MS)");
  EXPECT_EQ(k.key, "TARGUMURES");
  // Position 6 is the blank, which gives no key character, so M follows at 7.
  EXPECT_EQ(k.positions, (std::vector<int>{1, 2, 3, 4, 5, 7, 8, 9, 10, 11}));
  EXPECT_EQ(h_CvLoc("T\x8Crgu-Mures").key, "TARGUMURES");  // "î" and "â" meet
  // The inner closing parenthesis does not end the skipped part; x after the outer one is kept.
  EXPECT_EQ(h_CvLoc("Sat 1 (a (b) c) x").key, "SAT1X");
}

TEST(CvHtmlTest, SpecialsAndCodePages) {
  EXPECT_EQ(h_CvHtml(Value::chr("a<b & \"c\"\n"), Value(), Value()),
            "a&#60;b &#38; &#34;c&#34;&#10;");
  // A logical false switches the default specials off, whereas nil selects them.
  EXPECT_EQ(h_CvHtml(Value::chr("a<b"), Value::logical(false), Value()), "a<b");
  EXPECT_EQ(h_CvHtml(Value::chr("\xC7<"), Value(), Value::chr("852")), "&#259;&#60;");
  EXPECT_EQ(h_CvHtml(Value::chr("\xE3"), Value::logical(false), Value::chr("1250")), "&#259;");
  EXPECT_EQ(h_CvHtml(Value::chr("\x80"), Value(), Value::chr("1250")), "&#8364;");
  Value pairs = Value::array({Value::array({Value::chr("<"), Value::chr("&lt;")})});
  // A given list replaces the defaults, so & is no longer converted.
  EXPECT_EQ(h_CvHtml(Value::chr("<&"), pairs, Value()), "&lt;&");
}

TEST(CvHtmlTest, WrongArgumentsEndTheRun) {
  const char* text = "tip parametru eronat in h_CvHtml()";
  EXPECT_EQ(fatalText([] { h_CvHtml(Value::num(1), Value(), Value()); }), text);
  EXPECT_EQ(fatalText([] { h_CvHtml(Value::chr("a"), Value::num(1), Value()); }), text);
  EXPECT_EQ(fatalText([] { h_CvHtml(Value::chr("a"), Value(), Value::chr("866")); }), text);
  // The list element is a plain text instead of a {from, to} pair.
  EXPECT_EQ(fatalText([] { h_CvHtml(Value::chr("a"), Value::array({Value::chr("ab")}), Value()); }),
            text);
}

}  // namespace
}  // namespace qv
