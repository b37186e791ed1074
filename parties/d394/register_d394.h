// The declaration 394's functions offered to formulas and scripts by name:
// TIP_PART394 (the partner classification and, without arguments, the
// "TXP394" override), D394T_OPA D394T_OPL D394T_VDOCA D394T_HDOCA (the VAT
// correspondences), H_CMPCHEI, H_SPLITNRFAC, H_TRSFNRFAC.
//
// Layer: parties; called by registerPartiesFunctions.
#pragma once

#include "platform/formula/registry.h"

namespace qv::parties {

void registerD394Functions(Registry& reg);

}  // namespace qv::parties
