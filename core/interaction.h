// The few core helpers that touch the screen or the keyboard: stuffing the
// keyboard buffer, the month chooser, the wait window, loops over actions,
// the idle hook, and the refusals of operations that exist only on Windows.
//
// Layer: core. The terminal and menu layers sit above the core, so they reach
// these helpers through hooks that the user-interface layer installs at
// start-up. Without hooks the helpers still behave sensibly: messages go to
// stderr, keys are dropped, the chooser answers "nothing chosen" and the
// wait window is not drawn.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/value/value.h"

namespace qv {

class Runtime;

// Key codes the core hands to the keyboard buffer.
inline constexpr int kKeyEnter = 13;
inline constexpr int kKeyCtrlY = 537;  // hand-back prefix: empties the field first

struct ChooserRequest {
  int row = 0, col = 0;
  std::string title;                 // "Alegere luna"
  std::string palette;               // "HELP"
  std::vector<std::string> entries;  // " 01 - ianuarie " ...
  std::vector<std::string> keyHelp;  // "Enter      - Selectare luna"
  int initial = 1;                   // 1-based entry shown first
};

struct CoreUiHooks {
  // A message box (the user must see it).
  std::function<void(std::string_view text)> message;
  // Appends key codes to the keyboard buffer.
  std::function<void(const std::vector<int>& keys)> stuffKeys;
  // Runs a pick list; the chosen 1-based entry, or nullopt on Esc.
  std::function<std::optional<int>(const ChooserRequest&)> choose;
  // Opens (open = true) the given window showing "Asteptati !", or closes it.
  std::function<void(const Value& window, bool open)> waitWindow;
};

// Installs the run's hooks (unset members keep the defaults); they are an
// extension of its runtime.
void setCoreUiHooks(Runtime& rt, CoreUiHooks hooks);
const CoreUiHooks& coreUiHooks(Runtime& rt);
// Shows a message through the hook (stderr without one).
void showCoreMessage(Runtime& rt, std::string_view text);

// The key codes of H_KEYBOARD's argument: a text gives its bytes, a number
// one key code, a list each of its elements in turn; anything else nothing.
std::vector<int> keyCodes(const Value& keys);
void h_Keyboard(Runtime& rt, const Value& keys);

// X_HLUNA: the month chooser "Alegere luna" at row, col starting on the month
// in current ("01".."12", else January); the chosen two-digit month is typed
// into the current field after Ctrl-Y, then Enter when enter is true. True
// when a month was chosen.
bool x_HLuna(Runtime& rt, int row, int col, std::string_view current, bool enter);

// H_WAITBLOCK: opens the window with "Asteptati !", runs the action, closes
// the window (also when the action unwinds); the action's result.
Value h_WaitBlock(Runtime& rt, const Value& window, const std::function<Value()>& action);
// H_LOOPBLOCK: runs body while cond is true; the last result (NIL when the
// body never ran).
Value h_LoopBlock(const std::function<Value()>& body, const std::function<bool()>& cond);
// H_IDLE: called with "<" before and ">" after every key wait; does nothing.
void h_Idle(std::string_view when);

// H_BUILD: the platform word, "Windows" on a system whose name (Env's
// systemName, "Windows 10.0.19045") says so, else "Linux", then " (" +
// run-time name and version + ")".
std::string h_Build(std::string_view systemName);

// The Windows-only operations (H_CREATEOBJECT, H_OLEEXEC, H_TRIMITEREMAIL)
// on Linux: show the refusal and answer false.
inline constexpr std::string_view kWindowsOnlyMessage =
    "Pentru aceasta operatie utilizati versiunea Windows a programului !";
bool refuseWindowsOnly(Runtime& rt);

}  // namespace qv
