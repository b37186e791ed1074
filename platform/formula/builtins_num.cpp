// Built-in numeric and conversion functions of the formula language.
//
// Layer: platform/formula. ROUND is the value layer's decimal rounding, half
// away from zero (numfmt.h); results carry the width and decimals STR()
// shows them with: MOD, SQRT, EXP and LOG the run's decimals setting, INT
// the integer positions of its argument, VAL the layout of its text.
//   ABS INT ROUND MOD MAX MIN SQRT EXP LOG STR STRZERO VAL TRANSFORM DESCEND
#include <cmath>

#include "platform/formula/runtime_internal.h"
#include "platform/value/arith.h"
#include "platform/value/datefmt.h"
#include "platform/value/numfmt.h"

namespace qv {

namespace {

Value argError(Runtime& rt, const char* fn, int code, const Args& a) {
  return rt.raise(ErrorKind::Argument, code, "Argument error", fn,
                  std::vector<Value>(a.begin(), a.end()));
}

Value abs_(Runtime& rt, Args& a) {
  if (!a[0].isNum()) return argError(rt, "ABS", 1089, a);
  // A negative number changes: the result is a computed one, of no fixed width.
  if (a[0].num() < 0) return Value::num(-a[0].num(), 0, a[0].decimals());
  return a[0];
}

Value int_(Runtime& rt, Args& a) {
  const Value& v = a[0];
  if (!v.isNum()) return argError(rt, "INT", 1090, a);
  double t = std::trunc(v.num());
  int width = v.width() - (v.decimals() > 0 ? v.decimals() + 1 : 0);
  return Value::num(t == 0.0 ? 0.0 : t, width > 0 ? width : 0, 0);
}

Value round_(Runtime& rt, Args& a) {
  if (!a[0].isNum() || !a[1].isNum()) return argError(rt, "ROUND", 1094, a);
  int dec = static_cast<int>(a[1].num());
  return Value::num(roundDecimal(a[0].num(), dec), 0, dec < 0 ? 0 : dec);
}

Value mod_(Runtime& rt, Args& a) {
  if (!a[0].isNum() || !a[1].isNum()) return argError(rt, "MOD", 1085, a);
  double x = a[0].num(), y = a[1].num();
  if (y == 0.0) {
    Error e;
    e.kind = ErrorKind::ZeroDiv;
    e.subcode = 1341;
    e.description = "Zero divisor";
    e.operation = "MOD";
    e.args = {a[0], a[1]};
    e.canDefault = e.canSubstitute = true;
    e.defaultValue = Value::num(0, 0, 0);
    return rt.raise(std::move(e));
  }
  double r = std::fmod(x, y);
  if (r != 0.0 && ((r < 0) != (y < 0))) r += y;  // takes the divisor's sign
  return Value::num(r == 0.0 ? 0.0 : r, 0, rt.settings().decimals);
}

Value maxmin(Runtime& rt, Args& a, bool isMax) {
  const Value& x = a[0];
  const Value& y = a[1];
  if (x.isNum() && y.isNum()) return (isMax ? x.num() >= y.num() : x.num() <= y.num()) ? x : y;
  if (x.isDate() && y.isDate())
    return (isMax ? x.date() >= y.date() : x.date() <= y.date()) ? x : y;
  if (x.isLogical() && y.isLogical())
    return Value::logical(isMax ? (x.logical() || y.logical()) : (x.logical() && y.logical()));
  return argError(rt, isMax ? "MAX" : "MIN", isMax ? 1093 : 1092, a);
}
Value max_(Runtime& rt, Args& a) {
  return maxmin(rt, a, true);
}
Value min_(Runtime& rt, Args& a) {
  return maxmin(rt, a, false);
}

// SQRT, EXP, LOG: a number of the run's decimals, whole or not.
Value computed(Runtime& rt, double r) {
  return Value::num(r, 0, rt.settings().decimals);
}
// SQRT of a square is whole and shows no decimals; of a negative number 0.
Value sqrt_(Runtime& rt, Args& a) {
  if (!a[0].isNum()) return argError(rt, "SQRT", 1097, a);
  double x = a[0].num();
  double r = x <= 0 ? 0 : std::sqrt(x);
  return r == std::trunc(r) ? Value::num(r, 0, 0) : computed(rt, r);
}
Value exp_(Runtime& rt, Args& a) {
  if (!a[0].isNum()) return argError(rt, "EXP", 1096, a);
  return computed(rt, std::exp(a[0].num()));
}
Value log_(Runtime& rt, Args& a) {
  if (!a[0].isNum()) return argError(rt, "LOG", 1095, a);
  double x = a[0].num();
  return computed(rt, x <= 0 ? -HUGE_VAL : std::log(x));
}

// STR(n, width, dec): a width left NIL while decimals are written is an
// argument error; a width below 1 is the usual one for the decimals asked
// (none when not written): STR(-10.5, -5) is "       -11".
bool strArgs(const Args& a, int& w, int& d) {
  if (!a[0].isNum() || !(a[1].isNil() || a[1].isNum()) || !(a[2].isNil() || a[2].isNum()) ||
      (a.count() >= 3 && a[1].isNil()))
    return false;
  w = a[1].isNil() ? 0 : static_cast<int>(a[1].num());
  d = a[2].isNil() ? 0 : static_cast<int>(a[2].num());
  if (d < 0) d = 0;
  if (w <= 0 && !a[1].isNil()) w = defaultWidth(a[0].num(), d);
  return true;
}

Value str_(Runtime& rt, Args& a) {
  int w, d;
  if (!strArgs(a, w, d)) return argError(rt, "STR", 1099, a);
  if (w <= 0) return Value::chr(strDefault(a[0]));
  return Value::chr(formatNumber(a[0].num(), w, d));
}

Value strzero_(Runtime& rt, Args& a) {
  int w, d;
  if (!strArgs(a, w, d)) return argError(rt, "STRZERO", 1099, a);
  if (w <= 0) return Value::chr(strZero(a[0]));
  return Value::chr(strZero(a[0].num(), w, d));
}

Value val_(Runtime& rt, Args& a) {
  if (!a[0].isText()) return argError(rt, "VAL", 1098, a);
  return valText(a[0].str());
}

Value transform_(Runtime& rt, Args& a) {
  if (a[0].isNil() || a[0].isArray() || a[0].isHash() || a[0].isBlock() || a[0].isObject() ||
      !(a[1].isText() || a[1].isNil()))
    return argError(rt, "TRANSFORM", 1122, a);
  return Value::chr(transform(a[0], a[1].str()));
}

// DESCEND of a date: this number minus its day number, as the xBase family
// stores it in index keys.
constexpr double kDescendDateBase = 5231808;

// DESCEND: a value that sorts in the opposite order (index keys); a number
// comes back as a computed one, with the run's decimals.
Value descend_(Runtime& rt, Args& a) {
  const Value& v = a[0];
  switch (v.type()) {
    case Type::Character:
    case Type::Memo: {
      std::string s = v.str();
      for (char& c : s)
        c = static_cast<char>(static_cast<unsigned char>(256 - static_cast<unsigned char>(c)));
      return Value::chr(std::move(s));
    }
    case Type::Numeric:
      return Value::num(v.num() == 0.0 ? 0.0 : -v.num(), 0, rt.settings().decimals);
    case Type::Date:  // a positive number, so keys built from it still sort
      return Value::num(kDescendDateBase - static_cast<double>(v.date().day), 0, 0);
    case Type::Logical:
      return Value::logical(!v.logical());
    default:
      return Value();
  }
}

}  // namespace

void registerNumericFunctions(Registry& reg) {
  reg.add("ABS", &abs_, 1, 1);
  reg.add("INT", &int_, 1, 1);
  reg.add("ROUND", &round_, 2, 2);
  reg.add("MOD", &mod_, 2, 2);
  reg.add("MAX", &max_, 2, 2);
  reg.add("MIN", &min_, 2, 2);
  reg.add("SQRT", &sqrt_, 1, 1);
  reg.add("EXP", &exp_, 1, 1);
  reg.add("LOG", &log_, 1, 1);
  reg.add("STR", &str_, 1, 3);
  reg.add("STRZERO", &strzero_, 1, 3);
  reg.add("VAL", &val_, 1, 1);
  reg.add("TRANSFORM", &transform_, 2, 2);
  reg.add("DESCEND", &descend_, 1, 1);
}

}  // namespace qv
