// QBRANS <data directory> [mode]: the archive-date edition on the real
// terminal (the mode is ignored).
#include <cstdio>

#include "accounting/register_qkald.h"
#include "definable/register_definable.h"
#include "parties/register_parties.h"
#include "programs/startup/program_shell.h"
#include "programs/startup/run_identity.h"
#include "programs/windows/archive_run.h"
#include "programs/windows/register_recorder.h"
#include "reference/register_reference.h"
#include "scripts/bindings/register_scripts.h"

using namespace qv;

// Returns 2 when no screen can be opened. Otherwise every registration comes before
// runArchiveMain, so names such as H_DEMOSCREEN can be found once it runs.
int main(int argc, char** argv) {
  windows::ArchiveArgs args;
  args.dataPath = argc > 1 ? argv[1] : ".";
  // Static, so it lives until the process exits and not just until main is left; openProgram, the
  // hooks and the run are all given this one object.
  static windows::ArchiveEdition edition;
  // The start line goes out before the terminal turns full-screen.
  std::printf("%s\n", operations::startLine(edition).c_str());
  // Without the flush a buffered stdout could hold the line back until the screen has already been
  // taken over.
  std::fflush(stdout);
  args.startLineShown = true;
  std::unique_ptr<term::Backend> backend = operations::openScreen("QBRANS");
  if (!backend) return 2;
  auto [rt, tk] = operations::openProgram(edition, std::move(backend));
  scripts::registerScriptFunctions(rt);
  reference::registerReferenceFunctions(rt.registry());
  parties::registerPartiesFunctions(rt.registry());
  accounting::registerQkaldFunctions(rt.registry());
  definable::registerDefinableFunctions(rt.registry());
  windows::registerArchiveEditionHooks(rt, edition);
  windows::registerRecorderFunctions(rt, tk);
  windows::runArchiveMain(rt, tk, edition, args);
}
