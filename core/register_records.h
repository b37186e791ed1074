// Offers the operations log, the journalled transaction, the company,
// application and state records, the parameter sections and the access gate
// to formulas and scripts by name (H_LOG, H_BEGTRANSACTION, X_SOCDATA,
// XPARAM_V, X_ACCESTEST, ...).
//
// Layer: core. registerRecordFunctions() is called once by the program's
// start-up on its Runtime's registry. The run's operations log and journal
// are created on first use from the catalogue (journal_binding.h), unless the
// program hands its own log in with useRunLog(). The windows these functions
// open (refusal, password prompt, memo window, warnings) are reached through
// RecordsUiHooks, which the user-interface layer installs.
//
// Functions that start programs, change what the run may do or test secrets
// are reachable from scripts only; the password scrambling itself is not
// reachable at all.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/access.h"
#include "platform/value/value.h"

namespace qv {

class OpLog;
struct OpContext;
class Registry;
class Runtime;

// HLP_APL(nTop, nLeft, nBottom, cValue, lColour): the pick list of the
// applications table.
struct ApplicationPick {
  int top = 0, left = 0;
  std::optional<int> bottom;
  std::string value;    // the current value: the list starts on it
  bool colour = false;  // the colour sets' list ("Alegere fisier culori")
};

struct RecordsUiHooks {
  std::function<void(const std::string&)> message;                    // a message line / error box
  std::function<void(const std::vector<std::string>& lines)> warn;    // " Atentie ! "
  std::function<void(const std::vector<std::string>& lines)> refuse;  // "ACCES INTERZIS"
  std::function<std::optional<std::string>(const PasswordPrompt&)> ask;  // masked entry
  // The memo window of the parameter editor ('s' saved, 'x' abandoned, 'e' F6).
  std::function<char(std::string& text, const std::string& title, bool view)> memoWindow;
  std::function<bool(const std::string& question)> question;  // D / N on the message line
  // HLP_APL: the chosen code (colour set in colour mode), nil when abandoned.
  std::function<Value(const ApplicationPick&)> pickApplication;
};

// Installs the windows of this layer for the run and the access gate's hooks
// (passwords from the application table, the current work area, the run's
// access mode).
void setRecordsUiHooks(Runtime& rt, RecordsUiHooks hooks);
// The access gate's view of a catalogued table (alias, access mode, title):
// what X_ACCESTEST checks for an entry that names its table.
GateTable gateTableOf(Runtime& rt, const std::string& alias);
// The run's operations log for H_LOG...: the program's own when handed in.
void useRunLog(Runtime& rt, OpLog& log);
// The log context of the current operation: X_OPER, the current work area,
// its catalogue title, NRFER, and its key through the entry's log-key
// callback (H_LOGKEY: a block, or a key expression; else the primary key), so
// callers never pass the key themselves.
OpContext logContext(Runtime& rt);
OpLog& runLog(Runtime& rt);
// The run's journalled transaction (H_BEGTRANSACTION...): active() tells a
// document validation that it runs nested inside a caller's transaction.
class Journal;
Journal& runJournal(Runtime& rt);

void registerRecordFunctions(Registry& reg);

// The names registerRecordFunctions() adds (for checks of completeness).
const std::vector<std::string>& recordFunctionNames();

}  // namespace qv
