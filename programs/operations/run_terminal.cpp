// The terminal of a run (see run_terminal.h).
#include "programs/operations/run_terminal.h"

#include <cstdio>

#include "platform/term/stop_signals.h"
#include "platform/term/virtual_backend.h"
#include "programs/startup/program_shell.h"

namespace qv::operations {

// Picks the terminal from the run's mode: the full screen, or a virtual one with stop signals
// caught and two callbacks set in args, which the attended path leaves untouched.
std::unique_ptr<term::Backend> openRunTerminal(const char* program, const EditionHooks& ed,
                                               MainArgs& args) {
  if (!ed.unattended(args.mode)) return openScreen(program);
  auto headless = std::make_unique<term::VirtualBackend>();
  headless->setUnattended(true);
  term::catchStopSignals();
  args.errorLine = [](const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
  };
  // Taking the signal turns a nonzero signal number into a request to stop.
  args.stopRequested = [] { return term::takeStopSignal() != 0; };
  return headless;
}

}  // namespace qv::operations
