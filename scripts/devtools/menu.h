// The developer tools: the password gate, the menu "Instrumente de
// dezvoltare" and the troubleshooting ("$") mode.
//
// Layer: scripts, over the developer password, the command browser and the
// core's registry and tables.
//
// States of a run (DevToolsState::state):
//   0 not yet unlocked     -> asks the password            -> 2, or 9 after three wrong
//   1 being checked         (while the prompt is open)
//   2 unlocked              -> the menu; the browser        -> 3 while it is open
//   3 command browser open  -> choosing the editor          -> 4 meanwhile
//   9 locked out for the rest of the run; any other state beeps.
//
// Guarantees:
//  1. Three wrong passwords in a run lock the tools for the rest of it.
//  2. A wrong password is logged (operations log, with the attempt's number)
//     without the typed text; the text is never kept.
//  3. The command store is edited, imported, copied, exported or listed only
//     in a run whose developer tools are open (devToolsGate).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/formula/runtime.h"

namespace qv::scripts {

struct DevToolsState {
  int state = 0;
  int wrong = 0;  // wrong passwords so far
};
DevToolsState& devToolsState(Runtime& rt);

// How the tools reach the screen and the rest of the system. Unset members
// use the toolkit attached to the runtime and the installation's secret.
struct DevToolsHooks {
  std::function<std::optional<std::string>()> askPassword;  // nullopt: Esc
  std::function<void(const std::string&)> message;
  std::function<void()> beep;
  // The menu: the chosen entry (1-based), 0 when abandoned.
  std::function<int(const std::vector<std::string>& entries)> menu;
  std::function<void()> commandBrowser;  // GCMD_ALL
  std::function<void()> chooseEditor;    // SET_SEDITORE(.T.)
  std::function<std::optional<std::string>()> secret;
  std::function<std::pair<int, int>()> yearMonth;           // today
  std::function<void(const std::string& text)> logFailure;  // operations log
};
DevToolsHooks& devToolsHooks(Runtime& rt);

// X_DEZVOPT: allowDollar lets the menu offer the troubleshooting switch.
void xDezvOpt(Runtime& rt, bool allowDollar = true);

// The gate of every other path to the command store (the main menu's entry,
// OP_GCMD, the GCMD_ functions and the browser's operations): true when the
// developer tools are open in this run; otherwise the developer password is
// asked as X_DEZVOPT asks it (state 0), and a run locked out (state 9)
// only beeps.
bool devToolsGate(Runtime& rt);

// X_SETDELDOL: the troubleshooting mode on or off; false when it stays as
// it was. Switching off a run whose state table cannot be reopened ends the
// run (level 1).
bool setTroubleshooting(Runtime& rt, bool on);
bool troubleshooting(Runtime& rt);

inline constexpr const char* kDevPasswordPrompt = " Parola dezvoltator: ";
inline constexpr const char* kWrongPassword = "Parola eronata !";
inline constexpr const char* kDevMenuTitle = "Instrumente de dezvoltare";
inline constexpr const char* kDollarOn = "Seteaza $";
inline constexpr const char* kDollarOff = "Anuleaza $";
inline constexpr const char* kCommandsEntry = "Actualizare Comenzi/utilitare";
inline constexpr const char* kDollarAbandoned = "Setare abandonata!";
inline constexpr const char* kStateNotReopened = "Fisierul Stare nu poate fi redeschis!";
inline constexpr const char* kDevPasswordLogText = "Parola dezvoltator eronata, incercarea ";

}  // namespace qv::scripts
