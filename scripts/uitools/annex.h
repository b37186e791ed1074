// The listing of an annex directory (LIST_ANEXE): every entry of the
// directory written into a temporary table and printed as a report through
// the list driver.
//
// Layer: scripts, over the toolkit's directory reading, the core's work
// areas and the output layer's list driver.
//
// Guarantees:
//  1. The temporary table (temporary directory, "ANXLST" + workstation,
//     alias anexe) is this workstation's own; it is closed and erased after
//     the report, and the work area current before the call is current again.
//  2. A directory that is not there, or a table that cannot be made, gives
//     the reason and no report.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "output/printjob.h"
#include "platform/formula/runtime.h"
#include "platform/table/table.h"
#include "ui/pickers/filemanager.h"

namespace qv::ui {
class Toolkit;
}

namespace qv::scripts {

// The entries of `dir`, hidden ones included, "." and ".." left out:
// directories first, each group by name without regard to case.
std::vector<ui::FileEntry> annexEntries(Env& env, const std::string& dir);

// The temporary table: NUME C100, DIMENSIUNE N14, DATA D, ORA C8, ATRIBUT
// C1 ("D" for a directory).
table::Structure annexStructure();
// Appends one record per entry; the table is left on its first record.
bool fillAnnexTable(table::Table& t, const std::vector<ui::FileEntry>& entries);

// The report over the filled table (its current record the first):
// "Catalog anexe: " + dir, one row per entry, and the closing line
// "Nr.total fisiere/ cataloage: " + the rows printed (counted in `printed`).
output::PrintJob annexReport(Runtime& rt, table::Table& t, const std::string& dir,
                             std::shared_ptr<int> printed);

// LIST_ANEXE(cDir, @cError): true when listed; false with `error` set.
bool listAnnexes(Runtime& rt, ui::Toolkit& tk, const std::string& dir, std::string& error);

inline constexpr const char* kAnnexDirMissing = "Catalog anexe inexistent!";
inline constexpr const char* kAnnexTableFailed = "Fisierul temporar nu s-a putut crea!";

}  // namespace qv::scripts
