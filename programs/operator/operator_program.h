// What the operator program registers: the functions of the subsystems it
// has, over the shell's (program_shell.h). Not registered: the packages'
// imports and exports, the command and script editors, the developer
// tools, the generic table browse and the online update.
//
// Layer: programs.
#pragma once

#include "platform/formula/runtime.h"
#include "programs/operator/operator_edition.h"

namespace qv::operator_edition {

// After openProgram; ed outlives rt.
void registerOperatorProgram(Runtime& rt, OperatorEdition& ed);

}  // namespace qv::operator_edition
