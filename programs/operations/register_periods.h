// The period dialogs as formulas and scripts call them: GETANLUNA, GETDATA
// and HLP_L_ (see period_dialogs.h).
//
// Layer: programs. Called by the run's start-up.
#pragma once

#include "platform/formula/runtime.h"
#include "ui/toolkit/toolkit.h"

namespace qv::operations {

// Registers GETANLUNA, GETDATA and HLP_L_.
void registerPeriodFunctions(Runtime& rt, ui::Toolkit& tk);

}  // namespace qv::operations
