// The user commands the printing layer calls at fixed points ("RUND" for a
// text destination, "FN_PRN" for the printer device name, the "PRINT"
// spool commands), reached through a runner the command-store layer
// installs: that layer sits above this one.
//
// Layer: output. Until a runner is installed, or when the store has no such
// command, the hook is skipped (runCommand answers false).
#pragma once

#include <functional>
#include <string>

namespace qv {
class Runtime;
}

namespace qv::output {

// Runs the command `code` of the store; false when there is no such usable
// command (nothing ran).
using CommandRunner = std::function<bool(Runtime& rt, const std::string& code)>;
void setCommandRunner(CommandRunner runner);
bool runCommand(Runtime& rt, const std::string& code);

}  // namespace qv::output
