// The stock lots' functions for formulas. See register_lots.h.
//
// Layer: stock.
#include "stock/register_lots.h"

#include "stock/lot_transfer_window.h"

namespace qv::stock {

void registerStockLotFunctions(Registry& reg) {
  reg.add(
      "LOTM_TRANSF", +[](Runtime& rt, Args&) { return Value::logical(lotmTransf(rt)); }, 0, 0);
}

}  // namespace qv::stock
