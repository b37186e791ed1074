// QBRANI <data directory> [mode]: the operations program on the real terminal.
#include <cstdio>
#include <string>

#include "accounting/register_qkald.h"
#include "accounts/register_accounts.h"
#include "business/register_business.h"
#include "cash/register_cash.h"
#include "cash/register_sheets.h"
#include "definable/register_definable.h"
#include "invoicing/register_invoicing.h"
#include "parties/register_parties.h"
#include "platform/term/stop_signals.h"
#include "platform/term/virtual_backend.h"
#include "programs/operations/operations_run.h"
#include "programs/operations/register_batch.h"
#include "programs/operations/register_menus.h"
#include "programs/startup/program_shell.h"
#include "reference/register_reference.h"
#include "scripts/bindings/register_scripts.h"
#include "scripts/bindings/register_scripttools.h"
#include "scripts/doctypes/register_doctypes.h"
#include "scripts/packages/register_packages.h"
#include "stock/register_stock.h"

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
  // A batch command runs without a terminal: no key is ever waited for,
  // its failures go to the error output, an ending signal stops it between
  // two steps.
  const bool unattended = !args.mode.empty() && args.mode != "$";
  std::unique_ptr<term::Backend> backend;
  if (unattended) {
    auto headless = std::make_unique<term::VirtualBackend>();
    headless->setUnattended(true);
    backend = std::move(headless);
    term::catchStopSignals();
    args.errorLine = [](const std::string& line) {
      std::fprintf(stderr, "%s\n", line.c_str());
      std::fflush(stderr);
    };
    args.stopRequested = [] { return term::takeStopSignal() != 0; };
  } else {
    backend = operations::openScreen("QBRANI");
  }
  if (!backend) return 2;
  auto [rt, tk] = operations::openProgram(edition, std::move(backend));
  scripts::registerScriptFunctions(rt);
  scripts::registerScriptToolFunctions(rt);
  doctypes::registerDocTypeFunctions(rt.registry());
  packages::registerPackageFunctions(rt.registry());
  business::registerBusinessFunctions(rt.registry());
  reference::registerReferenceFunctions(rt.registry());
  parties::registerPartiesFunctions(rt.registry());
  stock::registerStockFunctions(rt.registry());
  invoicing::registerInvoicingFunctions(rt.registry());
  cash::registerCashFunctions(rt.registry());
  cash::registerSheetFunctions(rt.registry());
  accounts::registerAccountsFunctions(rt.registry());
  accounting::registerQkaldFunctions(rt.registry());
  definable::registerDefinableFunctions(rt.registry());
  operations::registerEditionHooks(rt, edition);
  operations::registerMenuFunctions(rt.registry());
  operations::registerBatchFunctions(rt.registry());
  operations::runMain(rt, tk, edition, args);
}
