// The screens' tools that work on forms, record windows and user-command
// pop-ups, as formulas and scripts call them: X_READIEF10 BLD_OPBLOCK
// X_GPATHHELP X_REVALID X_REFRESH X_RUNMEMOINGET X_READVWK LIST_ANEXE.
//
// Layer: scripts. Called by registerScriptToolFunctions(). The pop-up
// entries and blocks that run user commands are for scripts only, like
// F10_EXEC itself.
//
// A field argument is the GET object a form was built with: it is found in
// the form being read (the active window, else the current one) by
// identity, so the tool acts on the live field. Labels are the {row,
// column, value or block, picture} lists of the same form.
#pragma once

#include <functional>
#include <string>

#include "platform/formula/runtime.h"

namespace qv::scripts {

void registerUiToolFunctions(Runtime& rt);

// A C++ action seen from formulas as a code block (its arguments ignored).
Value nativeBlock(std::function<Value(Runtime&)> fn, std::string text);

}  // namespace qv::scripts
