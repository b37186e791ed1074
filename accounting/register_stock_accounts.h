// The account functions `cnts` offered to formulas and scripts by name: the
// template's operations (OP_CNTS, CNTS_ALL ...), CNTS_GETCONT, VF_CNTS,
// HLP_CNTS and CNTS_PRINT.
//
// Layer: accounting (bindings).
#pragma once

#include "platform/formula/registry.h"

namespace qv::accounting {

void registerStockAccountFunctions(Registry& reg);

}  // namespace qv::accounting
