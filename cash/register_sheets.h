// The sheet closing, the generated rows and the lists of the cash and bank
// register as formulas and scripts call them.
//
// Layer: cash. Called by the register's registration (registerCashFunctions)
// or, before it, by each program that links the register.
#pragma once

namespace qv {
class Registry;
}

namespace qv::cash {

void registerSheetFunctions(Registry& reg);

}  // namespace qv::cash
