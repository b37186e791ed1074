// The working-day calendar: Orthodox Easter and Pentecost, legal holidays and
// non-working weekdays, and due dates that skip non-working days.
//
// Layer: core. h_ZiSarb is a pure function of its arguments; x_IniZiSarb
// loads the CALENDAR parameter section once through the parameter reader
// (params.h), and x_ZiSarb / x_CalcScad use what it loaded. Arguments
// that no caller may pass (not a date, not a list, every weekday non-working)
// end the run with exit level 1 through fatalExit.
#pragma once

#include <string>
#include <string_view>

#include "platform/value/date.h"
#include "platform/value/value.h"

namespace qv {

// Orthodox Easter Sunday of a year, in the Gregorian calendar (Julian computus
// plus 13 days, right for 1900..2099).
Date orthodoxEaster(int year);
// Orthodox Pentecost Sunday: Easter Sunday + 49 days.
Date orthodoxPentecost(int year);

// True when the date is not a working day: its weekday number (Monday = 1) is
// in nonWorkDays, or a holiday entry matches it ("past1"/"past2" Easter
// Sunday/Monday, "rusa1"/"rusa2" Pentecost Sunday/Monday, else "ll.zz" of the
// date's year; any case; entries that are not texts are ignored).
bool h_ZiSarb(const Value& date, const Value& nonWorkDays, const Value& holidays);

// ---- The CALENDAR section of the parameters ----------------------------------
// Loads ZILE_SARB and ZILE_NELUC (default: empty lists) from section CALENDAR;
// on failure shows the reason (showCoreMessage) and returns false (the lists
// stay empty).
bool x_IniZiSarb();
// h_ZiSarb with the loaded lists (loading them at the first call).
bool x_ZiSarb(const Value& date);
// Due date: start + days + 1, moved forward while it is not a working day.
Date x_CalcScad(const Value& start, const Value& days);

}  // namespace qv
