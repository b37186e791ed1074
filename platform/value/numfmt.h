// Numbers as decimal values: ROUND, STR, STRZERO, VAL and TRANSFORM pictures.
//
// Layer: platform/value. Rounding works on the decimal value a number
// stands for (15 significant digits), not on its binary approximation, and
// ties go away from zero: roundDecimal(1.5*0.19, 2) = 0.29,
// roundDecimal(3.335, 2) = 3.34, roundDecimal(-2.5, 0) = -3. Amounts carry 2
// decimals, quantities 3, masses and rates 6.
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

// ROUND(v, dec); a negative dec rounds to tens, hundreds...
double roundDecimal(double v, int dec);

// STR(v, width, dec): right-aligned, rounded; asterisks when it does not fit.
std::string formatNumber(double v, int width, int dec);
// STR(v) with the value's own width and decimals (10 integer positions plus
// the decimals when the width is not fixed).
std::string strDefault(const Value& v);
// STRZERO(v, width, dec): like STR with leading zeros ("-005" for -5, 4).
std::string strZero(double v, int width, int dec);

// VAL(text): leading blanks, a sign, digits, a point, digits; stops at the
// first other character. Decimals as written.
Value valText(std::string_view s);

// TRANSFORM(v, picture): "@" functions (B C D E R X Z ( ! S<n>) then, after
// a blank, a template (9 # * $ . , for numbers; X 9 # A N ! L Y for texts,
// other characters literal, inserted only with @R).
std::string transform(const Value& v, std::string_view picture);

}  // namespace qv
