// Rounding variants, division, proportional distribution and number texts.
//
// Layer: core. Every rounding here is the value layer's one decimal rounding
// (platform/value/numfmt.h, roundDecimal and its modes), which works on the
// decimal value the user wrote, not on its binary approximation: 2.34 (stored
// as 2.33999...) cuts to 2.34 and 0.1+0.2 (0.30000000000000004) rounds up to
// 0.30. Ordinary rounding (ROUND), STR and TRANSFORM are the value layer's.
// Each function keeps the name of the formula function it is (h_Div is H_DIV).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// Towards zero.
double h_DRound(double n, int dec);
// Away from zero.
double h_URound(double n, int dec);
// 1 for 0 < n < 1, -1 for -1 < n < 0, else n rounded to an integer.
double h_TRound(double n);
// n when n rounded to 4 decimals is positive, else 0.
double h_ORound(double n);
// H_DIV, its formula's name. a / b; with dec the divisor and the result are rounded to dec
// decimals; 0 when the (rounded) divisor is 0.
double h_Div(double a, double b, std::optional<int> dec = std::nullopt);

// Parts weight * factor, each rounded to dec; with a total, the rounding
// difference (total - sum of parts, rounded) goes to the first largest part
// by absolute value.
std::vector<double> h_RepartN(std::optional<double> total, const std::vector<double>& weights,
                              double factor, int dec);

// STR(n, width, dec) with blanks replaced by "0" (width 15, dec 0 by default).
std::string str0(double n, int width = 15, int dec = 0);
// A numeric picture with comma as decimal separator and dot as thousands
// separator: the picture's "." and "," are swapped, the number formatted, the
// result's swapped back.
std::string h_Transform(double n, std::string_view picture);
}  // namespace qv
