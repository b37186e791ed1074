// QBRANI <data directory> [mode]: the operations program on the real terminal.
#include <cstdio>
#include <ctime>
#include <string>

#include "accounting/register_qkald.h"
#include "accounts/register_accounts.h"
#include "business/register_business.h"
#include "cash/register_cash.h"
#include "cash/register_sheets.h"
#include "core/core_state.h"
#include "core/register_core.h"
#include "core/register_dates.h"
#include "core/register_records.h"
#include "core/register_rounding.h"
#include "definable/register_definable.h"
#include "invoicing/register_invoicing.h"
#include "output/listdriver.h"
#include "output/register_output.h"
#include "parties/register_parties.h"
#include "platform/table/formula/formula_binding.h"
#include "platform/term/ncurses_backend.h"
#include "platform/term/stop_signals.h"
#include "platform/term/terminal.h"
#include "platform/term/virtual_backend.h"
#include "programs/operations/colour_table.h"
#include "programs/operations/operations_run.h"
#include "programs/operations/register_batch.h"
#include "programs/operations/register_menus.h"
#include "reference/register_reference.h"
#include "scripts/bindings/register_scripts.h"
#include "scripts/bindings/register_scripttools.h"
#include "scripts/doctypes/register_doctypes.h"
#include "scripts/packages/register_packages.h"
#include "stock/register_stock.h"
#include "ui/bindings/register_forms.h"
#include "ui/bindings/register_ui.h"
#include "ui/menu/menu.h"
#include "ui/toolkit/core_hooks.h"
#include "ui/toolkit/ui_runtime.h"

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
  std::string why;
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
    term::NcursesOptions opt;
    backend = term::NcursesBackend::open(opt, &why);
  }
  if (!backend) {
    std::fprintf(stderr, "QBRANI: %s\n", why.c_str());
    return 2;
  }
  // The run's state lives until the process ends: X_END exits from inside
  // the run, and the toolkit's registries may already be gone by the time
  // static objects would be destroyed.
  static Runtime& rt = *new Runtime;
  registerCoreFunctions(rt.registry());
  registerDateFunctions(rt.registry());
  registerRoundingFunctions(rt.registry());
  registerRecordFunctions(rt.registry());
  table::registerTableFunctions(rt.registry());
  ui::registerUiFunctions(rt.registry());
  ui::registerFormFunctions(rt.registry());
  ui::Toolkit& tk = ui::attachUi(rt, std::make_unique<term::Terminal>(std::move(backend)));
  ui::installCoreUiHooks(rt, tk);
  registerOutputFunctions(rt.registry());
  output::installPrintHooks(rt);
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
  static operations::DbfColourTable colours(runEnv(rt));
  tk.setColourTable(&colours);
  ui::installMenuPullDown(tk);
  operations::registerEditionHooks(rt, edition);
  operations::registerMenuFunctions(rt.registry());
  operations::registerBatchFunctions(rt.registry());
  CoreState& cs = coreState(rt);
  cs.console = [](const std::string& line) { std::printf("%s\n", line.c_str()); };
  // X_END: the terminal given back, the end line, the process ends.
  cs.endHook = [&tk](int level) {
    (void)tk;
    if (auto* s = rt.findExt<ui::UiState>()) s->terminal->restore();
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char clock[16];
    std::strftime(clock, sizeof clock, "%H:%M:%S", &tm);
    std::printf("%s %s sfirsit : %s\n\n", edition.product().c_str(),
                operations::programVersion().c_str(), clock);
    std::fflush(stdout);
    std::exit(level);
  };
  operations::runMain(rt, tk, edition, args);
}
