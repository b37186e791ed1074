// Small utilities of the definable-file formulas: the years and months
// between two dates, spreadsheet column letters, an all-digit test.
//
// Layer: definable (subsystem 13).
//
// Contents: difDateYM, trsfCol, isAllDigit, registerDefUtils.
#pragma once

#include <string>

#include "platform/formula/runtime.h"
#include "platform/value/date.h"

namespace qv::definable {

// DIFDATEYM: false (0 and 0) when a date is empty or the later one is the
// earlier; else whole years and fractional months between them: months =
// month of the later - (month of the earlier + 1), 12 borrowed from the
// years when negative, + day of the later / days of its month + the days
// left in the earlier's month / days of that month. Two dates in the same
// month of the year (the later day not before the earlier) are whole years
// apart and the fraction of a month between their days: equal dates 0 and
// 0, 20.03.2024 and 10.03.2024 0 and 10/31.
bool difDateYM(Date later, Date earlier, int* years, double* months);
// TRSFCOL: 1 -> "A" .. 26 -> "Z", 27 -> "AA", 52 -> "AZ", 53 -> "BA"; "" below 1.
std::string trsfCol(int n);
// X_ISALLDIGIT: every character a digit (true for the empty text).
bool isAllDigit(const std::string& text);

// DIFDATEYM (years and months by reference), TRSFCOL, X_ISALLDIGIT.
void registerDefUtils(Registry& reg);

}  // namespace qv::definable
