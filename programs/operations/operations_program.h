// What the operations program registers over the shell's functions
// (program_shell.h): every subsystem, the edition's hooks, the menus' and
// the batch's functions. The maintenance utility registers the same and its
// own on top.
//
// Layer: programs.
#pragma once

#include "platform/formula/runtime.h"
#include "programs/startup/edition.h"

namespace qv::operations {

// After openProgram; ed outlives rt.
void registerOperationsProgram(Runtime& rt, EditionHooks& ed);

// Every business subsystem's functions, in the order they are registered
// (a later one replaces a name an earlier one gave); the operator edition
// goes without the packages.
void registerSubsystemFunctions(Registry& reg, bool withPackages);

}  // namespace qv::operations
