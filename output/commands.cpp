// The user commands of the printing layer: see commands.h.
//
// Layer: output.
#include "output/commands.h"

namespace qv::output {

namespace {
CommandRunner& runnerRef() {
  static CommandRunner runner;
  return runner;
}
}  // namespace

void setCommandRunner(CommandRunner runner) {
  runnerRef() = std::move(runner);
}

CommandRun runUserCommand(Runtime& rt, const std::string& code) {
  return runnerRef() ? runnerRef()(rt, code) : CommandRun{};
}

bool runCommand(Runtime& rt, const std::string& code) {
  return runUserCommand(rt, code).ran;
}

}  // namespace qv::output
