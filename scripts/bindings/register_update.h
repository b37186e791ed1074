// The online update's functions as scripts call them: X_UPDATE, X_UUP,
// UP_DOWNL_UPACK, X_UNPACK (scripts only: they fetch, start programs and
// convert the database).
//
// Layer: scripts; called by registerScriptFunctions.
#pragma once

#include "platform/formula/runtime.h"

namespace qv::scripts {

void registerUpdateFunctions(Runtime& rt);

}  // namespace qv::scripts
