// A run-time error that ends a command of a screen (see command_errors.h).
#include "entity/command_errors.h"

#include <algorithm>

#include "core/errorlog.h"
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

}  // namespace qv::entity
