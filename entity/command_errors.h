// A run-time error that ends one command of a screen: the windows the
// command left drawn are closed, the window that took keys before takes
// them again, the error goes to the error log and its line is shown.
//
// Layer: entity, over the toolkit and the core's error log. Table screens
// (the entity template's and the definable files') catch a formula error
// at each command with CommandMark and carry on from what is open.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/formula/error.h"
#include "platform/formula/runtime.h"
#include "ui/toolkit/toolkit.h"

namespace qv::entity {

// The screen as a command found it: the windows drawn and the active one.
struct CommandMark {
  explicit CommandMark(ui::Toolkit& tk) : shown(tk.drawnWindows()), active(tk.activeWindow()) {}
  std::vector<ui::WindowRef> shown;
  ui::WindowRef active;
};

// Every window drawn since the mark closed, newest first, and the window
// active then made active again.
void closeLeftWindows(ui::Toolkit& tk, const CommandMark& mark);

// The error into the error log (with `where` above its line), then its
// line in the error window.
void tellCommandError(Runtime& rt, const std::string& where, const Error& e);

// A command chosen from a menu, run under the error handler's guard
// (core/error_handler.h): a wrong formula or script ends only it; a
// transaction it left open is rolled back, the windows it left are
// closed, the error is logged (by the handler, else here under `where`)
// and told, and the screen is drawn again from the windows open (nothing
// the script wrote outside them is left). False when it ended so.
bool runGuarded(Runtime& rt, ui::Toolkit& tk, const std::string& where,
                const std::function<void()>& command);

}  // namespace qv::entity
