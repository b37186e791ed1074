/*
 * Tests the date formulas through fixed cases, one random round-trip property and live clock
 * readings. Most cases call a formula directly with a date built by ymd and compare the whole
 * result; a default Date{} stands for the empty date and checks the quiet results (blanks, "", 0
 * or false). Only the timer test needs a Runtime, because the timer keeps its start there between
 * calls, so the order of its calls matters.
 */
#include "core/dates.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/formula/runtime.h"

namespace qv {
namespace {

Date ymd(int y, int m, int d) {
  return Date::fromYmd(y, m, d);
}

// The cases share 5 March 2024: day and month are both one digit and differ, so a lost leading
// zero or a swapped day and month shows.
TEST(DtocTest, Pictures) {
  struct Case {
    const char* picture;
    const char* want;
  } cases[] = {
      {"zz.ll.aaaa", "05.03.2024"}, {"l..l aaaa", "martie 2024"}, {"aaaa.ll.zz", "2024.03.05"},
      {"aaaallzz", "20240305"},     {"zz/ll/aa", "05/03/24"},     {"ZZ.LL.AAAA", "05.03.2024"},
      {"zz l..l", "05 martie"},
  };
  for (const Case& c : cases) EXPECT_EQ(h_Dtoc(ymd(2024, 3, 5), c.picture), c.want) << c.picture;
  EXPECT_EQ(h_Dtoc(ymd(2024, 3, 5)), "05/03/2024");
  EXPECT_EQ(h_Dtoc(Date{}, "zz.ll.aaaa"), "  .  .    ");
  EXPECT_EQ(h_Dtoc(Date{}, "zz.ll.aaaa", "_"), "__.__.____");
}

TEST(CtodTest, ReadsAndRefuses) {
  EXPECT_EQ(h_Ctod("05.03.2024", "zz.ll.aaaa"), ymd(2024, 3, 5));
  EXPECT_EQ(h_Ctod("05/03/24", "zz/ll/aa"), ymd(2024, 3, 5));
  // The window runs 1950 to 2049, so 51 reads as 1951 while 24 above reads as 2024.
  EXPECT_EQ(h_Ctod("05/03/51", "zz/ll/aa"), ymd(1951, 3, 5));  // epoch 1950
  // A blank in place of the leading zero is accepted; a field that is all blanks is refused, as
  // the list below shows.
  EXPECT_EQ(h_Ctod(" 5.03.2024", "zz.ll.aaaa"), ymd(2024, 3, 5));
  EXPECT_EQ(h_Ctod("martie 2024 05", "l..l aaaa zz"), ymd(2024, 3, 5));
  EXPECT_EQ(h_Ctod("MARTIE 2024 05", "l..l aaaa zz"), ymd(2024, 3, 5));
  const char* bad[][2] = {
      {"31.02.2024", "zz.ll.aaaa"},  // no such day
      {"05-03-2024", "zz.ll.aaaa"},  // literal differs
      {"05.03.202", "zz.ll.aaaa"},   // length differs
      {"05.03", "zz.ll"},            // no year
      {"  .  .    ", "zz.ll.aaaa"},  // blank
      {"0a.03.2024", "zz.ll.aaaa"},  // not a digit
      {"mart 2024 05", "l..l aaaa zz"},
      {"05.13.2024", "zz.ll.aaaa"},
  };
  for (auto& b : bad) EXPECT_TRUE(h_Ctod(b[0], b[1]).empty()) << b[0] << " / " << b[1];
}

// Every picture that holds the whole date reads back what it wrote.
TEST(CtodTest, RoundTripProperty) {
  const char* pictures[] = {"zz.ll.aaaa", "aaaa.ll.zz", "aaaallzz", "l..l zz aaaa", "zz/ll/aa"};
  std::mt19937 rng(20240305);
  // The range is exactly the century window, which "zz/ll/aa" needs to read back: 1 January 2050
  // would be written 01/01/50 and return as 1950.
  std::uniform_int_distribution<int> day(Date::fromYmd(1950, 1, 1).day,
                                         Date::fromYmd(2049, 12, 31).day);
  for (int i = 0; i < 5000; ++i) {
    Date d{day(rng)};
    // ASSERT leaves the test at the first mismatch instead of reporting up to 25000 of them.
    for (const char* p : pictures) ASSERT_EQ(h_Ctod(h_Dtoc(d, p), p), d) << p << " " << d.day;
  }
}

TEST(DateNamesTest, MonthAndWeekday) {
  EXPECT_EQ(h_CMonth(ymd(2024, 12, 1)), "decembrie");
  EXPECT_EQ(h_CMonth(Date{}), "");
  EXPECT_EQ(h_Ldom(ymd(2024, 2, 10)), ymd(2024, 2, 29));
  EXPECT_EQ(h_Ldom(ymd(2023, 2, 10)), ymd(2023, 2, 28));
  EXPECT_TRUE(h_Ldom(Date{}).empty());
  EXPECT_EQ(h_Dow(ymd(2024, 3, 4)), 1);  // Monday
  EXPECT_EQ(h_Dow(ymd(2024, 3, 3)), 7);  // Sunday
  EXPECT_EQ(h_CDow(ymd(2024, 3, 2)), "simbata");
  EXPECT_EQ(h_Dow(Date{}), 0);
  EXPECT_EQ(x_LunaAn(ymd(2024, 3, 5)), "martie 2024");
  EXPECT_EQ(x_Luna(8), "august");
  EXPECT_EQ(x_Luna(13), "");
}

// For 4 January 2025 less 20 November 2024, one month reaches 20 December, then 11 days to the
// 31st and 4 more give 15.
TEST(DifDateTest, YearsMonthsDays) {
  struct Case {
    Date a, b;
    int y, m, d;
    bool ok;
  } cases[] = {
      {ymd(2024, 3, 10), ymd(2024, 2, 20), 0, 0, 19, true},
      {ymd(2023, 2, 28), ymd(2023, 1, 31), 0, 1, 0, true},  // both last days
      {ymd(2025, 3, 5), ymd(2024, 3, 5), 1, 0, 0, true},
      {ymd(2025, 1, 4), ymd(2024, 11, 20), 0, 1, 15, true},
      {ymd(2024, 3, 5), ymd(2024, 3, 5), 0, 0, 0, true},
      {ymd(2024, 3, 4), ymd(2024, 3, 5), 0, 0, 0, false},
      {Date{}, ymd(2024, 3, 5), 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    // Starting from 9 proves that the zeros are written by the function, also when it returns
    // false.
    int y = 9, m = 9, d = 9;
    EXPECT_EQ(h_DifDate(c.a, c.b, y, m, d), c.ok);
    EXPECT_EQ(y, c.y);
    EXPECT_EQ(m, c.m);
    EXPECT_EQ(d, c.d) << c.a.day << " " << c.b.day;
  }
  EXPECT_EQ(h_DifYear(ymd(2025, 3, 4), ymd(2024, 3, 5)), 0);
  EXPECT_EQ(h_DifMonth(ymd(2025, 4, 5), ymd(2024, 3, 5)), 13);
  EXPECT_EQ(h_DifDay(ymd(2024, 3, 1), ymd(2024, 2, 1)), 29);
  EXPECT_EQ(h_DifDay(ymd(2024, 2, 1), ymd(2024, 3, 1)), 0);
}

TEST(PeriodTest, AddAndDifference) {
  EXPECT_EQ(h_AddPerioada("2024.11", 3), "2025.02");
  EXPECT_EQ(h_AddPerioada("2024.01", -1), "2023.12");
  EXPECT_EQ(h_AddPerioada("2024.13", 1), "");
  EXPECT_EQ(h_AddPerioada("24.01", 1), "");
  EXPECT_EQ(h_AddPerioada("    .  ", 1), "    .  ");
  // The text set beforehand shows that a valid call clears the error.
  std::string err = "x";
  EXPECT_EQ(h_DifPerioade("2023.11", "2024.02", err), 3);
  EXPECT_EQ(err, "");
  EXPECT_EQ(h_DifPerioade("2023.11", "2024", err), 0);
  EXPECT_EQ(err, "Tip parametrii incorecti!");
}

TEST(ClockTest, DateTimeAndTimer) {
  Date d;
  std::string t;
  ASSERT_TRUE(h_DateTime(d, t));
  EXPECT_FALSE(d.empty());
  // Must stop the test on failure, since t[2] is read next.
  ASSERT_EQ(t.size(), 8u);
  EXPECT_EQ(t[2], ':');
  double s = -1;
  ASSERT_TRUE(h_GetDateSec(d, s));
  EXPECT_GE(s, 0);
  EXPECT_LT(s, 86400);

  Runtime rt;
  h_Timer(rt, ">");
  EXPECT_FALSE(h_Timer(rt, "?").has_value());
  h_Timer(rt, "<");
  auto e = h_Timer(rt, "?");
  ASSERT_TRUE(e.has_value());
  EXPECT_GE(*e, 0);
  h_Timer(rt, ">");
  EXPECT_FALSE(h_Timer(rt, "?").has_value());
}

}  // namespace
}  // namespace qv
