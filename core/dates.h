// Dates in the system's own pictures, Romanian month and weekday names,
// differences of dates and periods, and the clock helpers.
//
// Layer: core. Pure functions of their arguments except the clock helpers
// (h_DateTime, h_GetDateSec, h_Timer). Date pictures use Romanian letters:
//   "aaaa" four-digit year   "aa" two-digit year   "zz" day
//   "ll"   two-digit month   "l..l" month name     anything else is literal
// Weekday numbers run Monday = 1 ... Sunday = 7. A period is "aaaa.ll".
//
// Names: the h_Xxx and x_Xxx functions keep the names of the formulas they are
// (h_AddPerioada is H_ADDPERIOADA); the registry holds those names as data.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/value/date.h"

namespace qv {
class Runtime;
}

namespace qv {

// ---- Names ---------------------------------------------------------------
// "ianuarie" ... "decembrie"; "" outside 1..12.
std::string_view monthName(int month);
// "luni" ... "duminica" for 1..7; "" otherwise.
std::string_view weekdayName(int weekday);

// ---- Pictures ------------------------------------------------------------
// The standard date text of the run (DTOC with the run's date format).
std::string standardDateText(Date d);

// The date in the picture (lower-cased first); an empty date gives blanks,
// or cFill's first character, where the digits go and keeps the separators
// ("  .  .    " for "zz.ll.aaaa"). Without a picture (nullopt) the standard
// date text.
std::string h_Dtoc(Date d, std::optional<std::string_view> picture = std::nullopt,
                   std::optional<std::string_view> fill = std::nullopt);
// Reads text in the picture; any mismatch or impossible day gives the empty
// date. Two-digit years read in the run's century window (epoch 1950).
Date h_Ctod(std::string_view text, std::string_view picture);

// ---- Parts of a date -----------------------------------------------------
std::string h_CMonth(Date d);  // "" for the empty date
Date h_Ldom(Date d);           // last day of the month; empty for empty
int h_Dow(Date d);             // Monday 1 .. Sunday 7; 0 for empty
std::string h_CDow(Date d);    // "" for empty
std::string x_LunaAn(Date d);  // "martie 2024"; "" for empty
std::string x_Luna(int month);

// ---- Differences -----------------------------------------------------------
// first - second in years, months, days; a day that is the last of its month
// counts as day 0 of the next month. False and zeros when either date is
// empty or first < second.
bool h_DifDate(Date first, Date second, int& years, int& months, int& days);
int h_DifYear(Date first, Date second);
int h_DifMonth(Date first, Date second);  // years * 12 + months
int h_DifDay(Date first, Date second);    // 0 when first < second or either empty

// ---- Periods "aaaa.ll" -----------------------------------------------------
// The period months later; "" for an invalid period; dots and blanks only are
// returned unchanged.
std::string h_AddPerioada(std::string_view period, int months);
// Months from 'from' to 'to'; 0 and "Tip parametrii incorecti!" in error for
// an invalid period (error is cleared otherwise).
int h_DifPerioade(std::string_view from, std::string_view to, std::string& error);

// ---- Clock -----------------------------------------------------------------
// The local date and time "hh:mm:ss" (or seconds since midnight) of one moment:
// read again when midnight passed between the two readings.
bool h_DateTime(Date& d, std::string& time);
bool h_GetDateSec(Date& d, double& seconds);
// "<" starts, ">" resets (stops), anything else: seconds since the start,
// nullopt when not started. Measured on a monotonic clock, so midnight and
// clock changes do not matter.
std::optional<double> h_Timer(Runtime& rt, std::string_view op);

}  // namespace qv
