// The formula functions of the menus (see register_menus.h).
#include "programs/operations/register_menus.h"

#include "platform/formula/registry.h"
#include "platform/formula/runtime.h"
#include "programs/operations/definable_menus.h"
#include "programs/startup/definable_files.h"

namespace qv::operations {

void registerMenuFunctions(Registry& reg) {
  // PULLDWNFISGEN(aItems, cCodes): the items with the definable files added.
  reg.addCallable("PULLDWNFISGEN", [](Runtime& rt, Args& a) {
    Value items = a[0];
    pullDwnFisGen(rt, items, codesOf(a[1]));
    return items;
  });
  // CALC_WIDTH(aCodes, nMin)
  reg.addCallable("CALC_WIDTH", [](Runtime& rt, Args& a) {
    return Value::num(
        calcWidth(rt, codesOf(a[0]), a[1].isNum() ? static_cast<int>(a[1].num()) : 0));
  });
  // GET_LOTFV(): 1 when the stock cards are keyed by "CHEIE", else 0.
  reg.addCallable("GET_LOTFV", [](Runtime& rt, Args&) { return Value::num(getLotfv(rt)); });
  // XLINE(n)
  reg.addCallable("XLINE", [](Runtime&, Args& a) {
    return Value::chr(xLine(a[0].isNum() ? static_cast<int>(a[0].num()) : 0));
  });
}

}  // namespace qv::operations
