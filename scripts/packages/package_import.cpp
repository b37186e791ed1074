// The import driver (see package_import.h).
#include "scripts/packages/package_import.h"

#include <optional>

#include "core/access.h"
#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/errorlog.h"
#include "core/journal.h"
#include "core/locks.h"
#include "core/register_records.h"
#include "entity/record/buffer.h"
#include "entity/record/run_tables.h"
#include "platform/formula/error.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"
#include "scripts/packages/package_log.h"
#include "scripts/packages/package_record.h"
#include "scripts/packages/package_sections.h"
#include "scripts/store/command_store.h"
#include "ui/bindings/register_tools.h"

namespace qv::packages {

namespace {

// The run's state kept across the abandon paths.
class ImportRun {
 public:
  // Both arguments are kept as references, so the Importer must outlive the run; runImport uses up
  // the object within a single expression.
  ImportRun(Runtime& rt, const Importer& imp) : rt_(rt), imp_(imp) {}

  ImportOutcome run();

 private:
  bool start(std::string* why);
  void body();
  void document();
  void step(const std::function<std::string(Runtime&)>& f);
  void begin();
  void end();
  void abandoned(const PackageAbandon& a);
  void quietly(const char* section);
  void release();
  std::string label() const { return imp_.label.empty() ? trimBlanks(imp_.code) : imp_.label; }

