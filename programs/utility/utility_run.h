// What the maintenance utility runs in the operations program's MAIN
// (operations_run.h) with its edition (utility_edition.h): the menu
// "Utilitar qVELTO" in place of the operations menu, and for an unattended
// run the global check in place of the menu.
//
// Layer: programs.
// Guarantees:
//  1. An unattended run ("/coer_gl") never waits for a user: a journal left
//     by a crash ends it at once with exit level 1 and kLeftoverJournal
//     (start-up); a check that found errors ends it with 1 and
//     kEndedWithErrors + the count in 6 positions; a check interrupted (a
//     table that cannot be opened, a report or log record that cannot be
//     written) ends it with 1 and the interrupted text; only a whole check
//     without errors ends with 0.
//  2. After "- coerenta globala" (when it ran) or "- vizualizare ultima
//     coerenta globala" the report COER.LST of the list directory is shown
//     (or its missing-file text).
#pragma once

#include <string>

#include "platform/formula/runtime.h"
#include "programs/operations/main_menu.h"
#include "programs/operations/operations_run.h"
#include "ui/toolkit/toolkit.h"

namespace qv::utility {

// The arguments of MAIN for QBRANU: the data directory, the second
// argument, the utility's menu and unattended check.
operations::MainArgs utilityArgs(Runtime& rt, ui::Toolkit& tk, const std::string& dataPath,
                                 const std::string& mode);

// The menu "Utilitar qVELTO" (utility_menu.h), opening on its first entry;
// a view asked by an action is shown when the action ends. APELBAT is
// declared false when the run has not declared it.
operations::MenuPlan utilityMenu(Runtime& rt, ui::Toolkit& tk);

// The unattended run: the palette "MENU" current, the error counter
// cleared, VER_COER(.F.), then the end it gives (unattendedEnd).
operations::RunEnd unattendedCheck(Runtime& rt, ui::Toolkit& tk);

// The exit level and message of an unattended check: `whole` when it ran
// to its end, `errors` the count it reported.
operations::RunEnd unattendedEnd(bool whole, int errors);

// The report's path (catalogue entry `lst` + "COER.LST"); "" without it.
std::string reportPath(Runtime& rt);
// Shows COER.LST in the text viewer, or the missing-file text.
void viewReport(Runtime& rt, ui::Toolkit& tk);

inline constexpr const char* kEndedWithErrors = "Verif.globala terminata cu erori.Nr.erori: ";
inline constexpr const char* kGlobalInterrupted =
    "           Verificare coerenta globala intrerupta !";
inline constexpr const char* kNoReport = "Nu exista fisierul \"erori de coerenta globala\" ! ";
inline constexpr const char* kReportTitle = "Erori de coerenta globala";

}  // namespace qv::utility
