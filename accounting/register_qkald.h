// The accounting product's access as formulas call it: the chart routines,
// the account key look-up, the account pick list and view (HLP_CONT,
// OP_CONT), CONTOP and its periods, the eighteen account functions, the
// entry sums and the error store; with them the account functions `cnts`
// (register_stock_accounts.h).
//
// Layer: accounting (bindings).
#pragma once

#include <string>
#include <vector>

#include "platform/formula/registry.h"

namespace qv::accounting {

void registerQkaldFunctions(Registry& reg);
// The names registered, for the tests and the formula help.
const std::vector<std::string>& qkaldFunctionNames();

}  // namespace qv::accounting
