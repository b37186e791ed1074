// Numbers as decimal values: ROUND, STR, STRZERO, VAL and TRANSFORM pictures.
//
// Layer: platform/value. This is the one rounding of the system: the
// formulas' ROUND, the table engine's numeric fields and index keys, the
// report engine, the printed and exported columns and every business rule
// round here, so a stored amount, its key, its printed text and ROUND(x,2)
// never disagree by a cent.
//
// Guarantees
//   1. Rounding works on the decimal value a number stands for (its 15
//      significant digits), not on its binary approximation: 1.005 is
//      1.005, so roundDecimal(1.005, 2) = 1.01, roundDecimal(3.335, 2) = 3.34.
//   2. Ties go away from zero: roundDecimal(-2.5, 0) = -3.
//   3. A number that already has at most dec decimals comes back unchanged.
//   4. Texts show at most 16 significant digits; further digits print as
//      zeros, never the binary expansion, and a number wider than its field
//      prints as asterisks.
// Amounts carry 2 decimals, quantities 3, masses and rates 6.
#pragma once

#include <string>
#include <string_view>

#include "platform/value/value.h"

namespace qv {

// Decimals of the system's kinds of numbers.
constexpr int kAmountDecimals = 2;
constexpr int kQuantityDecimals = 3;
constexpr int kMassDecimals = 6;
constexpr int kRateDecimals = 6;

// How a rounding treats the digits past the kept ones.
enum class RoundMode {
  HalfAway,      // ROUND: the nearest, ties away from zero
  TowardZero,    // the kept digits only (cut)
  AwayFromZero,  // up to the next unit whenever anything is cut
};

// ROUND(v, dec); a negative dec rounds to tens, hundreds...
double roundDecimal(double v, int dec, RoundMode mode = RoundMode::HalfAway);
// An amount rounded to its 2 decimals (ROUND(v, 2)).
inline double roundAmount(double v) {
  return roundDecimal(v, kAmountDecimals);
}
// A quantity rounded to its 3 decimals (ROUND(v, 3)).
inline double roundQuantity(double v) {
  return roundDecimal(v, kQuantityDecimals);
}

// |v| rounded to dec decimals as plain digits with exactly dec decimals
// ("1234.50"); digits past the 16th significant one are zeros.
std::string decimalText(double v, int dec);

// STR(v, width, dec): right-aligned, rounded; asterisks when it does not fit.
std::string formatNumber(double v, int width, int dec);
// The width STR() gives a number whose width is not fixed: 10 integer
// positions, 20 when its integer part with the sign needs more (asterisks
// past 20), plus the decimals and their point.
int defaultWidth(double v, int dec);
// STR(v) with the value's own width and decimals; a value read by VAL
// whose digits need more than the text it was read from shows them whole.
std::string strDefault(const Value& v);
// STRZERO(v, width, dec): like STR with leading zeros ("-005" for -5, 4);
// width 0 takes the value's own width, as STR(v) does.
std::string strZero(double v, int width, int dec);
std::string strZero(const Value& v);

// VAL(text): leading blanks and line ends, a sign, digits, a point, digits;
// it stops at the first other character (a sign followed by a blank reads
// 0). The number keeps the layout of the text it read: its width is the
// text's length (an empty text gives the usual width), its decimals are
// the characters after the first point ("15.001 " has 4).
Value valText(std::string_view s);

// TRANSFORM(v, picture): "@" functions (B C D E R X Z ( ) ! S<n>) then, after
// a blank, a template (9 # * $ . , for numbers; X 9 # A N ! L Y for texts,
// other characters literal, inserted only with @R). Numbers: the minus sign
// stands just left of the first digit (on a comma of the template if that
// is where the digits begin); @( puts parentheses at the edges of the field,
// @) next to the digits; @C adds " CR" to a positive number, @X shows a
// negative one without its sign and with " DB"; @E swaps point and comma;
// @D lays the number out by the run's date format as a template. Dates: the
// run's date format; @E day/month/year with the run's century. Texts under
// @D or @E take the date format's separators in their places (@E swapping
// the first two fields). Logicals: the template's first character, or with
// @R its first Y, L or # place. @Z blanks a zero and any value that is not a
// number.
std::string transform(const Value& v, std::string_view picture);

}  // namespace qv
