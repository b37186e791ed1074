// Registration of the menu, memo, sub-memo, viewer, text-file, calculator
// and calendar functions (H_GETSUBMEMO ... H_CALENDAR).
//
// Layer: ui. Called from registerUiFunctions().
#pragma once

#include "platform/formula/registry.h"
#include "platform/formula/runtime.h"

namespace qv::ui {
void registerToolFunctions(Registry& reg);
// The number of the last line H_GETLINE read from the run's input file (0
// before any).
int inputLinesRead(Runtime& rt);
}  // namespace qv::ui
