// The declaration reader of the start commands: a section of text cut into
// statements, each evaluated in the main program so that the variables it
// creates live for the whole run.
//
// Layer: programs. Lines are at most 254 characters (longer ones wrap);
// a trimmed line ending with ";" continues on the next line (joined without
// separator), an empty line ends the statement, "//" lines are skipped.
#pragma once

#include <string>
#include <vector>

#include "platform/formula/runtime.h"

namespace qv::operations {

std::vector<std::string> declarationStatements(const std::string& section);
// Evaluates each statement that compiles; the others are skipped silently.
// Returns how many were evaluated.
int runDeclarations(Runtime& rt, const std::string& section);
// The text between the lines "#<name>" and "#SFIRSIT_<name>" of a command
// text; "" when the command has no such section.
std::string commandSection(const std::string& command, const std::string& name);

}  // namespace qv::operations
