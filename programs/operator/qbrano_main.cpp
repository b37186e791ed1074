// QBRANO <data directory> [application code]: the operator edition on the
// real terminal. A one-character second argument is the application code.
#include <cstdio>

#include "programs/operations/operations_run.h"
#include "programs/operator/operator_edition.h"
#include "programs/operator/operator_menu.h"
#include "programs/operator/operator_program.h"
#include "programs/startup/program_shell.h"

using namespace qv;

int main(int argc, char** argv) {
  // The console line first, then the application code, then the core.
  static operator_edition::OperatorEdition edition;
  std::printf("%s\n", operations::startLine(edition).c_str());
  std::fflush(stdout);
  edition = operator_edition::OperatorEdition(
      operator_edition::applicationCode(argc > 2 ? argv[2] : nullptr));
  operations::MainArgs args;
  args.dataPath = argc > 1 ? argv[1] : ".";
  args.menu = operator_edition::operatorMenu;
  args.startLineShown = true;
  std::unique_ptr<term::Backend> backend = operations::openScreen("QBRANO");
  if (!backend) return 2;
  auto [rt, tk] = operations::openProgram(edition, std::move(backend));
  operator_edition::registerOperatorProgram(rt, edition);
  operations::runMain(rt, tk, edition, args);
}
