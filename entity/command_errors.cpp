// A run-time error that ends a command of a screen (see command_errors.h).
#include "entity/command_errors.h"

#include <algorithm>

#include "core/error_handler.h"
#include "core/errorlog.h"
#include "core/journal.h"
#include "core/register_records.h"
#include "entity/record/run_tables.h"
#include "platform/value/text.h"

namespace qv::entity {

void closeLeftWindows(ui::Toolkit& tk, const CommandMark& mark) {
  if (tk.activeWindow()) tk.deactWindow();
  const std::vector<ui::WindowRef> now = tk.drawnWindows();
  for (auto it = now.rbegin(); it != now.rend(); ++it)
    if (std::find(mark.shown.begin(), mark.shown.end(), *it) == mark.shown.end())
      tk.destroyWindow(*it);
  if (mark.active && mark.active->state == ui::WindowState::Drawn) tk.actWindow(mark.active);
}

void tellCommandError(Runtime& rt, const std::string& where, const Error& e) {
  const std::string line = trimBlanks(e.message());
  (void)logError(rt, &e, {where, line});
  rundata::sayError(rt, line);
}

bool runGuarded(Runtime& rt, ui::Toolkit& tk, const std::string& where,
                const std::function<void()>& command) {
  const CommandMark mark(tk);
  try {
    const CommandGuard guard(rt);
    command();
    return true;
  } catch (const FormulaError& e) {
    // A transaction the command left open is undone before anything else
    // (the run stops if its before-images cannot be put back).
    if (runJournal(rt).active())
      rundata::rollbackOrEnd(rt, "", {}, "Eroare restaurare tranzactie: JURVELTO !");
    closeLeftWindows(tk, mark);
    tk.redrawWindows();
    const std::string logged = loggedCommandError(rt);
    if (logged.empty())
      tellCommandError(rt, where, e.error());
    else
      rundata::sayError(rt, trimBlanks(logged));
    return false;
  }
}

}  // namespace qv::entity
