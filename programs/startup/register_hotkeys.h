// The hot keys' windows as formulas and scripts call them: the information
// window X_GETINFO and the database notes XNOTITE.
//
// Layer: programs. Called by the run's start-up over its hot-key host.
#pragma once

#include "programs/startup/hot_keys.h"

namespace qv::operations {

// Registers X_GETINFO and XNOTITE over the host; host must outlive the run.
void registerHotKeyFunctions(HotKeyHost& host);

}  // namespace qv::operations
