// The calendar (kind N): one month with today and a selected day, handing
// the chosen date back into the field under the cursor (Ctrl-Y, then the
// date), or a day, month or year into a date filter (H_HCALENDAR).
//
// Layer: ui. The month moves keep the day, or take the month's last day
// when it is shorter (31 January, PgDn: 28 or 29 February).
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/value/date.h"
#include "ui/toolkit/toolkit.h"

namespace qv::ui {

// One calendar key applied to a selected date: Left/Right a day, Up/Down a
// week, PgUp/PgDn a month, Ctrl-PgUp/Ctrl-PgDn twelve months, Home today.
// Nothing for a key that is not a move.
std::optional<Date> calendarMove(Date selected, Date today, int key);
Date addMonths(Date d, int months);

// A date in a filter's format ("aaaa" or "aa" year, "ll" month, "zz" day);
// part 'a' gives the year only, 'l' the year and month (or the month
// alone), anything else the whole format.
std::string formatFilterDate(Date d, const std::string& format, char part = 0);
Date parseFilterDate(const std::string& text, const std::string& format);

// How the chosen date goes back into the active field (the text typed after
// Ctrl-Y), or nothing when the active window takes no date.
using DateTarget = std::function<std::optional<std::function<std::string(Date)>>(Toolkit&)>;
void setCalendarTarget(Toolkit& tk, DateTarget target);

// H_CALENDAR: returns the chosen date or nothing. A second call while it is
// open beeps.
std::optional<Date> calendar(Toolkit& tk, std::optional<int> top = std::nullopt,
                             std::optional<int> left = std::nullopt,
                             std::optional<Date> date = std::nullopt, Date today = {});
// H_HCALENDAR: F1 of a date filter column.
std::optional<Date> hCalendar(Toolkit& tk, std::optional<int> top, std::optional<int> left,
                              const std::string& filterText, const std::string& format,
                              Date today = {});
// H_NEWCALENDAR: the calendar window (kind N) on {today, selected}; its
// palette defaults to "CALENDAR" and its place to the centre. Buttons: "E"
// Enter accepts the selected day; "a", "l", "z" the filter buttons. Slot 13
// is {today, selected} and follows the moves; the run value is true when a
// day was accepted.
WindowRef newCalendar(Toolkit& tk, std::string flags, std::optional<int> top,
                      std::optional<int> left, Value palette, Date today, Date selected,
                      std::string buttons = {});
// Installs Shift-F9 as the global hot key of the calendar.
void installCalendarKey(Toolkit& tk);

}  // namespace qv::ui
