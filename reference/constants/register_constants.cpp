// Formula bindings of the named constants and interval functions.
//
// Layer: reference. See register_constants.h.
#include "reference/constants/register_constants.h"

#include "core/exit_hook.h"
#include "core/interaction.h"
#include "entity/record/buffer.h"
#include "entity/screen_parts.h"
#include "platform/value/numfmt.h"
#include "reference/constants/constants.h"
#include "reference/constants/constants_entities.h"

namespace qv::reference {
namespace {

// The error of COFCT / CODICT: into the message argument when there is one,
// otherwise shown (waiting for a key).
void deliver(Runtime& rt, Args& a, int msgArg, const std::string& error) {
  if (a.isRef(msgArg)) {
    a.setRef(msgArg, Value::chr(error));
    return;
  }
  if (error.empty()) return;
  if (ui::Toolkit* tk = entity::toolkitOf(rt))
    tk->mesErr(error, 0);
  else
    showCoreMessage(rt, error);
}

// COFCT(code, x, nDec, @msg)
Value cofctFn(Runtime& rt, Args& a) {
  std::string error;
  Value v = cofct(rt, a[0], a[1], &error);
  deliver(rt, a, 3, error);
  if (a[2].isNum() && v.isNum()) {
    int dec = static_cast<int>(a[2].num());
    v = Value::num(roundDecimal(v.num(), dec), 15, dec);
  }
  return v;
}

// CODICT(code, @msg)
Value codictFn(Runtime& rt, Args& a) {
  std::string error;
  Value v = codict(rt, a[0], &error);
  deliver(rt, a, 1, error);
  return v;
}

// FUNI_DIRCALC(code, type, x, @value, @error)
Value dirFn(Runtime& rt, Args& a) {
  double v = 0;
  std::string error;
  bool ok = funiDirCalc(rt, a[0], a[1].str(), a[2], &v, &error);
  a.setRef(3, Value::num(v));
  a.setRef(4, Value::chr(error));
  return Value::logical(ok);
}

// FUNI_INVCALC(code, net, @gross, @tax, @error)
Value invFn(Runtime& rt, Args& a) {
  double gross = 0, tax = 0;
  std::string error;
  bool ok = funiInvCalc(rt, a[0], a[1], &gross, &tax, &error);
  a.setRef(2, Value::num(gross, 15, 2));
  a.setRef(3, Value::num(tax, 15, 2));
  a.setRef(4, Value::chr(error));
  return Value::logical(ok);
}

// CF_FUNI_PICT(area, field, type): a field the structure lacks ends the run.
Value pictFn(Runtime& rt, Args& a) {
  if (a.count() == 0) return Value::chr("");  // nothing cached to forget
  std::string alias = a[0].isText() ? a[0].str() : "funi";
  std::optional<std::string> p = fieldPicture(rt, alias, a[1].str(), a[2].str());
  if (!p)
    fatalExit(1, "structura in " + entity::titleOf(rt, alias, alias) + ", cimpul " + a[1].str() +
                     " lipseste !");
  return Value::chr(*p);
}

}  // namespace

void registerConstantFunctions(Registry& reg) {
  reg.add("COFCT", &cofctFn, 1, 4);
  reg.add("CODICT", &codictFn, 1, 2);
  reg.add("FUNI_DIRCALC", &dirFn, 3, 5);
  reg.add("FUNI_INVCALC", &invFn, 2, 5);
  reg.addCallable("CALC_FLD", [](Runtime& rt, Args& a) {
    if (a[0].isText()) calcField(rt) = a[0].str();
    return Value::chr(calcField(rt));
  });
  reg.addCallable("CF_NUME", [](Runtime&, Args& a) { return Value::chr(typeName(a[0].str())); });
  reg.add("CF_FUNI_PICT", &pictFn, 0, 3);
  registerConstantEntities(reg);
}

}  // namespace qv::reference
