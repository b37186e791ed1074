// The code dictionary offered to formulas and scripts by name: VF_DICT, the
// entity's operations with OP_DICT's own arguments ("H" and a pick-list
// record; "A" with "o" copies), HELP_DICT, HLP_DICTR, DICT_ADDR, VALRUBR,
// VALLAT, DICT_NDEN, DICT_LDEN, DICT_INITR, DICT_INITT, DICT_PRINT.
//
// Layer: reference; called by registerReferenceFunctions.
#pragma once

#include "platform/formula/registry.h"

namespace qv::reference {

void registerDictionaryFunctions(Registry& reg);

}  // namespace qv::reference
