// Registration of the menu, memo, sub-memo, viewer, text-file, calculator
// and calendar functions (H_GETSUBMEMO ... H_CALENDAR).
//
// Layer: ui. Called from registerUiFunctions().
#pragma once

#include "platform/formula/registry.h"

namespace qv::ui {
void registerToolFunctions(Registry& reg);
}
