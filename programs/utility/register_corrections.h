// The corrections and recodings of the maintenance utility offered to the
// menus and formulas by name: COR_IES, COR_CODECH, TRA_NOMM, TRA_NRTRAN,
// the user-command corrections COR_DIFSTOC ("UC_STOC"), DELREC ("UO_REC")
// and TRA_FIRM ("UO_FIR"), and COR_DIFINC, COR_DIFPLA and TRA_GRM, which
// do nothing and answer true.
//
// Layer: maintenance utility (bindings).
#pragma once

#include "platform/formula/registry.h"

namespace qv::utility {

void registerCorrectionFunctions(Registry& reg);

}  // namespace qv::utility
