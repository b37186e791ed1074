// The maintenance utility's formula functions: MES_REC, EXECUTATI,
// MY_INKEY, CB_UTIL and the global check's functions.
//
// Layer: programs.
#pragma once

#include "platform/formula/runtime.h"
#include "ui/toolkit/toolkit.h"

namespace qv::utility {

void registerUtilityFunctions(Runtime& rt, ui::Toolkit& tk);

}  // namespace qv::utility
