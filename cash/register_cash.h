// The cash and bank register's functions as formulas and scripts call them.
//
// Layer: cash. Called once by each program that links the register, after
// the layers below (the invoices and the receipts included).
#pragma once

namespace qv {
class Registry;
}

namespace qv::cash {

void registerCashFunctions(Registry& reg);

}  // namespace qv::cash
