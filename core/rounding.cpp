// Rounding variants, distribution and number texts (see rounding.h).
#include "core/rounding.h"

#include <cmath>

#include "platform/value/numfmt.h"

namespace qv {
double h_DRound(double n, int dec) {
  return roundDecimal(n, dec, RoundMode::TowardZero);
}

double h_URound(double n, int dec) {
  return roundDecimal(n, dec, RoundMode::AwayFromZero);
}

// A nonzero fraction is never lost to zero: 0.2 gives 1, though ordinary rounding would give 0.
// Zero and values from 1 up in size round as usual, so 2.5 gives 3.
double h_TRound(double n) {
  if (n > 0 && n < 1) return 1;
  if (n < 0 && n > -1) return -1;
  return roundDecimal(n, 0);
}

// Rounding only decides; n comes back unrounded. 0.00005 rounds to 0.0001 and is returned as
// 0.00005.
double h_ORound(double n) {
  return roundDecimal(n, 4) > 0 ? n : 0;
}

double h_Div(double a, double b, std::optional<int> dec) {
  if (dec) {
    // The divisor is rounded before the zero test, so 10 / 0.004 with dec 2 gives 0.
    b = roundDecimal(b, *dec);
    if (b == 0) return 0;
    return roundDecimal(a / b, *dec);
  }
  if (b == 0) return 0;
  return a / b;
}

std::vector<double> h_RepartN(std::optional<double> total, const std::vector<double>& weights,
                              double factor, int dec) {
  std::vector<double> parts;
  parts.reserve(weights.size());
  std::size_t largest = 0;
  // Starting below zero lets even a first part of 0 be chosen.
  double largestAbs = -1;
  double sum = 0;
  for (double w : weights) {
    double p = roundDecimal(w * factor, dec);
    if (std::fabs(p) > largestAbs) {
      largest = parts.size();
      largestAbs = std::fabs(p);
    }
    parts.push_back(p);
    sum += p;
  }
  if (total && !parts.empty()) {
    // For 100 in three parts of 33.33 the difference is 0.01, and the first part becomes 33.34.
    double diff = roundDecimal(*total - sum, dec);
    parts[largest] = roundDecimal(parts[largest] + diff, dec);
  }
  return parts;
}

std::string str0(double n, int width, int dec) {
  std::string s = formatNumber(n, width, dec);
  for (char& c : s)
    if (c == ' ') c = '0';
  return s;
}

std::string h_Transform(double n, std::string_view picture) {
  // One pass with else-if keeps a swapped character from being swapped back.
  auto swap = [](std::string s) {
    for (char& c : s) {
      if (c == '.')
        c = ',';
      else if (c == ',')
        c = '.';
    }
    return s;
  };
  return swap(transform(Value::num(n), swap(std::string(picture))));
}

}  // namespace qv
