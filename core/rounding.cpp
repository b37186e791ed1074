// Rounding variants, distribution and number texts (see rounding.h).
#include "core/rounding.h"

#include "platform/value/numfmt.h"

#include <cmath>
#include <limits>

namespace qv {
namespace {

// 10^k for k >= 0, exact for the decimals in use.
double pow10(int k) {
  double p = 1;
  for (int i = 0; i < k; ++i) p *= 10;
  return p;
}

// n scaled to dec decimals (dec may be negative).
double scale(double n, int dec) {
  return dec >= 0 ? n * pow10(dec) : n / pow10(-dec);
}
double unscale(double x, int dec) {
  return dec >= 0 ? x / pow10(dec) : x * pow10(-dec);
}

// How far a scaled value may lie from a decimal boundary and still be taken
// as lying on it: a relative 1e-9, but never a visible part of the last
// decimal (1e-4 of it) for large values, and never less than a few units of
// the double's precision.
double tolerance(double x) {
  double a = std::fabs(x);
  double t = std::fmin(1e-9 * std::fmax(1.0, a), 1e-4);
  return std::fmax(t, 4 * std::numeric_limits<double>::epsilon() * a);
}

// Snaps a scaled value that lies within the tolerance of an integer onto it,
// undoing the binary approximation of a decimal.
double snap(double x) {
  double r = std::nearbyint(x);
  if (std::fabs(x - r) <= tolerance(x)) return r;
  return x;
}

double clean(double v) {
  return v == 0 ? 0.0 : v;
}  // no "-0"

}  // namespace

double h_DRound(double n, int dec) {
  if (!std::isfinite(n)) return n;
  return clean(unscale(std::trunc(snap(scale(n, dec))), dec));
}

double h_URound(double n, int dec) {
  if (!std::isfinite(n)) return n;
  double x = snap(scale(n, dec));
  return clean(unscale(std::copysign(std::ceil(std::fabs(x)), x), dec));
}

double h_TRound(double n) {
  if (n > 0 && n < 1) return 1;
  if (n < 0 && n > -1) return -1;
  return roundDecimal(n, 0);
}

double h_ORound(double n) {
  return roundDecimal(n, 4) > 0 ? n : 0;
}

double h_Div(double a, double b, std::optional<int> dec) {
  if (dec) {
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
