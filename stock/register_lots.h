// The stock lots' functions as formulas and scripts call them: the
// lot value LOTM_PRET, the transfer LOTM_TRANSF, the stock browse OP_LOTM with its pickers and bulk
// corrections as they are built.
//
// Layer: stock.
#pragma once

#include "platform/formula/registry.h"

namespace qv::stock {

void registerStockLotFunctions(Registry& reg);

}  // namespace qv::stock
