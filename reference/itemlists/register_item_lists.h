// The supplier and customer item lists offered to formulas and scripts by
// name: OP_FURN ... FURN_PRINT and OP_CLIE ... CLIE_PRINT, with VF_FURN and
// VF_CLIE over the key firm + group + item (the name output is empty).
//
// Layer: reference; called by registerReferenceFunctions.
#pragma once

#include "platform/formula/registry.h"

namespace qv::reference {

void registerItemListFunctions(Registry& reg);

}  // namespace qv::reference
