// MAIN of the maintenance utility: the operations program's start-up with
// the edition's differences (utility_edition.h), then either the unattended
// global check or the menu "Utilitar qVELTO", then the end without end
// commands.
//
// Layer: programs.
// Guarantees:
//  1. An unattended run ("/coer_gl") never waits for a user: a journal left
//     by a crash ends it at once with exit level 1 and kLeftoverJournal; a
//     check that found errors ends it with 1 and kEndedWithErrors + the count
//     in 6 positions; a check interrupted (a table that cannot be opened, a
//     report or log record that cannot be written) ends it with 1 and the
//     interrupted text; only a whole check without errors ends with 0.
//  2. After "- coerenta globala" or "- vizualizare ultima coerenta globala"
//     the report COER.LST of the list directory is shown (or its
//     missing-file text).
#pragma once

#include <string>

#include "platform/formula/runtime.h"
#include "ui/toolkit/toolkit.h"

namespace qv::utility {

// The exit level and message of an unattended check: `whole` when it ran
// to its end, `errors` the count it reported.
struct UnattendedEnd {
  int level = 0;
  std::string message;
};
UnattendedEnd unattendedEnd(bool whole, int errors);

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
