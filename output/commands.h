// The user commands the printing layer calls at fixed points ("RUND" for a
// text destination, "FN_PRN" for the printer device name, the "PRINT"
// spool commands), reached through a runner the command-store layer
// installs: that layer sits above this one.
//
// Layer: output. Until a runner is installed, or when the store has no such
// command, the hook is skipped (nothing ran).
#pragma once

#include <functional>
#include <string>

namespace qv {
class Runtime;
}

namespace qv::output {

// What a command's run gave: whether it ran at all (false: the store has no
// such usable command, or no runner is installed), whether the run ended
// normally, and the run's end code ("R" normal, "C" interrupted by Esc,
// "A" abandoned with that code, "" any other interruption).
struct CommandRun {
  bool ran = false;
  bool ok = false;
  std::string endCode;
};

// Runs the command `code` of the store.
using CommandRunner = std::function<CommandRun(Runtime& rt, const std::string& code)>;
void setCommandRunner(Runtime& rt, CommandRunner runner);
CommandRun runUserCommand(Runtime& rt, const std::string& code);
// Whether the command `code` ran (the hook was not skipped).
bool runCommand(Runtime& rt, const std::string& code);

}  // namespace qv::output
