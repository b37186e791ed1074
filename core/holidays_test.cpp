#include "core/holidays.h"

#include <gtest/gtest.h>

#include "core/dates.h"
#include "core/fatal_catcher_test.h"
#include "core/interaction.h"
#include "core/params.h"
#include "core/submemo_port.h"
#include "platform/formula/runtime.h"

namespace qv {
namespace {

using testing::fatalText;

Date ymd(int y, int m, int d) {
  return Date::fromYmd(y, m, d);
}
Value list(std::vector<Value> v) {
  return Value::array(std::move(v));
}
Value weekend() {
  return list({Value::num(6), Value::num(7)});
}

TEST(EasterTest, KnownYears) {
  struct Case {
    int year;
    Date easter;
  } cases[] = {
      {2024, ymd(2024, 5, 5)},  {2023, ymd(2023, 4, 16)}, {2025, ymd(2025, 4, 20)},
      {2021, ymd(2021, 5, 2)},  {2000, ymd(2000, 4, 30)}, {2010, ymd(2010, 4, 4)},
      {2026, ymd(2026, 4, 12)},
  };
  for (const Case& c : cases) EXPECT_EQ(orthodoxEaster(c.year), c.easter) << c.year;
  EXPECT_EQ(orthodoxPentecost(2024), ymd(2024, 6, 23));
}

// Easter outside 1900..2099, where the Julian calendar is 10 (1583),
// 11, 12, 13, then 14 (from 2100) and more days behind. The Julian dates of
// the computus, checked by hand for 1583 (31 March), 2024 (22 April) and 2100
// (18 April), are moved by the century difference Y/100 - Y/400 - 2.
TEST(EasterTest, EveryCentury) {
  struct Case {
    int year;
    Date easter;
  } cases[] = {
      {1583, ymd(1583, 4, 10)}, {1600, ymd(1600, 4, 2)},  {1700, ymd(1700, 4, 11)},
      {1800, ymd(1800, 4, 20)}, {1899, ymd(1899, 4, 30)}, {1900, ymd(1900, 4, 22)},
      {2099, ymd(2099, 4, 12)}, {2100, ymd(2100, 5, 2)},  {2200, ymd(2200, 4, 6)},
      {2400, ymd(2400, 4, 16)}, {2500, ymd(2500, 4, 25)}, {3000, ymd(3000, 4, 20)},
      {4099, ymd(4099, 5, 3)},
  };
  for (const Case& c : cases) EXPECT_EQ(orthodoxEaster(c.year), c.easter) << c.year;
  EXPECT_EQ(orthodoxPentecost(2100), ymd(2100, 6, 20));
  EXPECT_TRUE(orthodoxEaster(0).empty());
  EXPECT_TRUE(orthodoxEaster(10000).empty());
  // Every year: a Sunday, and in the Julian calendar between 22 March and
  // 25 April (the computus's bounds), read back with the difference above.
  for (int y = 1583; y <= 4099; ++y) {
    Date e = orthodoxEaster(y);
    ASSERT_EQ(h_Dow(e), 7) << y;
    int diff = y / 100 - y / 400 - 2;
    Date julian{e.day - diff};  // the same day written in the Julian calendar
    int m = julian.month(), d = julian.dayOfMonth();
    ASSERT_TRUE((m == 3 && d >= 22) || (m == 4 && d <= 25)) << y << " " << m << "." << d;
  }
}

TEST(ZiSarbTest, WeekdaysAndHolidays) {
  Value hol = list({Value::chr("01.01"), Value::chr("PAST2"), Value::chr(" rusa1 "),
                    Value::chr("12.01"), Value::num(5), Value::chr("xx.yy")});
  struct Case {
    Date d;
    bool nonWorking;
  } cases[] = {
      {ymd(2024, 3, 2), true},    // Saturday
      {ymd(2024, 3, 4), false},   // Monday
      {ymd(2024, 1, 1), true},    // "01.01"
      {ymd(2024, 12, 1), true},   // "12.01" (also a Sunday)
      {ymd(2025, 12, 1), true},   // "12.01" on a Monday
      {ymd(2024, 5, 6), true},    // Easter Monday
      {ymd(2024, 6, 23), true},   // Pentecost Sunday
      {ymd(2024, 6, 24), false},  // Pentecost Monday is not listed
      {ymd(2024, 5, 3), false},   // Good Friday is not listed
  };
  for (const Case& c : cases)
    EXPECT_EQ(h_ZiSarb(Value::date(c.d), weekend(), hol), c.nonWorking) << c.d.day;
}

// "vine1" is Orthodox Good Friday, Easter Sunday - 2 days, in any
// year the dates reach.
TEST(ZiSarbTest, GoodFriday) {
  Value hol = list({Value::chr(" Vine1 ")});
  Value none = list({});
  struct Case {
    Date d;
    bool nonWorking;
  } cases[] = {
      {ymd(2024, 5, 3), true},  {ymd(2025, 4, 18), true},  {ymd(2018, 4, 6), true},
      {ymd(2100, 4, 30), true}, {ymd(1700, 4, 9), true},   {ymd(2024, 5, 2), false},
      {ymd(2024, 5, 5), false}, {ymd(2024, 4, 26), false},  // Easter, and the Friday before
  };
  for (const Case& c : cases)
    EXPECT_EQ(h_ZiSarb(Value::date(c.d), none, hol), c.nonWorking) << c.d.day;
}

TEST(ZiSarbTest, BadArgumentsEndTheRun) {
  Value all = list({Value::num(1), Value::num(2), Value::num(3), Value::num(4), Value::num(5),
                    Value::num(6), Value::num(7)});
  Value d = Value::date(ymd(2024, 3, 4));
  struct Case {
    Value date, nonWork, hol;
    const char* text;
  } cases[] = {
      {Value::chr("x"), weekend(), list({}),
       "parametrul data nu este data calendaristica in h_ZiSarb()"},
      {Value::date(Date{}), weekend(), list({}), "parametrul data este vid in h_ZiSarb()"},
      {d, Value::num(6), list({}), "parametrul aZile_Neluc nu este vector in h_ZiSarb()"},
      {d, all, list({}), "toate zilele saptaminii sint marcate ca zile nelucr.in h_ZiSarb() !"},
      {d, weekend(), Value::chr("01.01"), "parametrul aZile_Sarb nu este vector in h_ZiSarb()"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(fatalText([&] { h_ZiSarb(c.date, c.nonWork, c.hol); }), c.text);
}

// The CALENDAR section as it stands in the parameter text of the state table.
class CalendarTest : public ::testing::Test {
 protected:
  void install(std::string calendarLines, bool readable = true) {
    std::string memo;
    ASSERT_TRUE(
        subMemoPut(memo, kParamSubMemo,
                   "[FIRMA]\r\nX=1\r\n[CALENDAR]\r\n" + calendarLines + "[ALTA]\r\nY=2\r\n"));
    ParamContext ctx;
    ctx.stateMemo = [memo, readable]() -> std::optional<std::string> {
      if (!readable) return std::nullopt;
      return memo;
    };
    setParamContext(rt, std::move(ctx));
    CoreUiHooks hooks;
    hooks.message = [this](std::string_view t) { messages.emplace_back(t); };
    setCoreUiHooks(rt, std::move(hooks));
  }
  void TearDown() override { setParamContext(rt, {}); }
  Runtime rt;
  std::vector<std::string> messages;
};

TEST_F(CalendarTest, DueDates) {
  install("ZILE_SARB = {\"03.04\", \"past1\", 'PAST2'} // Pasti\r\nZILE_NELUC := {6, 7}\r\n");
  ASSERT_TRUE(x_IniZiSarb(rt));
  EXPECT_TRUE(messages.empty());
  struct Case {
    Date start;
    int days;
    Date due;
  } cases[] = {
      {ymd(2024, 3, 1), 0, ymd(2024, 3, 5)},  // Sat, Sun, then the holiday 4 March
      {ymd(2024, 2, 26), 0, ymd(2024, 2, 27)},
      {ymd(2024, 4, 30), 3, ymd(2024, 5, 7)},  // 4, 5 weekend+Easter, 6 Easter Monday
  };
  for (const Case& c : cases)
    EXPECT_EQ(x_CalcScad(rt, Value::date(c.start), Value::num(c.days)), c.due) << c.start.day;
}

TEST_F(CalendarTest, WeekendOnly) {
  install("ZILE_NELUC={6,7}\r\n");
  ASSERT_TRUE(x_IniZiSarb(rt));
  EXPECT_EQ(x_CalcScad(rt, Value::date(ymd(2024, 3, 1)), Value::num(0)), ymd(2024, 3, 4));
  EXPECT_TRUE(messages.empty());
}

// A due date moved past 31.12.9999 by a holiday is the empty date.
TEST_F(CalendarTest, MovingPastTheLastDayGivesTheEmptyDate) {
  install("ZILE_SARB={\"12.31\"}\r\n");
  ASSERT_TRUE(x_IniZiSarb(rt));
  EXPECT_TRUE(x_CalcScad(rt, Value::date(ymd(9999, 12, 30)), Value::num(0)).empty());
  EXPECT_EQ(x_CalcScad(rt, Value::date(ymd(9999, 12, 29)), Value::num(0)), ymd(9999, 12, 30));
}

TEST_F(CalendarTest, AllWeekdaysMarkedEndsTheRun) {
  install("ZILE_NELUC={1,2,3,4,5,6,7}\r\n");
  ASSERT_TRUE(x_IniZiSarb(rt));
  EXPECT_EQ(fatalText([this] { x_CalcScad(rt, Value::date(ymd(2024, 3, 1)), Value::num(0)); }),
            "toate zilele saptaminii sint marcate ca zile nelucr.in h_ZiSarb() !");
}

TEST_F(CalendarTest, UnreadableSectionKeepsEmptyLists) {
  install("ZILE_SARB={\"03.02\"}\r\nZILE_NELUC={6,7}\r\n", /*readable=*/false);
  EXPECT_FALSE(x_IniZiSarb(rt));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "Citire nereusita sectiune CALENDAR din Parametri !");
  EXPECT_FALSE(x_ZiSarb(rt, Value::date(ymd(2024, 3, 2))));
}

// A mistyped list is said at once, and the calendar stays without holidays
// and without non-working days: a due date then never ends the run.
TEST_F(CalendarTest, AMistypedListIsSaidAtOnce) {
  struct Case {
    const char* lines;
    const char* message;
  } cases[] = {
      {"ZILE_SARB = {\"01.01\", \r\nZILE_NELUC = {6, 7}\r\n",
       "Citire nereusita parametru ZILE_SARB !"},
      {"ZILE_SARB = \"01.01\"\r\n", "Citire nereusita parametru ZILE_SARB !"},
      {"ZILE_SARB = {\"01.01\"}\r\nZILE_NELUC = (1 +\r\n",
       "Citire nereusita parametru ZILE_NELUC !"},
      {"ZILE_NELUC = 6\r\n", "Citire nereusita parametru ZILE_NELUC !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    messages.clear();
    install(c.lines);
    EXPECT_FALSE(x_IniZiSarb(rt));
    EXPECT_EQ(messages, std::vector<std::string>{c.message});
    EXPECT_EQ(x_CalcScad(rt, Value::date(ymd(2024, 3, 1)), Value::num(0)), ymd(2024, 3, 2));
  }
}

TEST_F(CalendarTest, BadArgumentsEndTheRun) {
  install("");
  EXPECT_EQ(fatalText([this] { x_CalcScad(rt, Value::chr("01.03.2024"), Value::num(0)); }),
            "parametrul data_inc nu este de tip data calendaristica in x_CalcScad() !");
  EXPECT_EQ(fatalText([this] { x_CalcScad(rt, Value::date(ymd(2024, 3, 1)), Value::chr("3")); }),
            "parametrul nrzile nu este de tip numeric in x_CalcScad() !");
  EXPECT_EQ(fatalText([this] { x_CalcScad(rt, Value::date(Date{}), Value::num(3)); }),
            "parametrul data este vid in h_ZiSarb()");
}

}  // namespace
}  // namespace qv
