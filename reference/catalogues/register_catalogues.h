// Units, item groups, the customs tariff and the excise positions offered
// to formulas and scripts by name: each entity's operations (OP_UM ...
// UM_PRINT, and likewise GRM, VAMA, ACC), VF_VAMA with the counter only,
// VAMA_VNIVEL and VAMA_FNIVEL.
//
// Layer: reference; called by registerReferenceFunctions.
#pragma once

#include "platform/formula/registry.h"

namespace qv::reference {

void registerCatalogueFunctions(Registry& reg);

}  // namespace qv::reference
