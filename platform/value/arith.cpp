// Value arithmetic (see arith.h).
#include "platform/value/arith.h"

#include <algorithm>
#include <cmath>

#include "platform/value/settings.h"

namespace qv {

namespace {

// Evaluates the formula language's operators on two values. Each operator picks its case by the
// operands' types, computes the result with its display decimals, and only then assigns out, so
// out may be one of the operands. When the status is not Ok, out is left untouched and must not be
// taken for a result. Dates move through dateAddDays, where leaving the calendar gives an empty
// date and not an error status.
int decOf(const Value& v) {
  return effectiveDecimals(v);
}

constexpr std::int32_t kFirstDay = 1721426;  // 01.01.0001
constexpr std::int32_t kLastDay = 5373484;   // 31.12.9999

}  // namespace

Date dateAddDays(Date d, double days) {
  if (d.empty()) return Date{};
  // The fraction is dropped toward zero: 1.9 moves one day on, -1.9 one day back. NaN fails both
  // comparisons of the negated test below and so gives the empty date.
  double n = std::trunc(days);
  // Compared as doubles first: a count beyond any day number never reaches
  // the integer conversion.
  if (!(n > -double(kLastDay) && n < double(kLastDay))) return Date{};
  std::int64_t r = std::int64_t{d.day} + static_cast<std::int64_t>(n);
  if (r < kFirstDay || r > kLastDay) return Date{};
  return Date{static_cast<std::int32_t>(r)};
}

int quotientDecimals(double r, const Value& a, const Value& b) {
  // Infinity equals its own floor, so without isfinite it would count as whole.
  bool whole = std::isfinite(r) && r == std::floor(r);
  if (whole && effectiveDecimals(a) == 0 && effectiveDecimals(b) == 0) return 0;
  return runSettings().decimals;
}

int computedDecimals(double d) {
  return std::isfinite(d) && d == std::floor(d) ? 0 : runSettings().decimals;
}

ArithStatus addValues(const Value& a, const Value& b, Value& out) {
  if (a.isNum() && b.isNum()) {
    // Unknown decimals are negative, so the larger count prefers a known one: 1.5 + 2.25 carries
    // 2. Two unknown counts pass a negative one on, to be settled later from the result's own
    // value.
    out = Value::num(a.num() + b.num(), 0, std::max(a.decimals(), b.decimals()));
    return ArithStatus::Ok;
  }
  if (a.isText() && b.isText()) {
    std::string s;
    s.reserve(a.str().size() + b.str().size());
    s.append(a.str()).append(b.str());
    // One Memo operand is enough to make the result a Memo.
    out = a.isMemo() || b.isMemo() ? Value::memo(std::move(s)) : Value::chr(std::move(s));
    return ArithStatus::Ok;
  }
  if (a.isDate() && b.isNum()) {
    out = Value::date(dateAddDays(a.date(), b.num()));
    return ArithStatus::Ok;
  }
  if (a.isNum() && b.isDate()) {
    out = Value::date(dateAddDays(b.date(), a.num()));
    return ArithStatus::Ok;
  }
  return ArithStatus::TypeMismatch;
}

ArithStatus subValues(const Value& a, const Value& b, Value& out) {
  if (a.isNum() && b.isNum()) {
    out = Value::num(a.num() - b.num(), 0, std::max(a.decimals(), b.decimals()));
    return ArithStatus::Ok;
  }
  if (a.isText() && b.isText()) {
    const std::string& l = a.str();
    // Counts the left text without its trailing blanks. "AB  " - "C" has n = 2 and gives "ABC  ":
    // the two blanks move to the end and the total length stays the sum of both.
    std::size_t n = l.size();
    while (n > 0 && l[n - 1] == ' ') --n;
    std::string s;
    s.reserve(l.size() + b.str().size());
    s.append(l, 0, n).append(b.str()).append(l.size() - n, ' ');
    out = a.isMemo() || b.isMemo() ? Value::memo(std::move(s)) : Value::chr(std::move(s));
    return ArithStatus::Ok;
  }
  if (a.isDate() && b.isNum()) {
    out = Value::date(dateAddDays(a.date(), -b.num()));
    return ArithStatus::Ok;
  }
  if (a.isDate() && b.isDate()) {
    out = Value::num(static_cast<double>(a.date().day) - static_cast<double>(b.date().day), 0, 0);
    return ArithStatus::Ok;
  }
  return ArithStatus::TypeMismatch;
}

ArithStatus mulValues(const Value& a, const Value& b, Value& out) {
  if (!a.isNum() || !b.isNum()) return ArithStatus::TypeMismatch;
  // The counts are added, so unknown ones must be resolved first; a negative marker would spoil
  // the sum. 1.25 * 0.5 carries 2 + 1 = 3 decimals, and the sum is capped at 99.
  out = Value::num(a.num() * b.num(), 0, std::min(decOf(a) + decOf(b), 99));
  return ArithStatus::Ok;
}

ArithStatus divValues(const Value& a, const Value& b, Value& out) {
  if (!a.isNum() || !b.isNum()) return ArithStatus::TypeMismatch;
  // Negative zero compares equal to 0.0 and is refused too.
  if (b.num() == 0.0) return ArithStatus::ZeroDiv;
  double r = a.num() / b.num();
  out = Value::num(r, 0, quotientDecimals(r, a, b));
  return ArithStatus::Ok;
}

ArithStatus modValues(const Value& a, const Value& b, Value& out) {
  if (!a.isNum() || !b.isNum()) return ArithStatus::TypeMismatch;
  if (b.num() == 0.0) return ArithStatus::ZeroDiv;
  // -7 % 3 gives -1. -6 % 3 gives -0.0 from fmod, which is replaced by plain zero when the result
  // is stored.
  double r = std::fmod(a.num(), b.num());
  // "%" keeps the dividend's sign; MOD() (the library) takes the divisor's.
  out = Value::num(r == 0.0 ? 0.0 : r, 0, quotientDecimals(r, a, b));
  return ArithStatus::Ok;
}

ArithStatus powValues(const Value& a, const Value& b, Value& out) {
  if (!a.isNum() || !b.isNum()) return ArithStatus::TypeMismatch;
  // An overflow or a negative base with a fractional exponent is no failure here: the infinity or
  // NaN is returned with Ok and the run's decimals.
  double r = std::pow(a.num(), b.num());
  out = Value::num(r, 0, computedDecimals(r));
  return ArithStatus::Ok;
}

}  // namespace qv
