// Exact arithmetic on decimal values: a value is taken as the whole number of
// its smallest unit (a price of 2 decimals in bani, a rate in millionths);
// products and quotients are exact in 128 bits and round once, half away
// from zero. The item form's price chain and the implied rate CSCH_CALCUL
// both work this way, so the two never disagree in the last decimal.
//
// Layer: reference (header only).
//
// Guarantees
//   1. unitsOf(v, dec) is v's decimal value in units of 10^-dec when v has
//      at most dec decimals (its binary approximation rounds back to it).
//   2. roundedQuotient(a, b) is a / b rounded half away from zero (b != 0).
#pragma once

#include <cmath>
#include <cstdint>

namespace qv::reference::exact {

__extension__ typedef __int128 Wide;

inline Wide tenTo(int n) {
  Wide p = 1;
  while (n-- > 0) p *= 10;
  return p;
}
inline std::int64_t unitsOf(double v, int dec) {
  return std::llround(v * static_cast<double>(tenTo(dec)));
}
inline double valueOf(Wide units, int dec) {
  return static_cast<double>(units) / static_cast<double>(tenTo(dec));
}
inline Wide roundedQuotient(Wide num, Wide den) {
  const bool negative = (num < 0) != (den < 0);
  if (num < 0) num = -num;
  if (den < 0) den = -den;
  Wide q = (2 * num + den) / (2 * den);
  return negative ? -q : q;
}

}  // namespace qv::reference::exact