  Runtime& rt_;
  const Importer& imp_;
  // Filled by openTables and handed both to the rollback and to closeTables, so it must stay
  // intact until release.
  std::vector<std::string> opened_;
  std::vector<table::Table*> locked_;
  // True when a single transaction spans the package; document() then neither begins nor ends one.
  bool packageTx_ = false;
  // Set by begin and cleared by end, so an abandon closes just a transaction that this run opened.
  bool txOpen_ = false;
  bool inDocument_ = false;
  int documents_ = 0;
  std::string stoppedAt_;
};

table::Table* tableOf(Runtime& rt, const std::string& alias) {
  return rundata::area(rt, alias);
}

// On false, whatever was opened or locked so far stays listed in opened_ and locked_; the caller
// must call release.
bool ImportRun::start(std::string* why) {
  std::vector<std::string> all = imp_.locked;
  all.insert(all.end(), imp_.shared.begin(), imp_.shared.end());
  if (!rundata::openTables(rt_, all, &opened_)) {
    *why = "Fisierele importului nu pot fi deschise !";
    return false;
  }
  if (!imp_.locked.empty()) {
    // The gate is asked before the file locks are taken, so a refused user does not hold up other
    // workstations.
    GateTable gate = gateTableOf(rt_, imp_.locked.front());
    if (!x_AccesTest(rt_, "I", "", gate)) {
      for (const std::string& line : refusalLines("I", gate))
        why->append(why->empty() ? "" : " ").append(trimBlanks(line));
      return false;
    }
  }
  auto& areas = coreState(rt_).areas;
  int keep = areas.current();
  // h_FilLock takes no alias and works on the selected area, hence the select for each table. The
  // area kept above is put back on both the failing and the normal path.
  for (const std::string& alias : imp_.locked) {
    areas.select(areas.areaOf(alias));
    if (!h_FilLock(rt_)) {
      areas.select(keep);
      *why = "Fisierul " + entity::titleOf(rt_, alias, alias) + " este blocat de alt utilizator !";
      return false;
    }
    // Recorded after the lock succeeded, so release does not unlock a table this run failed to
    // lock.
    locked_.push_back(tableOf(rt_, alias));
  }
  areas.select(keep);
  if (!logPair(rt_, "Import: " + label() + "-inceput")) {
    *why = "Jurnalul de operatii nu poate fi scris !";
    return false;
  }
  return true;
}

void ImportRun::begin() {
  Journal& j = runJournal(rt_);
  // A transaction already active counts as a failure, the same as a begin that fails: the run must
  // not join work it did not start.
  std::optional<bool> b = j.active() ? std::optional<bool>(false) : j.begin();
  if (!b || !*b) {
    writeField(rt_, kPacErrMsg, Value::chr(kUnfinishedTransaction));
    // No rollback is asked because nothing was opened here; documents committed earlier stay.
    throw PackageAbandon("", false);
  }
  txOpen_ = true;
}

void ImportRun::end() {
  runJournal(rt_).end();
  txOpen_ = false;
}

// Runs one importer callback and turns both a refusal text and a run-time error into an abandon
// with PAC_ERRMSG set. An unset callback counts as done. The rollback it asks for takes effect
// only while a transaction is open, so a refused finish in per-document mode leaves the document
// committed.
void ImportRun::step(const std::function<std::string(Runtime&)>& f) {
  if (!f) return;
  std::string refusal;
  Runtime::Outcome out = rt_.protect([&] { refusal = f(rt_); });
  if (!out.ok) {
    logError(rt_, out.error ? &*out.error : nullptr,
             {"Import " + trimBlanks(imp_.code), out.error ? out.error->message() : "BREAK"});
    refusal = out.error ? trimBlanks(out.error->message()) : std::string("BREAK");
  }
  if (refusal.empty()) return;
  writeField(rt_, kPacErrMsg, Value::chr(refusal));
  throw PackageAbandon("", true);
}

void ImportRun::document() {
  // Comes before inDocument_ is set: if the transaction cannot begin, the abandon must not be
  // taken for a broken document.
  if (!packageTx_) begin();
  inDocument_ = true;
  writeField(rt_, kRezolvat, Value::logical(false));
  if (imp_.rowIsDocument) {
    runSection(rt_, "PAC_RIND");
    step(imp_.row);
    writeField(rt_, kRezolvat, Value::logical(true));
    runSection(rt_, "PAC_URM");
    step(imp_.endDocument);
  } else {
    runSection(rt_, "DOC_INCEPUT");
    // A document passed over still gets DOC_URM, so the input moves on. Its transaction is ended,
    // and it is neither counted nor given to finish.
    if (imp_.takes && !imp_.takes(rt_)) {
      runSection(rt_, "DOC_URM");
      if (!packageTx_) end();
      inDocument_ = false;
      return;
    }
    step(imp_.header);
    // Tested before the first row, so a document whose DOC_SFR is already true has its header
    // handled and no rows.
    while (!fieldTrue(rt_, kPacSfr) && !fieldTrue(rt_, kDocSfr)) {
      runSection(rt_, "DOC_RIND");
      step(imp_.row);
      writeField(rt_, kRezolvat, Value::logical(true));
      runSection(rt_, "DOC_URM");
    }
    runSection(rt_, "DOC_SFIRSIT");
    step(imp_.endDocument);
  }
  // From here the document is complete. Clearing inDocument_ after the end means that an abandon
  // in DOC_SFIRSIT2 or finish no longer names it as the refused one.
  if (!packageTx_) end();
  inDocument_ = false;
  ++documents_;
  if (!imp_.rowIsDocument) runSection(rt_, "DOC_SFIRSIT2");
  step(imp_.finish);
}

void ImportRun::body() {
  runDeclarations(rt_);
  writeField(rt_, kPacStare, Value::chr("C"));
  runSection(rt_, "PAC_INCEPUT");
  // Read after PAC_INCEPUT, so that section can still choose the mode. The test looks at position
  // 0 alone: any text starting with P selects the package transaction.
  packageTx_ = upperTrimmed(fieldText(rt_, kPacJurnalizare)).rfind('P', 0) == 0;
  if (packageTx_) begin();
  while (!fieldTrue(rt_, kPacSfr)) document();
  runSection(rt_, "PAC_SFIRSIT1");
  if (packageTx_) end();
  runSection(rt_, "PAC_SFIRSIT2");
  // Reached by a run that went to its end; an abandoned one leaves the "-inceput" pair without
  // this one.
  logPair(rt_, "Import: " + label() + "-sfarsit");
}

// For the closing sections of an abandon: a second abandon raised there is dropped so that the
// remaining clean-up still runs.
void ImportRun::quietly(const char* section) {
  try {
    runSection(rt_, section);
  } catch (const PackageAbandon&) {
  }
}

void ImportRun::abandoned(const PackageAbandon& a) {
  // Named before the end sections move the record or close the file.
  if (inDocument_) stoppedAt_ = refusedDocument(rt_, ui::inputLinesRead(rt_));
  // Taken before inDocument_ is cleared on the next line: inside a document even an abandon that
  // asks for no rollback must undo the half document.
  bool rollback = a.rollback || inDocument_;
  inDocument_ = false;
  if (imp_.abandoned) imp_.abandoned(rt_);
  writeField(rt_, kPacStare, Value::chr("R"));
  // By PAC_SFIRSIT2 body() has ended every transaction, so nothing is left to undo, and the
  // section that failed is not run again.
  if (a.section == "PAC_SFIRSIT2") return;
  if (a.section != "PAC_SFIRSIT1") quietly("PAC_SFIRSIT1");
  if (txOpen_) {
    txOpen_ = false;
    if (rollback) {
      // With "P", three documents done and the fourth refused give 0, as the rollback takes all of
      // them; with one transaction per document the count stays 3.
      if (packageTx_) documents_ = 0;
      rundata::rollbackOrEnd(rt_, fieldText(rt_, kPacErrMsg), opened_, kRestoreFailed);
    } else {
      // The soft stop: a package abandoned between documents is ended normally and keeps the
      // documents done.
      runJournal(rt_).end();
    }
  }
  // Read after PAC_SFIRSIT1, which may have changed the text, and told once the transaction is
  // closed, so it is not held open while the user reads.
  std::string msg = fieldText(rt_, kPacErrMsg);
  if (!trimBlanks(msg).empty()) tellPackage(rt_, msg);
  quietly("PAC_SFIRSIT2");
}

void ImportRun::release() {
  for (table::Table* t : locked_)
    if (t) (void)t->unlockAll();
  locked_.clear();
  rundata::closeTables(rt_, opened_);
}

ImportOutcome ImportRun::run() {
  ImportOutcome out;
  std::vector<std::string> fields = importFields();
  fields.insert(fields.end(), imp_.fields.begin(), imp_.fields.end());
  newRecord(rt_, fields);
  writeField(rt_, kPacCod, Value::chr(imp_.code));
  scripts::BeginRequest req;
  req.code = imp_.code;
  // Returns before the guard below exists, so a command that was not begun is not ended either.
  if (!scripts::gcmdBegin(rt_, req)) {
    out.message = upperTrimmed(imp_.code) + std::string(scripts::kMissingCommand);
    scripts::tellMissingCommand(rt_, imp_.code);
    return out;
  }
  // Ends the command on each later way out, a rethrown exception included.
  struct EndCommand {
    Runtime& rt;
    ~EndCommand() { scripts::gcmdEnd(rt); }
  } endCommand{rt_};
  std::string why;
  if (!start(&why)) {
    release();
    if (!why.empty()) tellPackage(rt_, why);
    out.message = why;
    return out;
  }
  try {
    body();
  } catch (const PackageAbandon& a) {
    // Control falls through to release and to the outcome, which reads the "R" that abandoned()
    // wrote as a failed run.
    abandoned(a);
  } catch (...) {
    release();
    throw;
  }
  release();
  out.ok = fieldText(rt_, kPacStare) == "C";
  out.message = fieldText(rt_, kPacErrMsg);
  out.documents = documents_;
  out.stoppedAt = stoppedAt_;
  if (const PackageHooks& h = packageHooks(rt_); h.report) {
    h.report(importReport(label(), documents_));
    if (!out.ok && !stoppedAt_.empty()) h.report(kStoppedAt + stoppedAt_);
  }
  return out;
}

}  // namespace

std::string refusedDocument(Runtime& rt, int line) {
  // A field as the file gave it: a text, or a number's digits.
  auto text = [&rt](const char* name) {
    Value v = readField(rt, name);
    // Formatted without decimals in a width of 20 and then trimmed, so 123 becomes "123".
    if (v.isNum()) return trimBlanks(formatNumber(v.num(), 20, 0));
    return v.isText() ? trimBlanks(v.str()) : std::string();
  };
  // Fields start as nil in newRecord, and a field the record lacks also reads as nil; an importer
  // without document fields therefore falls to the item branch.
  auto given = [&rt](const char* name) { return !readField(rt, name).isNil(); };
  std::string where;
  if (given("JRN_COD") || given("DOC_NR")) {
    where = "documentul " + text("JRN_COD") + "/" + text("DOC_TIP") + "/" + text("DOC_NR");
    if (!text("JRN_NR").empty()) where += " (nr. " + text("JRN_NR") + ")";
  } else if (given(col::COD)) {
    where = "articolul " + text(col::COD);
  }
  if (line > 0) where += std::string(where.empty() ? "" : ", ") + "linia " + std::to_string(line);
  return where;
}

std::string importReport(const std::string& code, int documents) {
  return "Import " + trimBlanks(code) + ": " + std::to_string(documents) + " documente";
}

PackageHooks& packageHooks(Runtime& rt) {
  return rt.ext<PackageHooks>();
}

void tellPackage(Runtime& rt, const std::string& text) {
  PackageHooks& h = packageHooks(rt);
  if (h.tell)
    h.tell(text);
  else
    rundata::sayError(rt, text);
}

ImportOutcome runImport(Runtime& rt, const Importer& imp) {
  Runtime::Frame frame(rt, "PAC_IMPORT");
  // Declared inside the PAC_IMPORT frame, as is the package record that run() creates, so neither
  // replaces a variable of the caller.
  rt.declarePrivate("X_OPER", Value::chr("O"));
  auto& areas = coreState(rt).areas;
  int keep = areas.current();
  ImportOutcome out = ImportRun(rt, imp).run();
  areas.select(keep);
  return out;
}

}  // namespace qv::packages
