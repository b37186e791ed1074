// Built-in functions about values and the run: types, frames, BREAK.
//
// Layer: platform/formula.
//   TYPE VALTYPE EMPTY IIF PCOUNT PROCNAME PROCLINE BREAK
#include "platform/formula/runtime_internal.h"

namespace qv {

namespace {

// TYPE of anything but a text is an argument error.
Value type_(Runtime& rt, Args& a) {
  if (!a[0].isText()) return rt.raise(ErrorKind::Argument, 1121, "Argument error", "TYPE", {a[0]});
  return Value::chr(rt.typeOf(a[0].str()));
}
std::string valtype_(const Value& v) {
  return std::string(1, v.typeLetter());
}
bool empty_(const Value& v) {
  return v.empty();
}

// IIF when called by name (callFunction, EVAL of a name): both branches are
// already evaluated. In a formula, IIF compiles to a node that evaluates one.
Value iif_(Runtime& rt, Args& a) {
  if (!a[0].isLogical())
    return rt.raise(ErrorKind::Argument, 1066, "Argument error", "IIF", {a[0]});
  return a[0].logical() ? a[1] : a[2];
}

double pcount_(Runtime& rt) {
  return rt.pcount();
}
std::string procname_(Runtime& rt, long level) {
  return rt.procName(static_cast<int>(level));
}
double procline_(Runtime& rt, long level) {
  return rt.procLine(static_cast<int>(level));
}

Value break_(Runtime&, Args& a) {
  throw BreakSignal(a[0]);
}

}  // namespace

void registerRuntimeFunctions(Registry& reg) {
  reg.add("TYPE", &type_);
  reg.add("VALTYPE", &valtype_);
  reg.add("EMPTY", &empty_);
  reg.add("IIF", &iif_, 3, 3);
  reg.add("IF", &iif_, 3, 3);
  reg.add("PCOUNT", &pcount_);
  reg.add("PROCNAME", &procname_);
  reg.add("PROCLINE", &procline_);
  reg.add("BREAK", &break_, 0, 1);
}

}  // namespace qv
