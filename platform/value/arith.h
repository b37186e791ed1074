// Arithmetic of values with the formula language's rules.
//
// Layer: platform/value. Results are status values; the formula layer turns
// a failure into a run-time error through the error handler.
//   N + N, N - N, N * N, N / N, N % N, N ^ N   numbers
//   C + C          concatenation (Memo alike)
//   C - C          concatenation with the left's trailing blanks moved to the end
//   D + N, N + D   the date moved by N days (the empty date stays empty)
//   D - N          the date moved back
//   D - D          the number of days between
// Decimals carried for display: + and - the larger of the two, * the sum,
// / and % the run's decimals setting unless the result is whole and neither
// operand has decimals (STR(4/2) "         2", STR(4/2.0) "         2.00"),
// ^ the setting unless the result is whole. Computed numbers have no fixed
// width (STR gives them 10 integer positions, more when they have more
// digits).
#pragma once

#include <cstdint>

#include "platform/value/value.h"

namespace qv {

enum class ArithStatus : std::uint8_t { Ok, TypeMismatch, ZeroDiv };

// D + N: the date moved by the whole part of days; the empty date when d is
// empty, days is no finite number or the result leaves the calendar
// (01.01.0001 .. 31.12.9999), so no date arithmetic yields a day whose DTOS
// is not a date.
Date dateAddDays(Date d, double days);

ArithStatus addValues(const Value& a, const Value& b, Value& out);
ArithStatus subValues(const Value& a, const Value& b, Value& out);
ArithStatus mulValues(const Value& a, const Value& b, Value& out);
ArithStatus divValues(const Value& a, const Value& b, Value& out);
ArithStatus modValues(const Value& a, const Value& b, Value& out);
ArithStatus powValues(const Value& a, const Value& b, Value& out);

// Display decimals of a number whose decimals are not known: 0 when whole,
// else the run's decimals setting.
int computedDecimals(double d);
// Display decimals of a numeric value: its own when known, else as above.
inline int effectiveDecimals(const Value& v) {
  return v.decimals() >= 0 ? v.decimals() : computedDecimals(v.num());
}
// Decimals of the quotient or remainder r of a and b (see above).
int quotientDecimals(double r, const Value& a, const Value& b);

}  // namespace qv
