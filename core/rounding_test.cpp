/*
 * Checks the rounding functions on decimal values whose binary form lies slightly off, where plain
 * floating-point arithmetic would land on the wrong side. Tables of cases pin single results, and
 * a run over many two-decimal amounts checks that exact values stay unchanged. The remaining tests
 * cover the split of a total into parts, and number texts with their padding, separators and
 * overflow.
 */
#include "core/rounding.h"

#include "platform/value/numfmt.h"

#include <gtest/gtest.h>

#include <random>

namespace qv {
namespace {

// The results are computed while the table is built, and the loop then compares them under the
// formula's name, so a failure shows which case broke.
TEST(RoundingTest, DecimalExact) {
  struct Case {
    const char* name;
    double got, want;
  } cases[] = {
      {"DROUND(2.34,2)", h_DRound(2.34, 2), 2.34},
      {"DROUND(2.349,2)", h_DRound(2.349, 2), 2.34},
      {"DROUND(-2.349,2)", h_DRound(-2.349, 2), -2.34},
      {"DROUND(1.15,1)", h_DRound(1.15, 1), 1.1},
      {"DROUND(1234,-2)", h_DRound(1234, -2), 1200},
      {"UROUND(0.1+0.2,2)", h_URound(0.1 + 0.2, 2), 0.30},
      {"UROUND(2.341,2)", h_URound(2.341, 2), 2.35},
      {"UROUND(-2.341,2)", h_URound(-2.341, 2), -2.35},
      {"UROUND(1.1,1)", h_URound(1.1, 1), 1.1},
      {"UROUND(1201,-2)", h_URound(1201, -2), 1300},
      {"ROUND(1.005,2)", roundDecimal(1.005, 2), 1.01},
      {"ROUND(2.675,2)", roundDecimal(2.675, 2), 2.68},
      {"ROUND(-2.5,0)", roundDecimal(-2.5, 0), -3},
      {"ROUND(1.004,2)", roundDecimal(1.004, 2), 1.0},
      {"ROUND(222222000000.5,2)", roundDecimal(222222000000.5, 2), 222222000000.5},
      {"DROUND(222222000000.509,2)", h_DRound(222222000000.509, 2), 222222000000.5},
      {"TROUND(0.2)", h_TRound(0.2), 1},
      {"TROUND(-0.2)", h_TRound(-0.2), -1},
      {"TROUND(0)", h_TRound(0), 0},
      {"TROUND(2.5)", h_TRound(2.5), 3},
      {"OROUND(0.00004)", h_ORound(0.00004), 0},
      {"OROUND(0.00005)", h_ORound(0.00005), 0.00005},
      {"OROUND(-1)", h_ORound(-1), 0},
      {"H_DIV(10,4)", h_Div(10, 4), 2.5},
      {"H_DIV(10,0)", h_Div(10, 0), 0},
      {"H_DIV(10,0.004,2)", h_Div(10, 0.004, 2), 0},
      {"H_DIV(10,3,2)", h_Div(10, 3, 2), 3.33},
      {"H_DIV(1,0.333,2)", h_Div(1, 0.333, 2), 3.03},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(c.got, c.want) << c.name;
}

// Rounding a value that already has at most dec decimals changes nothing.
TEST(RoundingTest, ExactDecimalsStayProperty) {
  // The fixed seed repeats the same 20000 amounts on each run, so a failure can be reproduced.
  std::mt19937 rng(7);
  std::uniform_int_distribution<long> cents(-100000000, 100000000);
  for (int i = 0; i < 20000; ++i) {
    double v = static_cast<double>(cents(rng)) / 100;
    // Exact equality is intended here: a result one binary step away would already be a change.
    ASSERT_EQ(h_DRound(v, 2), v);
    ASSERT_EQ(h_URound(v, 2), v);
    ASSERT_EQ(roundDecimal(v, 2), v);
  }
}

TEST(RepartNTest, DifferenceGoesToLargestPart) {
  EXPECT_EQ(h_RepartN(100, {1, 1, 1}, 33.3333, 2), (std::vector<double>{33.34, 33.33, 33.33}));
  EXPECT_EQ(h_RepartN(std::nullopt, {1, 1, 1}, 33.3333, 2),
            (std::vector<double>{33.33, 33.33, 33.33}));
  // 10/7 gives 1.43, 4.29 and 4.29, together 10.01. The difference of -0.01 goes to the first of
  // the two equal largest parts, making it 4.28.
  EXPECT_EQ(h_RepartN(10, {1, 3, 3}, 10.0 / 7, 2), (std::vector<double>{1.43, 4.28, 4.29}));
  // A negative distribution (a return) corrects its largest part too.
  EXPECT_EQ(h_RepartN(-100, {3, 1, 1}, -20.0001, 2), (std::vector<double>{-60.0, -20.0, -20.0}));
  // The mirror of the case above: the largest part is chosen by size without sign, so -4.29 is
  // corrected rather than -1.43.
  EXPECT_EQ(h_RepartN(-10, {1, 3, 3}, -10.0 / 7, 2), (std::vector<double>{-1.43, -4.28, -4.29}));
  EXPECT_TRUE(h_RepartN(100, {}, 1, 2).empty());
}

TEST(NumberTextTest, Str0AndTransform) {
  EXPECT_EQ(str0(42), "000000000000042");
  EXPECT_EQ(str0(3.14159, 8, 2), "00003.14");
  // A number too wide for its field yields asterisks, which the zero padding leaves alone.
  EXPECT_EQ(str0(123456, 4), "****");
  EXPECT_EQ(h_Transform(1234.5, "999.999,99"), "  1.234,50");
  EXPECT_EQ(h_Transform(-1234.5, "9.999.999,99"), "   -1.234,50");
  EXPECT_EQ(h_Transform(12.5, "999.999,99"), "     12,50");
  EXPECT_EQ(h_Transform(1234567, "999.999"), "*******");
}

}  // namespace
}  // namespace qv
