// The import driver every importer runs through: the package record, the
// command's sections in their order, one journalled transaction per
// document or per package, and the abandon paths.
//
// Layer: scripts/packages, over the command store, the journal, the
// operations log and the access gate. The importer (items, receipts,
// invoices, cash) brings its fields, its tables and its checks.
//
// Order of a run:
//  1. record with PAC_COD; the command made active; the tables opened; the
//     access gate asked for "I" on the first locked table (a read-only run
//     writes nothing); the locked tables file-locked for the whole run; the
//     log pair "Import: " + code + "-inceput";
//  2. PAC_DECL, PAC_STARE "C", PAC_INCEPUT;
//  3. with PAC_JURNALIZARE "P" one transaction JURVELTO for the package,
//     otherwise one per document;
//  4. while PAC_SFR is false: REZOLVAT false; DOC_INCEPUT and the header;
//     while neither PAC_SFR nor DOC_SFR: DOC_RIND, the row, REZOLVAT true,
//     DOC_URM; DOC_SFIRSIT; the document's transaction ended; DOC_SFIRSIT2;
//     the importer's finish; a document the importer does not take runs
//     DOC_URM alone. An importer whose rows are documents (items)
//     runs PAC_RIND, the row, PAC_URM once per document and no DOC_ section;
//  5. PAC_SFIRSIT1, the package transaction ended, PAC_SFIRSIT2, the log
//     pair "Import: " + code + "-sfarsit".
//
// Guarantees:
//  1. No half document: any abandon from the start of a document to the end
//     of its DOC_SFIRSIT (end codes "R" and "" included, a refused header or
//     row, a run-time error) rolls back the open transaction: the document,
//     or with "P" the package. An "R" between documents is a soft stop: the
//     documents done stay.
//  2. On an abandon: PAC_STARE "R"; unless PAC_SFIRSIT2 stopped: PAC_SFIRSIT1
//     (unless it stopped), the rollback or end, PAC_ERRMSG told, PAC_SFIRSIT2.
//     A rollback that cannot put the images back ends the program (level 1,
//     "Eroare restaurare tranzactie: JURVELTO !").
//  3. Locks are released, the tables the run opened closed, the command
//     ended and the caller's work area selected again, however the run ends.
//
// Contents: Importer, ImportOutcome, runImport, PackageHooks, packageHooks,
//           tellPackage, refusedDocument, importReport, texts.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/formula/runtime.h"

namespace qv::packages {

inline constexpr char kUnfinishedTransaction[] =
    "Tranzactie JURVELTO neterminata ! ABANDONARE Validare/Anulare";
inline constexpr char kRestoreFailed[] = "Eroare restaurare tranzactie: JURVELTO !";

struct Importer {
  std::string code;                 // the command code
  std::string label;                // of the log records ("" = the code)
  std::vector<std::string> fields;  // the importer's header and row fields
  std::vector<std::string> locked;  // file-locked for the run; the first is asked "I"
  std::vector<std::string> shared;  // opened for look-ups
  bool rowIsDocument = false;       // each row is a document (no DOC_ sections)
  // After DOC_INCEPUT: false passes the document over (DOC_URM alone runs).
  std::function<bool(Runtime&)> takes;
  // The importer's steps: "" when done, else the refusal (PAC_ERRMSG). The
  // header and rows run inside the document's transaction, `finish` after it.
  std::function<std::string(Runtime&)> header;
  std::function<std::string(Runtime&)> row;
  std::function<std::string(Runtime&)> endDocument;  // after DOC_SFIRSIT, still inside
  std::function<std::string(Runtime&)> finish;
  // First thing on an abandon (before PAC_SFIRSIT1 and the rollback).
  std::function<void(Runtime&)> abandoned;
};

struct ImportOutcome {
  bool ok = false;        // the run ended with PAC_STARE "C"
  std::string message;    // PAC_ERRMSG (or why the run could not start)
  int documents = 0;      // documents committed or joined to the package
  std::string stoppedAt;  // the refused document (refusedDocument), when one was
};

ImportOutcome runImport(Runtime& rt, const Importer& imp);

// How a package run tells the user: unset, the error window (H_MESERR).
// An unattended run also gives `report` the import's outcome (none: not
// told): the documents that went in (importReport), and for a refused
// document which one stopped the package (kStoppedAt + stoppedAt), one line
// each.
struct PackageHooks {
  std::function<void(const std::string&)> tell;
  std::function<void(const std::string&)> report;
};

// The document a refusal met, as the package record names it: "documentul
// " + journal/type/number (a receipt's number in its journal after it, "
// (nr. 123)"), or "articolul X" for a run whose rows are items; then ",
// linia N", the line of the package's file last read, when it is known.
// "" when the record names nothing. Short enough for the operations log.
std::string refusedDocument(Runtime& rt, int line);
// "Import " + code + ": " + n + " documente": the outcome of a run; after
// it, for a refused document, kStoppedAt + refusedDocument.
std::string importReport(const std::string& code, int documents);
inline constexpr char kStoppedAt[] = "Oprit la ";
PackageHooks& packageHooks(Runtime& rt);
void tellPackage(Runtime& rt, const std::string& text);

}  // namespace qv::packages
