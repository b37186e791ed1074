// The process around an edition's run (see program_shell.h).
#include "programs/startup/program_shell.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/core_state.h"
#include "core/register_core.h"
#include "core/register_dates.h"
#include "core/register_records.h"
#include "core/register_rounding.h"
#include "output/listdriver.h"
#include "output/register_output.h"
#include "platform/table/formula/formula_binding.h"
#include "platform/term/console_screen.h"
#include "platform/term/terminal.h"
#include "programs/startup/colour_table.h"
#include "programs/startup/run_identity.h"
#include "ui/bindings/register_forms.h"
#include "ui/bindings/register_ui.h"
#include "ui/menu/menu.h"
#include "ui/toolkit/core_hooks.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::operations {

std::unique_ptr<term::Backend> openScreen(const char* program) {
  std::string why;
  std::unique_ptr<term::Backend> backend = term::openConsoleScreen(&why);
  if (!backend) std::fprintf(stderr, "%s: %s\n", program, why.c_str());
  return backend;
}

void registerFor(const EditionHooks& ed, Registry& reg,
                 const std::function<void(Registry&)>& fill) {
  Registry all;
  fill(all);
  all.forEach([&](const Registry::Entry& e) {
    if (!ed.withholds(e.name)) reg.add(e.name, Registry::RawFn{nullptr}) = e;
  });
}

ProgramShell openProgram(const EditionHooks& ed, std::unique_ptr<term::Backend> backend) {
  // Kept until the process ends (see the header); held here so that a caller
  // which returns from main leaves it reachable rather than lost.
  static Runtime* run = nullptr;
  run = new Runtime;
  Runtime& rt = *run;
  registerFor(ed, rt.registry(), [](Registry& reg) {
    registerCoreFunctions(reg);
    registerDateFunctions(reg);
    registerRoundingFunctions(reg);
    registerRecordFunctions(reg);
    table::registerTableFunctions(reg);
    ui::registerUiFunctions(reg);
    ui::registerFormFunctions(reg);
  });
  ui::Toolkit& tk = ui::attachUi(rt, std::make_unique<term::Terminal>(std::move(backend)));
  ui::installCoreUiHooks(rt, tk);
  registerFor(ed, rt.registry(), [](Registry& reg) { registerOutputFunctions(reg); });
  output::installPrintHooks(rt);
  auto* colours = new DbfColourTable(runEnv(rt));
  tk.setColourTable(colours);
  ui::installMenuPullDown(tk);
  CoreState& cs = coreState(rt);
  Runtime* r = &rt;
  const EditionHooks* e = &ed;
  // The console echo of an end waits until the terminal is given back:
  // written while the program's screen is up, it would go with that screen.
  auto echo = std::make_shared<std::vector<std::string>>();
  cs.console = [r, echo](const std::string& line) {
    if (coreState(*r).ending && r->findExt<ui::UiState>())
      echo->push_back(line);
    else
      std::printf("%s\n", line.c_str());
  };
  cs.endHook = [r, e, echo](int level) {
    if (auto* s = r->findExt<ui::UiState>()) s->terminal->restore();
    for (const std::string& line : *echo) std::printf("%s\n", line.c_str());
    std::printf("%s\n\n", endLine(*e).c_str());
    std::fflush(stdout);
    std::exit(level);
  };
  return {rt, tk};
}

}  // namespace qv::operations
