// Tests of the value layer: decimal rounding, number and date formatting,
// comparison rules, arithmetic and hash keys.
#include <cmath>

#include <gtest/gtest.h>

#include "platform/value/arith.h"
#include "platform/value/compare.h"
#include "platform/value/datefmt.h"
#include "platform/value/numfmt.h"
#include "platform/value/settings.h"
#include "platform/value/value.h"

namespace qv {
namespace {

// Checks the value layer against fixed expected results, from rounding a double, through number,
// picture and date text, to comparison, arithmetic and hash keys. Several tests walk a local table
// of cases and print the case's input when one fails; the others state single calls. Each test
// builds its own values, so nothing passes from one to another and their order is free. Arithmetic
// answers with a status and leaves its result in an out value.
TEST(RoundDecimal, HalfAwayFromZeroOnTheDecimalValue) {
  // The cases need the decimal reading of a double: 1.005 is stored slightly below 1.005, so
  // rounding the stored value would give 1.0 instead of 1.01. 1.0049999 guards the other side, as
  // it must not be lifted to 1.01. Negative decimals round left of the point: 1250 at -2 gives
  // 1300.
  struct Case {
    double v;
    int dec;
    double want;
  } cases[] = {
      {1.5 * 0.19, 2, 0.29}, {3.335, 2, 3.34},           {-2.5, 0, -3},
      {2.5, 0, 3},           {2.675, 2, 2.68},           {1.005, 2, 1.01},
      {-1.005, 2, -1.01},    {0.285, 2, 0.29},           {1234.5, -2, 1200},
      {1250, -2, 1300},      {0.1 + 0.2, 1, 0.3},        {2.34, 2, 2.34},
      {1.0049999, 2, 1.0},   {123456.785, 2, 123456.79}, {0.0005, 3, 0.001},
      {7.0, 3, 7.0},         {-0.004, 2, 0.0},           {1e20, 2, 1e20},
  };
  // The comparison is exact, so the result must be the very double the literal stands for. It
  // cannot tell -0.0 from 0.0.
  for (const auto& c : cases) EXPECT_EQ(roundDecimal(c.v, c.dec), c.want) << c.v << " @" << c.dec;
}

TEST(RoundDecimal, CutAndUpOnTheDecimalValue) {
  // A number that already fits its decimals must survive both modes. 0.1 + 0.2 is stored a little
  // above 0.3, yet rounding up at two decimals must give 0.3 and not 0.31. Both modes go by
  // magnitude: -2.341 is cut to -2.34 and goes up to -2.35.
  struct Case {
    double v;
    int dec;
    double cut, up;
  } cases[] = {
      {2.34, 2, 2.34, 2.34},     {2.349, 2, 2.34, 2.35},
      {-2.341, 2, -2.34, -2.35}, {0.1 + 0.2, 2, 0.3, 0.3},
      {1.15, 1, 1.1, 1.2},       {1201, -2, 1200, 1300},
      {0.0004, 2, 0.0, 0.01},    {-0.0004, 2, 0.0, -0.01},
      {7.0, 3, 7.0, 7.0},        {222222000000.509, 2, 222222000000.5, 222222000000.51},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(roundDecimal(c.v, c.dec, RoundMode::TowardZero), c.cut) << c.v << " @" << c.dec;
    EXPECT_EQ(roundDecimal(c.v, c.dec, RoundMode::AwayFromZero), c.up) << c.v << " @" << c.dec;
  }
}

TEST(DecimalText, SixteenSignificantDigitsAndTheWidthsOfLargeNumbers) {
  EXPECT_EQ(decimalText(1.005, 2), "1.01");
  // The text carries no sign, so a caller that needs one must add it.
  EXPECT_EQ(decimalText(-1234.5, 2), "1234.50");
  EXPECT_EQ(decimalText(0.1 + 0.2, 18), "0.300000000000000000");
  EXPECT_EQ(decimalText(2.000000000000001, 15), "2.000000000000001");
  EXPECT_EQ(decimalText(1234567890123456789.0, 0), "1234567890123457000");
  // Twelve digits before the point leave four of the sixteen for decimals: .345678 rounds to
  // .3457, and the fifth decimal is filled with 0.
  EXPECT_EQ(decimalText(123456789012.345678, 5), "123456789012.34570");
  EXPECT_EQ(decimalText(0, 2), "0.00");
  // The sign takes a place in the width: -999999999 fills ten characters and keeps width 10, while
  // -1000000000 needs eleven and moves to 20. Decimals add their count and the point, so -5e9 with
  // two gives 20 + 1 + 2 = 23.
  struct Case {
    double v;
    int dec, width;
  } widths[] = {
      {12, 0, 10},
      {-999999999, 0, 10},
      {5000000000, 0, 10},
      {-1000000000, 0, 20},
      {50000000000, 0, 20},
      {-5e9, 2, 23},
      {5e25, 0, 20},  // shows as 20 asterisks
      {std::log(-1.0), 2, 23},
  };
  for (const auto& c : widths) EXPECT_EQ(defaultWidth(c.v, c.dec), c.width) << c.v;
  EXPECT_EQ(formatNumber(5e25, 0, 0), std::string(20, '*'));
}

TEST(FormatNumber, WidthDecimalsAndOverflow) {
  EXPECT_EQ(formatNumber(3.14159, 8, 2), "    3.14");
  EXPECT_EQ(formatNumber(-1.5, 5, 1), " -1.5");
  // A number wider than its field shows as asterisks, never as cut digits that could be read as
  // another number.
  EXPECT_EQ(formatNumber(1234, 3, 0), "***");
  EXPECT_EQ(formatNumber(2.675, 6, 2), "  2.68");
  // The sign goes when the rounded value is zero, so no "-0.00" appears.
  EXPECT_EQ(formatNumber(-0.001, 5, 2), " 0.00");
  EXPECT_EQ(strDefault(Value::num(12, 0, 0)), "        12");
  // Width 0 selects the default: ten places, the point and three decimals make 14 characters.
  EXPECT_EQ(strDefault(Value::num(0.285, 0, 3)), "         0.285");
  EXPECT_EQ(strDefault(Value::num(5, 6, 2)), "  5.00");  // a field's own width
  EXPECT_EQ(strZero(5, 4, 0), "0005");
  // The sign stands before the zeros and counts in the width of four.
  EXPECT_EQ(strZero(-5, 4, 0), "-005");
}

TEST(Transform, Pictures) {
  // The picture fixes the length of the result: 12.5 in "999,999.99" still takes ten characters,
  // with a blank where the unused comma would be. "@(" puts the bracket at the left edge of the
  // field, "@)" right before the digits. "@R" inserts the picture's other characters without using
  // up any of the text.
  struct Case {
    Value v;
    const char* pic;
    const char* want;
  } cases[] = {
      {Value::num(1234.5), "999,999.99", "  1,234.50"},
      {Value::num(12.5), "999,999.99", "     12.50"},
      {Value::num(-12.3), "9999.99", " -12.30"},
      {Value::num(0), "@Z 999.99", "      "},
      {Value::num(1234.5), "@E 999,999.99", "  1.234,50"},
      {Value::num(12345), "999", "***"},
      {Value::num(-5), "@( 999", "( 5)"},
      {Value::num(-5), "@) 999", " (5)"},
      {Value::num(42), "@B 99999", "42   "},
      {Value::num(3.5, 0, 1), "", "         3.5"},
      {Value::chr("abc"), "@!", "ABC"},
      {Value::chr("1234567"), "@R 999-9999", "123-4567"},
      {Value::chr("abcd"), "!!XX", "ABcd"},
      {Value::chr("ab"), "XXXX", "ab  "},  // padded: form fields and columns keep their width
      {Value::chr("ab"), "@R X-XX", "a-b "},
      {Value::logical(true), "Y", "Y"},
      {Value::logical(false), "", "F"},
  };
  for (const auto& c : cases) EXPECT_EQ(transform(c.v, c.pic), c.want) << c.pic;
}

TEST(Val, ReadsLeadingNumberWithTheTextsLayout) {
  struct Case {
    const char* text;
    double num;
    int width, dec;
  } cases[] = {
      // The width is the text's length, the decimals all that follows the
      // first point.
      {"12.50", 12.5, 5, 2},
      {"  -7", -7, 4, 0},
      {"3x4", 3, 3, 0},
      {"abc", 0, 3, 0},
      {"200", 200, 3, 0},
      {"1", 1, 1, 0},
      {"12345", 12345, 5, 0},
      {".5", 0.5, 2, 1},
      {"", 0, 0, 0},
      {"15.1A10", 15.1, 7, 4},
      {" 13.1.9", 13.1, 7, 3},
      {"1...", 1, 4, 2},
      // A sign and then a blank, or a second sign, reads nothing; line ends
      // in front are blanks.
      {"+  12", 0, 5, 0},
      {"+++12", 0, 5, 0},
      {"-- 1", 0, 4, 0},
      {"\n12", 12, 3, 0},
      {"\r\n -3.5", -3.5, 7, 1},
      {"15E2", 15, 4, 0},
  };
  for (const auto& c : cases) {
    // For " 13.1.9" the number stops at the second point and is 13.1, but the width counts all
    // seven characters and the decimals the three in "1.9". An exponent is not read: "15E2" is 15.
    Value v = valText(c.text);
    EXPECT_EQ(v.num(), c.num) << c.text;
    EXPECT_EQ(v.width(), c.width) << c.text;
    EXPECT_EQ(v.decimals(), c.dec) << c.text;
  }
}

TEST(DateFormat, PrintAndReadWithEpoch) {
  Date d = Date::fromYmd(2024, 3, 5);
  EXPECT_EQ(dtocFormat(d, "dd/mm/yyyy"), "05/03/2024");
  EXPECT_EQ(dtocFormat(d, "yyyy.mm.dd"), "2024.03.05");
  EXPECT_EQ(dtocFormat(d, "dd.mm.yy"), "05.03.24");
  // The empty date keeps its separators, so a column of dates stays aligned.
  EXPECT_EQ(dtocFormat(Date{}, "dd/mm/yyyy"), "  /  /    ");
  EXPECT_EQ(ctodFormat("05/03/2024", "dd/mm/yyyy", 1950), d);
  EXPECT_EQ(ctodFormat("5/3/2024", "dd/mm/yyyy", 1950), d);
  // The epoch opens a window of a hundred years: with 1950, a two-digit 50 means 1950 and 49 means
  // 2049.
  EXPECT_EQ(ctodFormat("01/01/49", "dd/mm/yyyy", 1950), Date::fromYmd(2049, 1, 1));
  EXPECT_EQ(ctodFormat("01/01/50", "dd/mm/yyyy", 1950), Date::fromYmd(1950, 1, 1));
  // An impossible day gives the empty date; it does not roll over into March.
  EXPECT_TRUE(ctodFormat("31/02/2024", "dd/mm/yyyy", 1950).empty());
  EXPECT_TRUE(ctodFormat("  /  /    ", "dd/mm/yyyy", 1950).empty());
  EXPECT_EQ(ctodFormat("20240305", "yyyymmdd", 1950), d);
  EXPECT_EQ(dtos(d), "20240305");
  EXPECT_EQ(dtos(Date{}), "        ");
  EXPECT_EQ(stod("20240305"), d);
  EXPECT_TRUE(stod("        ").empty());
}

TEST(Compare, PrefixRuleAndExact) {
  // Without exact, the right text decides the length compared, so swapping the operands changes
  // the answer and an empty right text equals any left one.
  EXPECT_TRUE(textEquals("ABC", "AB", false));
  EXPECT_FALSE(textEquals("AB", "ABC", false));
  EXPECT_TRUE(textEquals("X", "", false));
  EXPECT_FALSE(textEquals("ABC", "AB", true));
  // Exact comparison still ignores trailing blanks.
  EXPECT_TRUE(textEquals("AB  ", "AB", true));
  EXPECT_EQ(compareText("ABC", "AB", false), 0);
  EXPECT_GT(compareText("ABC", "AB", true), 0);
  EXPECT_LT(compareExact("AB", "ABC"), 0);
  // As a signed char \xC3 would be negative and sort before "A"; as an unsigned byte it is 195
  // against 65.
  EXPECT_GT(compareExact("\xC3", "A"), 0);  // unsigned bytes
}

TEST(Arith, TextAndDateRules) {
  Value out;
  // Subtracting texts moves the left one's trailing blanks to the end, so the length stays 4 + 2 =
  // 6.
  ASSERT_EQ(subValues(Value::chr("AB  "), Value::chr("CD"), out), ArithStatus::Ok);
  EXPECT_EQ(out.str(), "ABCD  ");
  Date d = Date::fromYmd(2024, 2, 28);
  ASSERT_EQ(addValues(Value::date(d), Value::num(2), out), ArithStatus::Ok);
  EXPECT_EQ(out.date(), Date::fromYmd(2024, 3, 1));
  ASSERT_EQ(subValues(Value::date(Date::fromYmd(2024, 3, 1)), Value::date(d), out),
            ArithStatus::Ok);
  EXPECT_EQ(out.num(), 2);
  // The empty date is no starting point for counting: adding a day succeeds and leaves it empty.
  EXPECT_EQ(addValues(Value::date(Date{}), Value::num(1), out), ArithStatus::Ok);
  EXPECT_TRUE(out.date().empty());
  // Leaving 01.01.0001..31.12.9999 gives the empty date, never a day whose
  // DTOS is no date.
  const Date first = Date::fromYmd(1, 1, 1), last = Date::fromYmd(9999, 12, 31);
  // Day counts are cut toward zero: 1.9 moves one day and -0.9 none. 1e300 and NaN fit no integer
  // type, where a plain conversion would be undefined behaviour.
  struct Move {
    Date from;
    double days;
    Date to;
  } moves[] = {
      {last, 0, last},
      {last, 1, Date{}},
      {first, 0, first},
      {first, -1, Date{}},
      {d, -800000, Date{}},
      {d, 3e6, Date{}},
      {d, 1e10, Date{}},
      {d, -1e10, Date{}},
      {d, 1e300, Date{}},
      {d, std::nan(""), Date{}},
      {d, 1.9, Date::fromYmd(2024, 2, 29)},
      {d, -0.9, d},
  };
  for (const Move& m : moves) {
    ASSERT_EQ(addValues(Value::date(m.from), Value::num(m.days), out), ArithStatus::Ok);
    EXPECT_EQ(out.date(), m.to) << m.days;
  }
  EXPECT_EQ(dateAddDays(last, -1), Date::fromYmd(9999, 12, 30));
  EXPECT_EQ(divValues(Value::num(1), Value::num(0), out), ArithStatus::ZeroDiv);
  EXPECT_EQ(addValues(Value::chr("1"), Value::num(1), out), ArithStatus::TypeMismatch);
  ASSERT_EQ(mulValues(Value::num(1.5, 0, 1), Value::num(0.19, 0, 2), out), ArithStatus::Ok);
  // A product has the decimals of both factors together, 1 + 2 = 3.
  EXPECT_EQ(out.decimals(), 3);
}

TEST(Hash, KeysByTypeAndContent) {
  Value h = Value::hash();
  HashData& d = *h.hashRef();
  d.put(Value::chr("A"), Value::num(1));
  d.put(Value::num(1), Value::num(2));
  d.put(Value::chr("A"), Value::num(3));
  // The second put under "A" replaced the value 1 with 3 instead of adding an entry; the number 1
  // is a key of its own.
  ASSERT_EQ(d.entries.size(), 2u);
  EXPECT_EQ(d.find(Value::chr("A"))->num(), 3);
  EXPECT_EQ(d.find(Value::chr("AB")), nullptr);  // no prefix rule for keys
  EXPECT_EQ(d.find(Value::num(1))->num(), 2);
  EXPECT_TRUE(d.erase(Value::chr("A")));
  EXPECT_FALSE(d.erase(Value::chr("A")));
  EXPECT_EQ(d.entries.size(), 1u);
}

}  // namespace
}  // namespace qv
