// The generic exporter over the selected table (PAC_EXPORT) and the account
// and lot-card exporters built on it (FURF_EXPORT, FACF_EXPORT, LOTF_EXPORT).
//
// Layer: scripts/packages, over the command store and the operations log.
//
// Order of a run: record (PAC_STARE "C", DOC_SFR false, PAC_SFR true); the
// opening log record "Export: " + code (+ "/" + journal); the command made
// active; PAC_DECL; PAC_INCEPUT; while PAC_SFR is false: DOC_INCEPUT, then
// for a document that counts (no journal asked, or the table's NRJUR equal
// to it) DOC_RIND when DOC_EXPORT is true and DOC_URM until PAC_SFR or
// DOC_SFR, for one that does not DOC_URM once; DOC_SFIRSIT; at the end
// PAC_SFIRSIT; the closing log record.
//
// Guarantees:
//  1. An abandon sets PAC_STARE "R", tells PAC_ERRMSG when set and runs
//     PAC_SFIRSIT unless it was the failing section.
//  2. The operations log is locked only while each of its two records is
//     written.
//  3. The command is ended and the caller's work area selected again,
//     however the run ends.
//  4. The account and lot exporters open their own table exclusively and
//     the others read-only; any opening failure ends the export before it
//     runs. The tables they opened are closed again.
//
// Contents: ExportOutcome, pacExport, SheetExport, sheetExport, DocumentExport,
//           documentExport, furfExport,
//           facfExport, lotfExport.
#pragma once

#include <string>
#include <vector>

#include "platform/formula/runtime.h"

namespace qv::packages {

struct ExportOutcome {
  bool ok = false;      // ended with PAC_STARE "C"
  std::string message;  // PAC_ERRMSG, or why the export could not start
};

// PAC_EXPORT over the selected table, from its current record; with a
// journal, only the documents whose NRJUR is exactly that journal count.
ExportOutcome pacExport(Runtime& rt, const std::string& code, const std::string& journal = "");

// An export over a table of its own.
struct SheetExport {
  std::string table;                  // opened exclusively, exported from its first record
  std::vector<std::string> readOnly;  // opened read-only (those catalogued)
  std::string journalPrefix;          // tjur limited to the application's journals so beginning
};
ExportOutcome sheetExport(Runtime& rt, const std::string& code, const SheetExport& what);
// An export over a document table of the application: with a journal, the
// table is limited to the journals beginning with it (the family) and, of
// those, only the journal's own documents count.
struct DocumentExport {
  std::string table;                // exported from its current record
  std::vector<std::string> shared;  // opened besides (those catalogued)
};
ExportOutcome documentExport(Runtime& rt, const std::string& code, const DocumentExport& what,
                             const std::string& journal);

ExportOutcome furfExport(Runtime& rt, const std::string& code);
ExportOutcome facfExport(Runtime& rt, const std::string& code);
ExportOutcome lotfExport(Runtime& rt, const std::string& code);

}  // namespace qv::packages
