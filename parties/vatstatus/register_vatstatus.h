// The VAT status offered to formulas and scripts by name: GET_ANAFWS,
// GET_CIFANAFWS, GET_ANAFWSTEXT, GET_ANAFWSSTATUS (the tax authority's
// service), GET_RTVAI, LIST_RTVAI (the local VAT-on-receipt register),
// GET_TVAISOC (the company's own status by period).
//
// Layer: parties; called by registerPartiesFunctions.
#pragma once

#include "platform/formula/registry.h"

namespace qv::parties {

void registerVatStatusFunctions(Registry& reg);

}  // namespace qv::parties
