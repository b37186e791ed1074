// The user commands a run starts and ends with: the start commands "1_*"
// and "INIT" (their declarations read by the declaration reader, their
// INITIALIZARI section run by the script interpreter) and the end commands
// "9_*".
//
// Layer: programs. The command store and the interpreter are reached by
// name through the formula registry (GCMD_LIST, GCMD_BEGIN,
// GCMD_GETSECTION, GCMD_EXSECT, GCMD_RUN, GCMD_END, GCMD_EXEC). While the
// command store is not registered the commands are read straight from the
// table `gcmd`: their declarations still run, their scripts are skipped.
#pragma once

#include <string>
#include <vector>

#include "platform/formula/runtime.h"

namespace qv::operations {

// The codes of the usable commands beginning with prefix, in code order
// (GCMD_LIST when registered; else open commands of this application).
std::vector<std::string> commandCodes(Runtime& rt, const std::string& prefix);

// Makes the command active, evaluates its DECLARATII section, runs its
// INITIALIZARI section and ends it. False when it could not be made active.
bool runStartCommand(Runtime& rt, const std::string& code);
// Every "1_*" command in list order.
void runStartCommands(Runtime& rt);
// Every "9_*" command in list order through GCMD_EXEC; how many ran.
int runEndCommands(Runtime& rt);

}  // namespace qv::operations
