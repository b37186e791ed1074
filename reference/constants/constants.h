// Named constants and interval functions: the values the formulas read by
// code (COFCT, CODICT, FUNI_INVCALC) from table cf, with the intervals of
// the functions in table funi.
//
// Layer: reference (subsystem 5), over the tables by alias and the code
// dictionary's look-up.
//
// Types of cf (TIP): "C" constant (VALOARE), "D" code from the dictionary
// (COD names the rubric, VALCOD the term), "O" code (VALCOD), and the
// functions of their argument x over the intervals [LI, LS] of funi:
//   "F"  LI <= x <  LS               value CF
//   "I"  ROUND(LI,0) <= x <= ROUND(LS,0)   value CF
//   "P"  LI <= x <= LS               value CF + (x - LI) x CP / 100
// the first interval in ascending LI that contains x decides.
// Guarantees:
//   1. An argument outside every interval is 0 with "argument in afara
//      limitelor !"; nothing is guessed.
//   2. Errors of COFCT and CODICT name the field being calculated (CALC_FLD)
//      when there is one.
//
// Contents: Interval, intervalsOf, directValue, inverseValue, Constant,
//           findConstant, cofct, codict, calcField, typeName, fieldPicture.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/formula/runtime.h"

namespace qv::reference {

struct Interval {
  double li = 0, ls = 0, cf = 0, cp = 0;
};

// The intervals of a function code (padded to 12), ascending LI.
std::vector<Interval> intervalsOf(Runtime& rt, const std::string& code);
// FUNI_DIRCALC over given intervals: false (value 0) when none contains x.
bool directValue(char type, const std::vector<Interval>& in, double x, double* value);
// FUNI_INVCALC over given intervals: the gross amount whose tax leaves `net`.
bool inverseValue(const std::vector<Interval>& in, double net, double* gross, double* tax);

struct Constant {
  bool found = false;
  std::string code, type, valcod;
  double valoare = 0;
};
Constant findConstant(Runtime& rt, const std::string& code);
// The term width (LUNG) of a dictionary rubric; 0 when it has no term.
int rubricWidth(Runtime& rt, const std::string& rubric);

// FUNI_DIRCALC(code, type, x): false with "apel eronat !", "cod functie
// eronat !" or "argument in afara limitelor !" in *error.
bool funiDirCalc(Runtime& rt, const Value& code, const std::string& type, const Value& x,
                 double* value, std::string* error);
// FUNI_INVCALC(code, net).
bool funiInvCalc(Runtime& rt, const Value& code, const Value& net, double* gross, double* tax,
                 std::string* error);

// COFCT / CODICT: the value, and the error text ("" when none), already
// prefixed with the field being calculated.
Value cofct(Runtime& rt, const Value& code, const Value& x, std::string* error);
Value codict(Runtime& rt, const Value& code, std::string* error);

// CALC_FLD: the field whose formula is being calculated ("" none).
std::string& calcField(Runtime& rt);
// CF_NUME: "Constanta" ... by type letter ("" for another letter).
std::string typeName(const std::string& type);
// CF_FUNI_PICT: w - d - 1 nines, ".", d nines (no decimals for the limits
// of an "I" function); nullopt when the table lacks the field.
std::optional<std::string> fieldPicture(Runtime& rt, const std::string& alias,
                                        const std::string& field, const std::string& type);

namespace text {
inline constexpr char kOutOfRange[] = "argument in afara limitelor !";
inline constexpr char kBadCall[] = "apel eronat !";
inline constexpr char kBadFunction[] = "cod functie eronat !";
inline constexpr char kMissing[] = " - constanta/functie inexistenta !";
}  // namespace text

}  // namespace qv::reference
