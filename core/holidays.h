// The working-day calendar: Orthodox Easter and Pentecost, legal holidays and
// non-working weekdays, and due dates that skip non-working days.
//
// Layer: core. h_ZiSarb is a pure function of its arguments; x_IniZiSarb
// loads the CALENDAR parameter section once through the parameter reader
// (params.h) into the run's calendar (an extension of its runtime), and
// x_ZiSarb / x_CalcScad use what it loaded. Arguments
// that no caller may pass (not a date, not a list, every weekday non-working)
// end the run with exit level 1 through fatalExit.
//
// Names: the h_Xxx and x_Xxx functions keep the names of the formulas they are
// (h_ZiSarb is H_ZISARB); the registry holds those names as data.
#pragma once

#include <string>
#include <string_view>

#include "platform/value/date.h"
#include "platform/value/value.h"

namespace qv {

class Runtime;

// Orthodox Easter Sunday of a year, in the Gregorian calendar: the Julian
// computus gives a day of the Julian calendar, taken over by its day number,
// so the calendars' difference (10 days in 1583, 13 in 1900..2099, 14 from
// 2100) needs no table. The empty date outside years 1..9999.
Date orthodoxEaster(int year);
// Orthodox Pentecost Sunday: Easter Sunday + 49 days.
Date orthodoxPentecost(int year);

// True when the date is not a working day: its weekday number (Monday = 1) is
// in nonWorkDays, or a holiday entry matches it. Holiday entries (any case,
// blanks around ignored; entries that are not texts are ignored):
//   "ll.zz"          month and day, every year
//   "vine1"          Orthodox Good Friday (Easter Sunday - 2 days)
//   "past1", "past2" Orthodox Easter Sunday and Monday
//   "rusa1", "rusa2" Orthodox Pentecost Sunday and Monday
// all of the date's year.
bool h_ZiSarb(const Value& date, const Value& nonWorkDays, const Value& holidays);

// ---- The CALENDAR section of the parameters ----------------------------------
// Loads ZILE_SARB and ZILE_NELUC (default: empty lists) from section CALENDAR;
// on failure shows the reason (showCoreMessage) and returns false (the lists
// stay empty).
bool x_IniZiSarb(Runtime& rt);
// h_ZiSarb with the loaded lists (loading them at the first call).
bool x_ZiSarb(Runtime& rt, const Value& date);
// Due date: start + days + 1, moved forward while it is not a working day;
// the empty date when that leaves the calendar's range (as date + n does).
Date x_CalcScad(Runtime& rt, const Value& start, const Value& days);

}  // namespace qv
