// The recorder by name: H_DEMOSCREEN (the start-up's "O", the shutdown's
// "C", the loop without a mode), X_DEMOOPEN, X_DEMOCLOSE and SAVE_DEMOSCR,
// over one recorder of the run.
//
// Layer: programs.
#pragma once

#include "platform/formula/runtime.h"
#include "ui/toolkit/toolkit.h"

namespace qv::windows {

void registerRecorderFunctions(Runtime& rt, ui::Toolkit& tk);

}  // namespace qv::windows
