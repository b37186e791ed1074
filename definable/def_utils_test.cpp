// The small formula utilities: years and months between dates, column
// letters, the all-digit test, and DIFDATEYM's answers by reference.
#include "definable/def_utils.h"

#include <gtest/gtest.h>

#include "definable/definable_testkit.h"

namespace qv::definable {
namespace {

TEST(DefUtils, YearsAndMonthsBetweenDates) {
  int y = 9;
  double m = 9;
  ASSERT_TRUE(difDateYM(Date::fromYmd(2024, 3, 15), Date::fromYmd(2020, 1, 10), &y, &m));
  EXPECT_EQ(y, 4);
  EXPECT_DOUBLE_EQ(m, 3 - 2 + 36.0 / 31);
  // Months borrowed from the years: 05.02.2024 - 20.11.2023.
  ASSERT_TRUE(difDateYM(Date::fromYmd(2024, 2, 5), Date::fromYmd(2023, 11, 20), &y, &m));
  EXPECT_EQ(y, 0);
  EXPECT_DOUBLE_EQ(m, 2 + 5.0 / 29 + 10.0 / 30);
  EXPECT_FALSE(difDateYM(Date::fromYmd(2020, 1, 10), Date::fromYmd(2024, 3, 15), &y, &m));
  EXPECT_EQ(y + m, 0);
  EXPECT_FALSE(difDateYM(Date{}, Date::fromYmd(2024, 3, 15), &y, &m));
  // Within one month of the year: whole years and the fraction of the month
  // between the days, never a borrowed year and 12 months more.
  struct SameMonth {
    Date later, earlier;
    int years;
    double months;
  };
  for (const SameMonth& c :
       {SameMonth{Date::fromYmd(2024, 3, 20), Date::fromYmd(2024, 3, 10), 0, 10.0 / 31},
        SameMonth{Date::fromYmd(2024, 3, 10), Date::fromYmd(2024, 3, 10), 0, 0},
        SameMonth{Date::fromYmd(2024, 2, 29), Date::fromYmd(2024, 2, 1), 0, 28.0 / 29},
        SameMonth{Date::fromYmd(2026, 3, 20), Date::fromYmd(2024, 3, 10), 2, 10.0 / 31}}) {
    ASSERT_TRUE(difDateYM(c.later, c.earlier, &y, &m));
    EXPECT_EQ(y, c.years);
    EXPECT_DOUBLE_EQ(m, c.months);
  }
  // Later day before the earlier one in that month: months of the formula.
  ASSERT_TRUE(difDateYM(Date::fromYmd(2025, 3, 5), Date::fromYmd(2024, 3, 20), &y, &m));
  EXPECT_EQ(y, 0);
  EXPECT_DOUBLE_EQ(m, 11 + 5.0 / 31 + 11.0 / 31);
}

TEST(DefUtils, ColumnLettersAndDigits) {
  for (auto [n, letters] : std::vector<std::pair<int, const char*>>{{1, "A"},
                                                                    {26, "Z"},
                                                                    {27, "AA"},
                                                                    {52, "AZ"},
                                                                    {53, "BA"},
                                                                    {702, "ZZ"},
                                                                    {703, "AAA"},
                                                                    {0, ""}})
    EXPECT_EQ(trsfCol(n), letters) << n;
  EXPECT_TRUE(isAllDigit(""));
  EXPECT_TRUE(isAllDigit("0123"));
  EXPECT_FALSE(isAllDigit("12a"));
}

class DefUtilsFormulas : public testing::DefinableRun {};

TEST_F(DefUtilsFormulas, DifDateYMAnswersByReference) {
  rt.setVar("nY", Value::num(0));
  rt.setVar("nM", Value::num(0));
  EXPECT_TRUE(eval("DIFDATEYM(STOD('20240315'), STOD('20200110'), @nY, @nM)").logical());
  EXPECT_EQ(rt.getVar("nY").num(), 4);
  EXPECT_NEAR(rt.getVar("nM").num(), 2.16, 0.005);
  EXPECT_EQ(eval("TRSFCOL(53)").str(), "BA");
}

}  // namespace
}  // namespace qv::definable
