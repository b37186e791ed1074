// MAIN of the operations program: the run-time variables, the start-up in
// its fixed order (core, records, hot keys, operations log, password, start
// commands, workstation check, crash recovery, working month, accounting
// product, dictionary, definable files), the main menu loop, the end
// commands and the shutdown.
//
// Layer: programs. The run always ends through the core's H_END: the end
// hook installed by the caller decides what ending means (the process exits;
// a test catches it). A run that stops before it really started (password
// refused, no working month, log not writable, accounting product not
// reachable) ends with a non-zero exit level, so that a scheduler never reads
// "success". The caller installs the core's windows (ui::installCoreUiHooks)
// before the run: the password gate asks through them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/formula/runtime.h"
#include "programs/operations/main_menu.h"
#include "programs/startup/edition.h"
#include "programs/startup/run_identity.h"
#include "programs/startup/run_log.h"
#include "ui/toolkit/toolkit.h"

namespace qv::operations {

// How a run ends: the exit level and the text it ends with ("" none).
struct RunEnd {
  int level = 0;
  std::string message;
};

struct MainArgs {
  std::string dataPath;  // the directory of FILES.DBF
  std::string mode;      // "", "$" (troubleshooting) or a batch command
  // The console start line was printed by the caller before the terminal
  // went full-screen (where nobody would see it).
  bool startLineShown = false;
  // A batch command runs unattended: no person answers, so every question
  // of the start-up (read-only run, password without its file, workstation,
  // leftover journal, working month) ends the run with 1 and its reason,
  // told through errorLine; stopRequested says an ending signal came.
  std::function<void(const std::string&)> errorLine;
  std::function<bool()> stopRequested;
  // The main menu of an edition with a bar of its own (empty: the
  // operations program's, with the definable files' rows).
  std::function<MenuPlan(Runtime&)> menu;
  // An edition whose unattended run is not the batch (that step is then
  // absent): what runs in place of the menu, once the start-up is done; the
  // run ends with its exit level and text.
  std::function<RunEnd()> unattendedRun;
};

// Creates the run's memory variables and the catalogue slot variables.
void declareRunVariables(Runtime& rt, const EditionHooks& ed);

// The lines of the workstation warning; empty when the identifier matches
// the trimmed STATION.
std::vector<std::string> stationWarning(const std::string& statId, const char* stationEnv);

// Runs the program to its end (never returns: ends through H_END).
[[noreturn]] void runMain(Runtime& rt, ui::Toolkit& tk, EditionHooks& ed, const MainArgs& args);

// The notice of a run that may only consult: the state table it cannot
// write, and an unfinished transaction waiting to be recovered by a
// workstation that can write.
std::vector<std::string> readOnlyRunLines(const std::string& statPath, bool journalWaits = false);

inline constexpr const char* kNoMonth = "Relansati programul si initializati baza de date !";
inline constexpr const char* kNoAccounting = "Conexiune nereusita la BD qKALD !";
inline constexpr const char* kRecoveryText = "Refacere BD dupa incident la operatia de actualiz.";

}  // namespace qv::operations
