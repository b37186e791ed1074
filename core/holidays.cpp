// The working-day calendar (see holidays.h).
#include "core/holidays.h"

#include <cmath>
#include <utility>

#include "core/dates.h"
#include "core/exit_hook.h"
#include "core/interaction.h"
#include "core/params.h"
#include "platform/formula/runtime.h"
#include "platform/value/arith.h"
#include "platform/value/text.h"

namespace qv {
namespace {

// "ll.zz" of a year; the empty date when the text is not that.
Date monthDay(std::string_view s, int year) {
  if (s.size() != 5 || s[2] != '.') return Date{};
  auto dig = [](char c) { return c >= '0' && c <= '9'; };
  if (!dig(s[0]) || !dig(s[1]) || !dig(s[3]) || !dig(s[4])) return Date{};
  return Date::fromYmd(year, (s[0] - '0') * 10 + (s[1] - '0'), (s[3] - '0') * 10 + (s[4] - '0'));
}

// The day number of a day of the Julian calendar (Fliegel & Van Flandern's
// formula without the Gregorian century rule).
Date julianCalendarDay(int y, int m, int d) {
  int a = (14 - m) / 12;
  int yy = y + 4800 - a;
  int mm = m + 12 * a - 3;
  return Date{d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - 32083};
}

// The run's calendar, an extension of its runtime.
struct CalendarState {
  bool loaded = false;
  Value holidays = Value::array();
  Value nonWorkDays = Value::array();
};

}  // namespace

Date orthodoxEaster(int year) {
  if (year < 1 || year > 9999) return Date{};
  int a = year % 4, b = year % 7, c = year % 19;
  int d = (19 * c + 15) % 30;
  int e = (2 * a + 4 * b - d + 34) % 7;
  int month = (d + e + 114) / 31;  // 3 or 4
  int day = (d + e + 114) % 31 + 1;
  return julianCalendarDay(year, month, day);
}

Date orthodoxPentecost(int year) {
  return dateAddDays(orthodoxEaster(year), 49);
}

bool h_ZiSarb(const Value& date, const Value& nonWorkDays, const Value& holidays) {
  if (!date.isDate()) fatalExit(1, "parametrul data nu este data calendaristica in h_ZiSarb()");
  if (date.date().empty()) fatalExit(1, "parametrul data este vid in h_ZiSarb()");
  if (!nonWorkDays.isArray()) fatalExit(1, "parametrul aZile_Neluc nu este vector in h_ZiSarb()");
  bool marked[8] = {};
  for (const Value& v : nonWorkDays.arrayRef()->items) {
    if (!v.isNum()) continue;
    double n = v.num();
    if (n >= 1 && n <= 7 && n == std::floor(n)) marked[static_cast<int>(n)] = true;
  }
  bool all = true;
  for (int w = 1; w <= 7; ++w) all &= marked[w];
  if (all) fatalExit(1, "toate zilele saptaminii sint marcate ca zile nelucr.in h_ZiSarb() !");
  if (!holidays.isArray()) fatalExit(1, "parametrul aZile_Sarb nu este vector in h_ZiSarb()");

  Date d = date.date();
  if (marked[h_Dow(d)]) return true;
  int year = d.year();
  for (const Value& v : holidays.arrayRef()->items) {
    if (!v.isText()) continue;
    std::string entry = lowerTrimmed(v.str());
    Date h;
    if (entry == "vine1") {
      h = dateAddDays(orthodoxEaster(year), -2);
    } else if (entry == "past1") {
      h = orthodoxEaster(year);
    } else if (entry == "past2") {
      h = dateAddDays(orthodoxEaster(year), 1);
    } else if (entry == "rusa1") {
      h = orthodoxPentecost(year);
    } else if (entry == "rusa2") {
      h = dateAddDays(orthodoxPentecost(year), 1);
    } else {
      h = monthDay(entry, year);
    }
    if (!h.empty() && h == d) return true;
  }
  return false;
}

bool x_IniZiSarb(Runtime& rt) {
  CalendarState& s = rt.ext<CalendarState>();
  s.loaded = true;
  s.holidays = Value::array();
  s.nonWorkDays = Value::array();
  ParamPairs pairs = {{"ZILE_SARB", Value::array()}, {"ZILE_NELUC", Value::array()}};
  if (!xparam_Sct(rt, kParamSubMemo, "CALENDAR", pairs)) {
    showCoreMessage(rt, "Citire nereusita sectiune CALENDAR din Parametri !");
    return false;
  }
  // Each setting must give a list: a value that is not one (a mistyped
  // text that evaluates to nothing or to something else) is said now, not
  // at the first due date, and the calendar stays empty.
  for (auto [name, slot] : {std::pair{"ZILE_SARB", &s.holidays}, {"ZILE_NELUC", &s.nonWorkDays}}) {
    Value v;
    if (!xparam_Gv(pairs, name, &v) || !v.isArray()) {
      s.holidays = Value::array();
      s.nonWorkDays = Value::array();
      showCoreMessage(rt, std::string("Citire nereusita parametru ") + name + " !");
      return false;
    }
    *slot = v;
  }
  return true;
}

bool x_ZiSarb(Runtime& rt, const Value& date) {
  CalendarState& s = rt.ext<CalendarState>();
  if (!s.loaded) x_IniZiSarb(rt);
  return h_ZiSarb(date, s.nonWorkDays, s.holidays);
}

Date x_CalcScad(Runtime& rt, const Value& start, const Value& days) {
  if (!start.isDate())
    fatalExit(1, "parametrul data_inc nu este de tip data calendaristica in x_CalcScad() !");
  if (!days.isNum()) fatalExit(1, "parametrul nrzile nu este de tip numeric in x_CalcScad() !");
  // An empty start goes to the working-day test as it is, which ends the run.
  // A count that leaves the calendar gives the empty date, as date + n does.
  Date start0 = start.date();
  if (start0.empty()) x_ZiSarb(rt, start);
  Date due = dateAddDays(start0, std::trunc(days.num()) + 1);
  while (!due.empty() && x_ZiSarb(rt, Value::date(due))) due = dateAddDays(due, 1);
  return due;
}

}  // namespace qv
