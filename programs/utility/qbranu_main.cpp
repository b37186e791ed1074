// QBRANU <data directory> [/coer_gl | $ | command]: the maintenance utility
// on the real terminal, or the unattended global check without one.
#include <cstdio>

#include "programs/operations/operations_program.h"
#include "programs/operations/operations_run.h"
#include "programs/operations/run_terminal.h"
#include "programs/startup/program_shell.h"
#include "programs/utility/register_corrections.h"
#include "programs/utility/register_utility.h"
#include "programs/utility/utility_edition.h"
#include "programs/utility/utility_run.h"

using namespace qv;

int main(int argc, char** argv) {
  static utility::UtilityEdition edition;
  // The start line goes out before the terminal turns full-screen.
  std::printf("%s\n", operations::startLine(edition).c_str());
  std::fflush(stdout);
  operations::MainArgs start;
  start.mode = argc > 2 ? argv[2] : "";
  // The unattended check runs without a terminal.
  std::unique_ptr<term::Backend> backend = operations::openRunTerminal("QBRANU", edition, start);
  if (!backend) return 2;
  auto [rt, tk] = operations::openProgram(edition, std::move(backend));
  operations::registerOperationsProgram(rt, edition);
  utility::registerUtilityFunctions(rt, tk);
  utility::registerCorrectionFunctions(rt.registry());
  operations::MainArgs args = utility::utilityArgs(rt, tk, argc > 1 ? argv[1] : ".", start.mode);
  args.startLineShown = true;
  args.errorLine = start.errorLine;
  args.stopRequested = start.stopRequested;
  operations::runMain(rt, tk, edition, args);
}
