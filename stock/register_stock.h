// The receipts' functions as formulas and scripts call them: TRAN_VALID,
// the loaders TRAN_INCEPUT, TRAN_RIND, TRAN_SFIRSIT, XR_VARIABILE, the
// look-ups VF_TRAN and VF_TRAN5, TRAN_REST, TRAN_PROV, the buffer and
// number of a new receipt (TRAN_INIT) and the packaging texts XR_UMAMB,
// XR_CANTAMB.
//
// Layer: stock. Called once by each program that links the receipts, after
// the layers below.
#pragma once

namespace qv {
class Registry;
}

namespace qv::stock {

void registerStockFunctions(Registry& reg);

}  // namespace qv::stock
