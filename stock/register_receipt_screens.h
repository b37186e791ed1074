// The receipts' screens as formulas and the menu call them: the entity tran
// with OP_TRAN, TRAN_ALL and its record operations.
//
// Layer: stock. Called by registerStockFunctions before the receipts' own
// functions, which take the place of the template's TRAN_INIT and VF_TRAN.
#pragma once

namespace qv {
class Registry;
}

namespace qv::stock {

void registerReceiptScreenFunctions(Registry& reg);

}  // namespace qv::stock
