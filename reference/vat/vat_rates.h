// The VAT rate a type stands for at a date, and the rate guessed from a
// base and a VAT amount.
//
// Layer: reference (subsystem 5), over the table icm (one row per VAT type
// and valid-from date; order 1 is ICMPOZ + the date "aaaa.ll.zz").
// Guarantees:
//   1. GET_TVACT follows a type back through its rows and, where a row names
//      another previous type, into that type's rows, always to an earlier
//      date: it ends on every table, cycles in POZPRC included.
//   2. Nothing found gives 6 blanks and rate 0.
//   3. The caller's work area, and icm's order and record, are as they were.
//
// Contents: TypeAtDate typeAtDate (GET_TVACT, GET_TVAC, GET_TVAT), rateOfType
//           (VAL_TVAC), RateGuess guessRate (CAUT_CTVA).
#pragma once

#include <string>
#include <vector>

#include "platform/formula/runtime.h"
#include "platform/value/date.h"

namespace qv::reference {

struct TypeAtDate {
  std::string type = "      ";  // the type valid at the date (6 blanks: none)
  double rate = 0;
};
// GET_TVACT: the type and rate that `type` stands for at `day`.
TypeAtDate typeAtDate(Runtime& rt, Date day, const std::string& type);

// VAL_TVAC: whether some row of the type has `rate` (a code shorter than 3
// characters is taken as its first 3, blanks included).
bool rateOfType(Runtime& rt, const std::string& type, double rate);

// One rate tried by CAUT_CTVA: the base and VAT it implies and how far they
// are from the amounts given.
struct RateGuess {
  double base = 0, vat = 0, rate = 0, difference = 0;
};
// CAUT_CTVA: one row per rate; only the row with the smallest difference
// (the first on ties) keeps its base, VAT and difference, the others 0.
std::vector<RateGuess> guessRate(double base, double vat, const std::vector<double>& rates);

}  // namespace qv::reference
