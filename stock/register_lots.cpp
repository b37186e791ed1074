// The stock lots' functions for formulas. See register_lots.h.
//
// Layer: stock.
#include "stock/register_lots.h"

#include "stock/lot_corrections.h"
#include "stock/lot_pickers.h"
#include "stock/lot_price.h"
#include "stock/lot_transfer_window.h"

namespace qv::stock {
namespace {

int intArg(const Value& v, int dflt) {
  return v.isNum() ? static_cast<int>(v.num()) : dflt;
}
std::string textArg(const Value& v) {
  return v.isText() ? v.str() : std::string();
}

// A picker's answer: the warehouse and the receipt by reference (slots 4
// and 5), true when a lot was picked.
Value handPick(Args& a, const std::optional<EquivalentPick>& pick) {
  if (!pick) return Value::logical(false);
  a.setRef(4, Value::chr(pick->gest));
  a.setRef(5, Value::chr(pick->nrtran));
  return Value::logical(true);
}

}  // namespace

void registerStockLotFunctions(Registry& reg) {
  // LOTM_PRET(warehouse + item, filter, flags, value).
  reg.add(
      "LOTM_PRET", +[](Runtime& rt, Args& a) { return lotPrice(rt, a[0], a[1], a[2].str(), a[3]); },
      0, 4);
  reg.add(
      "LOTM_TRANSF", +[](Runtime& rt, Args&) { return Value::logical(lotmTransf(rt)); }, 0, 0);
  reg.add(
      "LOTM_MODPVIN", +[](Runtime& rt, Args&) { return Value::logical(lotmModPvin(rt)); }, 0, 0);
  reg.add(
      "LOTM_CONT", +[](Runtime& rt, Args&) { return Value::logical(lotmCont(rt)); }, 0, 0);
  // HLP_LOTME(top, left, bottom, item, @warehouse, @receipt, return mode).
  reg.add(
      "HLP_LOTME",
      +[](Runtime& rt, Args& a) {
        return handPick(
            a, hlpLotme(rt, intArg(a[0], 3), intArg(a[1], 2), intArg(a[2], 20), textArg(a[3]),
                        textArg(a[4]), a[6].isLogical() && a[6].logical()));
      },
      0, 7);
  // HLP_LOTMF(top, left, bottom, item, @warehouse, @receipt, price kind).
  reg.add(
      "HLP_LOTMF",
      +[](Runtime& rt, Args& a) {
        return handPick(a, hlpLotmf(rt, intArg(a[0], 3), intArg(a[1], 2), intArg(a[2], 20),
                                    textArg(a[3]), textArg(a[6])));
      },
      0, 7);
  reg.add(
      "X_HLOTDISP",
      +[](Runtime& rt, Args&) {
        xHlotdisp(rt);
        return Value();
      },
      0, 0);
}

}  // namespace qv::stock
