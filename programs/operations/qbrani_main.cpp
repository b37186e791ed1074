// QBRANI <data directory> [mode]: the operations program on the real terminal.
#include <cstdio>
#include <string>

#include "programs/operations/operations_program.h"
#include "programs/operations/operations_run.h"
#include "programs/operations/run_terminal.h"
#include "programs/startup/program_shell.h"

using namespace qv;

int main(int argc, char** argv) {
  operations::MainArgs args;
  args.dataPath = argc > 1 ? argv[1] : ".";
  args.mode = argc > 2 ? argv[2] : "";
  static operations::EditionHooks edition;
  // The start line goes out before the terminal turns full-screen.
  std::printf("%s\n", operations::startLine(edition).c_str());
  std::fflush(stdout);
  args.startLineShown = true;
  // A batch command runs without a terminal.
  std::unique_ptr<term::Backend> backend = operations::openRunTerminal("QBRANI", edition, args);
  if (!backend) return 2;
  auto [rt, tk] = operations::openProgram(edition, std::move(backend));
  operations::registerOperationsProgram(rt, edition);
  operations::runMain(rt, tk, edition, args);
}
