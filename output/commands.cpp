// The user commands of the printing layer: see commands.h.
//
// Layer: output.
#include "output/commands.h"

#include "platform/formula/runtime.h"

namespace qv::output {

namespace {
// The scripts layer's runner, an extension of the runtime.
struct Runner {
  CommandRunner fn;
};
}  // namespace

void setCommandRunner(Runtime& rt, CommandRunner runner) {
  rt.ext<Runner>().fn = std::move(runner);
}

CommandRun runUserCommand(Runtime& rt, const std::string& code) {
  Runner* r = rt.findExt<Runner>();
  return r && r->fn ? r->fn(rt, code) : CommandRun{};
}

bool runCommand(Runtime& rt, const std::string& code) {
  return runUserCommand(rt, code).ran;
}

}  // namespace qv::output
