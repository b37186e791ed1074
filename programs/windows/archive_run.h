// MAIN of the archive-date edition S (QBRANS): the start-up in its fixed
// order (core, dates, three hot keys, background, records, status line,
// password, operations log, the definable file J_), the archive-date form
// once, and the shutdown.
//
// Layer: programs. Like every edition the run ends through the core's
// H_END: a start-up that stops (records unreadable, password refused, log
// not usable, definable-file names unreadable) ends with exit level 1, and
// the end record of the log is written whenever the log was opened and can
// be locked.
#pragma once

#include <string>
#include <vector>

#include "platform/formula/runtime.h"
#include "programs/windows/archive_edition.h"
#include "ui/toolkit/toolkit.h"

namespace qv::windows {

struct ArchiveArgs {
  std::string dataPath;         // the directory of FILES.DBF
  bool startLineShown = false;  // printed by the caller before full-screen
};

// The catalogue slots this edition names (FIL_<ALIAS>).
const std::vector<std::string>& archiveSlots();

// Creates the run's memory variables: H_APPLIDNT, H_APPLCODE "M",
// DATAAPPL, X_OPER, DATAVELTO, DATAARHIVA, the slots, X_FISIERE holding
// only J_, X_INDEX and X_FIL.
void declareArchiveVariables(Runtime& rt, const ArchiveEdition& ed);

// X_INFGEN of this edition: " " + product and database version padded
// against "company / month" to the last column but one + " ".
std::string archiveStatusLine(const std::string& left, const std::string& right, int width);

// Runs the program to its end (never returns: ends through H_END).
[[noreturn]] void runArchiveMain(Runtime& rt, ui::Toolkit& tk, ArchiveEdition& ed,
                                 const ArchiveArgs& args);

}  // namespace qv::windows
