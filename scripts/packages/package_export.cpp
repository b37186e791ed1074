// The generic exporter and the account and lot-card exporters (see
// package_export.h).
#include "scripts/packages/package_export.h"

#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/tables.h"
#include "entity/record/run_tables.h"
#include "platform/value/text.h"
#include "scripts/packages/package_import.h"
#include "scripts/packages/package_log.h"
#include "scripts/packages/package_record.h"
#include "scripts/packages/package_sections.h"
#include "scripts/store/command_store.h"

namespace qv::packages {

namespace {

// Whether the current document counts for the journal asked.
bool counts(Runtime& rt, const std::string& journal) {
  // No journal asked means that each document counts. Otherwise the whole code must match,
  // trailing blanks aside, and not just its beginning.
  if (journal.empty()) return true;
  table::Table* t = coreState(rt).areas.table();
  if (!t) return false;
  return rtrimBlanks(rundata::text(*t, col::NRJUR)) == rtrimBlanks(journal);
}

void exportBody(Runtime& rt, const std::string& journal) {
  runDeclarations(rt);
  runSection(rt, "PAC_INCEPUT");
  // pacExport sets this flag to true beforehand, so the loop runs only if a section such as
  // PAC_INCEPUT clears it. The loop moves no record itself: the sections must advance and raise
  // the flags, or it does not end.
  while (!fieldTrue(rt, kPacSfr)) {
    runSection(rt, "DOC_INCEPUT");
    if (counts(rt, journal)) {
      while (!fieldTrue(rt, kPacSfr) && !fieldTrue(rt, kDocSfr)) {
        // A row not marked for export is skipped, but DOC_URM still runs to move past it.
        if (fieldTrue(rt, kDocExport)) runSection(rt, "DOC_RIND");
        runSection(rt, "DOC_URM");
      }
    } else {
      // A document of another journal gets one DOC_URM and no rows; DOC_SFIRSIT runs for it too.
      runSection(rt, "DOC_URM");
    }
    runSection(rt, "DOC_SFIRSIT");
  }
  runSection(rt, "PAC_SFIRSIT");
}

}  // namespace

ExportOutcome pacExport(Runtime& rt, const std::string& code, const std::string& journal) {
  ExportOutcome out;
  Runtime::Frame frame(rt, "PAC_EXPORT");
  rt.declarePrivate("X_OPER", Value::chr("O"));
  auto& areas = coreState(rt).areas;
  int keep = areas.current();
  newRecord(rt, exportFields());
  // The state starts as "C" and turns to "R" when a section abandons the package; the outcome's
  // `ok` is read from it at the end.
  writeField(rt, kPacStare, Value::chr("C"));
  writeField(rt, kDocSfr, Value::logical(false));
  writeField(rt, kPacSfr, Value::logical(true));
  std::string label = "Export: " + trimBlanks(code);
  if (!trimBlanks(journal).empty()) label += "/" + trimBlanks(journal);
  // The log record is opened before the command is looked up, so a missing command is logged as
  // well and must close the record. When the opening fails there is nothing to close.
  if (!logOpening(rt, label)) {
    out.message = "Jurnalul de operatii nu poate fi scris !";
    tellPackage(rt, out.message);
    return out;
  }
  scripts::BeginRequest req;
  req.code = code;
  if (!scripts::gcmdBegin(rt, req)) {
    scripts::tellMissingCommand(rt, code);
    out.message = upperTrimmed(code) + std::string(scripts::kMissingCommand);
    logClosing(rt);
    return out;
  }
  try {
    // A journal of blanks is passed as empty, otherwise counts would look for documents with a
    // blank journal.
    exportBody(rt, trimBlanks(journal).empty() ? std::string() : journal);
  } catch (const PackageAbandon& a) {
    writeField(rt, kPacStare, Value::chr("R"));
    std::string msg = fieldText(rt, kPacErrMsg);
    if (!trimBlanks(msg).empty()) tellPackage(rt, msg);
    // The closing section still runs after an abandon so that the package can finish its work,
    // unless that section was the one that gave up. The caller's area is selected first, and a
    // second abandon is ignored because the first has already been reported.
    if (a.section != "PAC_SFIRSIT") {
      try {
        areas.select(keep);
        runSection(rt, "PAC_SFIRSIT");
      } catch (const PackageAbandon&) {
      }
    }
  } catch (...) {
    scripts::gcmdEnd(rt);
    areas.select(keep);
    throw;
  }
  scripts::gcmdEnd(rt);
  areas.select(keep);
  logClosing(rt);
  out.ok = fieldText(rt, kPacStare) == "C";
  out.message = fieldText(rt, kPacErrMsg);
  return out;
}

ExportOutcome sheetExport(Runtime& rt, const std::string& code, const SheetExport& what) {
  auto& areas = coreState(rt).areas;
  int keep = areas.current();
  std::vector<std::string> readOnly;
  // Tables absent from the catalogue are dropped, so they do not make the opening fail.
  for (const std::string& a : what.readOnly)
    if (rundata::catalogued(rt, a)) readOnly.push_back(a);
  // Both openings record in the same array what they did, and h_CloseAlias undoes it from there,
  // also when only the first succeeded.
  auto save = std::make_shared<ArrayData>();
  ExportOutcome out;
  bool opened = h_UseAlias(rt, readOnly, save.get(), "SR", 0) &&
                h_UseAlias(rt, {what.table}, save.get(), "EW", 0);
  if (opened && !what.journalPrefix.empty()) {
    if (table::Table* tj = rundata::area(rt, "tjur")) {
      // The application's journals whose code begins with the prefix.
      const int aplic = tj->fieldPos(col::APLIC), nrjur = tj->fieldPos(col::NRJUR);
      const Value appl = rt.getVar("H_APPLCODE");
      const char letter = appl.isText() && !appl.str().empty() ? appl.str()[0] : 'M';
      const std::string prefix = what.journalPrefix;
      // The filter outlives this block, so it captures copies. With prefix "MR" a journal "mr01"
      // stays visible and "MV01" does not. A missing APLIC field lets the journals through, while
      // a missing NRJUR hides them all.
      tj->setFilter(
          [tj, aplic, nrjur, letter, prefix] {
            return !tj->deleted() &&
                   (!aplic || tj->get(aplic).str().find(letter) != std::string::npos) && nrjur &&
                   upperAscii(tj->get(nrjur).str()).rfind(prefix, 0) == 0;
          },
          "'" + std::string(1, letter) + "' $ APLIC .AND. NRJUR = '" + prefix + "'");
      (void)tj->goTop();
    }
  }
  if (!opened) {
    out.message = "Fisierul " + what.table + " nu poate fi deschis EXCLUSIV !";
    tellPackage(rt, out.message);
  } else {
    // The exported table must be current and at its top, because the package's sections start from
    // the selected area.
    areas.select(areas.areaOf(what.table));
    if (table::Table* t = areas.table()) (void)t->goTop();
    out = pacExport(rt, code);
  }
  h_CloseAlias(rt, nullptr, save.get());
  areas.select(keep);
  return out;
}

ExportOutcome documentExport(Runtime& rt, const std::string& code, const DocumentExport& what,
                             const std::string& journal) {
  std::vector<std::string> aliases = {what.table};
  for (const std::string& a : what.shared)
    if (rundata::catalogued(rt, a)) aliases.push_back(a);
  // Receives the aliases opened by this call, so tables the caller already had open stay open.
  std::vector<std::string> opened;
  auto& areas = coreState(rt).areas;
  const int keep = areas.current();
  ExportOutcome out;
  if (!rundata::openTables(rt, aliases, &opened)) {
    rundata::closeTables(rt, opened);
    areas.select(keep);
    return out;
  }
  table::Table* t = rundata::area(rt, what.table);
  // The table may have been open with a filter of its own, which is put back after the export.
  const std::function<bool()> filter = t->filter();
  const std::string filterText = t->filterText();
  const std::string limit = upperTrimmed(journal);
  if (!limit.empty()) {
    const int nrjur = t->fieldPos(col::NRJUR);
    // Matches by prefix, wider than counts does: for "MV" the filter shows both MV and MV2, but
    // only the documents of MV get their rows exported.
    t->setFilter(
        [t, nrjur, limit] {
          return !t->deleted() && nrjur && upperAscii(t->get(nrjur).str()).rfind(limit, 0) == 0;
        },
        what.table + "->NRJUR = RTRIM(x_jursel) .AND. ! DELETED()");
    // A current record that already belongs to the journal is kept, so the export starts from it
    // and not from the first document.
    if (t->eof() || upperAscii(rundata::text(*t, col::NRJUR)).rfind(limit, 0) != 0)
      (void)t->goTop();
  }
  areas.select(areas.areaOf(what.table));
  out = pacExport(rt, code, journal);
  if (filter)
    t->setFilter(filter, filterText);
  else
    t->clearFilter();
  rundata::closeTables(rt, opened);
  areas.select(keep);
  return out;
}

ExportOutcome furfExport(Runtime& rt, const std::string& code) {
  return sheetExport(
      rt, code,
      {"furf", {"tran", "inc", "tdoc", "tjur", "cont", "firm", "per", "csch", "cf", "funi"}, "MR"});
}

ExportOutcome facfExport(Runtime& rt, const std::string& code) {
  return sheetExport(
      rt, code,
      {"facf", {"fac", "inc", "tdoc", "tjur", "cont", "firm", "per", "csch", "cf", "funi"}, "MVF"});
}

// The empty prefix leaves tjur unfiltered, unlike the two account exports above.
ExportOutcome lotfExport(Runtime& rt, const std::string& code) {
  return sheetExport(rt, code,
                     {"lotf", {"nomm", "tran", "lotm", "grm", "gest", "tjur", "tdoc"}, ""});
}

}  // namespace qv::packages
