// H_ERROR: the run-time error handler of the application core.
//
// Layer: core. Installed by the start-up, reinstated by the shutdown. It turns
// the expected conditions of a shared database into ordinary results
// (a zero divisor yields 0; a table held elsewhere sets NETERR and fails the
// open, so the retry rules of tables.h apply; a refused lock is retried up to
// kLockRetries times, half a second apart; a print error is retried at most
// kLockRetries times too), ends the run with level 1 for
// missing files and directories and for a damaged index ("Indecsii
// fisierului <title> distrusi !"), and writes every other error to the error
// log before ending with level 3 (only the command ends under a
// CommandGuard).
//
// Names: the h_Xxx functions keep the names of the formulas they are
// (h_Error is H_ERROR); the registry holds those names as data.
#pragma once

#include <functional>
#include <string>

#include "platform/formula/error.h"
#include "platform/formula/runtime.h"

namespace qv {

inline constexpr int kLockRetries = 20;  // 10 seconds in half-second steps

// The handler's decision for one error (may end the run).
ErrorAction h_Error(Runtime& rt, Error& e);
// The one-line text of an unexpected error.
std::string unexpectedErrorText(const Error& e);

// What the handler asks of the print layer (which fills these hooks) and of
// the script interpreter.
struct ErrorHandlerHooks {
  // H_PRINTTEST with the user: true when the printer became ready; unset
  // means "not ready". Never asked in batch mode.
  std::function<bool()> printTest;
  // During an indirect device output: a carriage return to the printer, its
  // column reset to 0 and the head moved back to the former column.
  std::function<void()> printerReturn;
  // H_PRNSTATUS(n): shows the printer's status n.
  std::function<void(int status)> printerStatus;
  // The script position text of the interpreter, cut into lines by the handler.
  std::function<std::string()> scriptPosition;
};
// The run's hooks (an extension of its runtime).
ErrorHandlerHooks& errorHandlerHooks(Runtime& rt);

// Installs h_Error on the runtime, keeping the previous handler for the shutdown.
void installErrorHandler(Runtime& rt);

// While one lives, a command chosen from a menu is running: an unexpected
// error (a wrong formula or script, not one of the database or printer
// conditions above, which keep their handling) is written to the error log
// as at the run's end, then unwinds as FormulaError to the command's
// caller, which closes what the command left open, tells the error
// (loggedCommandError) and goes on. Nested guards: the innermost catches.
class CommandGuard {
 public:
  explicit CommandGuard(Runtime& rt);
  ~CommandGuard();
  CommandGuard(const CommandGuard&) = delete;
  CommandGuard& operator=(const CommandGuard&) = delete;

 private:
  Runtime& rt_;
};
// The line of the error that unwound to a guard, written to the log by the
// handler; "" when the error came another way (not logged yet). Taken once.
std::string loggedCommandError(Runtime& rt);

}  // namespace qv
