// The rows generated for a document paid on the spot. See generated_row.h.
//
// Layer: cash.
#include "cash/generated_row.h"

#include <cstdio>
#include <vector>

#include "cash/row_defaults.h"
#include "cash/row_entity.h"
#include "cash/sheet_numbers.h"
#include "core/by_name.h"
#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/journal.h"
#include "core/register_records.h"
#include "core/status_text.h"
#include "entity/record/buffer.h"
#include "entity/record/held_lock.h"
#include "entity/record/run_tables.h"
#include "platform/table/kept_place.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"

namespace qv::cash {
namespace {

using rundata::date;
using rundata::num;
using rundata::put;
using rundata::text;

// Creates, cancels and reads the single row of inc that settles a given document, with
// GeneratedRow carrying the request in and the row's values or a refusal text out. The three entry
// points open the tables through Tables and find the row with findRow, which is stricter about the
// journal when adding. The two that write also hold the lock of inc from before the search until
// after the write, and change records only inside a transaction. When adding, confirm stands
// between the lookup and the write and may change the values or refuse them.
constexpr const char* kUpdating = "Se actualizeaza fisierul Incasari/plati";
constexpr const char* kWriteFailed = "Eroare la scrierea in Incasari/plati";
constexpr const char* kLocked = "Fisierul Incasari/plati este blocat de alt utilizator";
constexpr const char* kNoAccess = "Acces interzis la Incasari/plati";
constexpr const char* kForeignJournal = "Moneda jurnalului # moneda inregistrarii !";

bool contains(const std::string& s, char c) {
  return s.find(c) != std::string::npos;
}
std::string closedText(const std::string& journal, const std::string& sheet) {
  return "fila " + trimBlanks(journal) + "/" + trimBlanks(sheet) + " este inchisa";
}

// The tables of a run, opened when the caller had not, closed at its end;
// the caller's work area comes back.
class Tables {
 public:
  // The caller's work area is noted before openTables can change it. opened_ receives the tables
  // opened by this run, and only those are closed again by the destructor.
  explicit Tables(Runtime& rt) : rt_(rt), area_(coreState(rt).areas.current()) {
    ok_ = rundata::openTables(rt, {"inc", "tdoc", "tjur"}, &opened_);
  }
  ~Tables() {
    rundata::closeTables(rt_, opened_);
    coreState(rt_).areas.select(area_);
  }
  bool ok() const { return ok_; }
  // Dereferences the area without a check, so ok() has to be asked first.
  table::Table& inc() const { return *rundata::area(rt_, "inc"); }
  // X_ACCESTEST(operation) on inc.
  bool allowed(const char* operation) {
    // The access function takes no table argument, so inc is made the current area for the call
    // and the caller's area is selected again afterwards.
    auto& areas = coreState(rt_).areas;
    areas.select(areas.areaOf("inc"));
    std::optional<Value> a = callByName(rt_, "X_ACCESTEST", {Value::chr(operation)});
    areas.select(area_);
    // Only a logical false denies access; no result, or one of another type, allows it.
    return !a || !a->isLogical() || a->logical();
  }

 private:
  Runtime& rt_;
  int area_;
  std::vector<std::string> opened_;
  bool ok_ = false;
};

// The currency of the journal's opening row; nullopt when it has none (its
// first row in order 1 is no balance row).
std::optional<std::string> openingCurrency(table::Table& inc, const std::string& journal) {
  // Padding to the full field width keeps "MI" from matching a journal "MIC", since "MI   " and
  // "MIC  " differ.
  const std::string code = padRight(journal, 5);
  (void)inc.setOrder(1);
  // A soft seek may stop on the next higher key when the journal has no rows, so the loop compares
  // the code itself.
  for ((void)inc.seek(Value::chr(code), table::SeekMode::Soft); !inc.eof(); (void)inc.skip(1)) {
    if (text(inc, col::NRJUR) != code) break;
    if (inc.deleted()) continue;
    // The first live row decides alone; a balance row further down does not count.
    if (text(inc, col::TIPIP) != "S") break;
    // An empty text here is an answer, namely a journal without a foreign currency, and differs
    // from nullopt, which addGenerated reports as a journal not opened.
    return trimBlanks(text(inc, col::MONEDA));
  }
  return std::nullopt;
}

// The first generated row of the settled document (order 3) in a journal
// beginning with `journal`; with `orOpen` also a row not validated of that
// very journal, and only of the given number when it is not empty.
std::uint32_t findRow(table::Table& inc, const GeneratedRow& g, bool forAdd) {
  // The key of order 3 is six characters of document number and one of kind, so both parts are
  // padded before they are joined and compared.
  const std::string key = padRight(g.settled, 6) + padRight(g.settledKind, 1);
  // When adding, the code is padded and must match in full. Otherwise it is a prefix: "MI" finds a
  // row in "MIC  " as well.
  const std::string journal = forAdd ? padRight(g.journal, 5) : rtrimBlanks(g.journal);
  const std::string number = trimBlanks(g.number);
  (void)inc.setOrder(3);
  for ((void)inc.seek(Value::chr(key), table::SeekMode::Soft); !inc.eof(); (void)inc.skip(1)) {
    if (text(inc, col::NRFAC) + text(inc, col::TIPFACT) != key) break;
    if (inc.deleted()) continue;
    const std::string j = text(inc, col::NRJUR), state = text(inc, col::STARE);
    if (forAdd) {
      // A validated row without the generated mark, such as "V  ", is passed over. A "VF " row is
      // accepted, so that addGenerated can refuse the duplicate instead of writing a second row.
      if (j != journal || !(contains(state, 'F') || trimBlanks(state).empty())) continue;
      if (!number.empty() && trimBlanks(text(inc, col::NRDOC)) != number) continue;
    } else if (j.compare(0, journal.size(), journal) != 0 || !contains(state, 'F')) {
      continue;
    }
    return inc.recNo();
  }
  // Record numbers start at 1, so 0 can stand for no row.
  return 0;
}

// The row's values into the arguments handed back.
void handBack(table::Table& inc, GeneratedRow& g, bool all) {
  // With all false, only the sheet, dates, number and amount are taken from the row; the journal,
  // type, partner and account stay as the caller gave them, ready to be written.
  g.sheet = text(inc, col::NRFILA);
  g.day = date(inc, col::DATA);
  g.number = text(inc, col::NRDOC);
  g.documentDay = date(inc, col::DATADOC);
  g.amount = num(inc, col::SUMA);
  if (!all) return;
  g.journal = text(inc, col::NRJUR);
  g.type = text(inc, col::TIPDOC);
  g.explanation = text(inc, col::OBS1FAC);
  g.partnerKind = text(inc, col::TIPPART);
  g.partnerCode = text(inc, col::PARTENER);
  g.partnerName = text(inc, col::OBSPART);
  g.account = text(inc, col::CONTCR);
}

// A transaction of its own when the caller has none.
class OwnTransaction {
 public:
  explicit OwnTransaction(Runtime& rt) : journal_(runJournal(rt)) {
    // With a transaction already active, own_ stays false and ok_ true: the writes join the
    // caller's transaction, and ending it or rolling it back is left to the caller.
    if (journal_.active()) return;
    std::optional<bool> begun = journal_.begin();
    own_ = begun && *begun;
    ok_ = own_;
  }
  ~OwnTransaction() {
    // Reached with own_ still set only when done() was not called, so an early return after a
    // failed write undoes the work.
    if (own_) (void)journal_.rollback();
  }
  bool ok() const { return ok_; }
  Journal& journal() { return journal_; }
  void done() {
    if (own_) journal_.end();
    own_ = false;
  }

 private:
  Journal& journal_;
  bool own_ = false, ok_ = true;
};

// The confirmation: INC_GETCH over the buffer INC_ of a frame of its own,
// then its values checked again. "" when accepted.
struct Confirmed {
  // Also the value in force when addGenerated skips confirm.
  bool accepted = true;
  std::string refusal;
};
Confirmed confirm(Runtime& rt, table::Table& inc, GeneratedRow& g, const std::string& kind,
                  std::uint32_t found, bool closed) {
  Confirmed c;
  {
    // The INC_ variables belong to this frame, so the form's results must be copied into g before
    // the block ends.
    Runtime::Frame frame(rt, "INC_GETCH");
    entity::declareBuffer(rt, *incDefinition());
    auto set = [&](const char* f, Value v) { rt.setVar(std::string("INC_") + f, std::move(v)); };
    set(col::NRJUR, Value::chr(padRight(g.journal, 5)));
    set(col::NRFILA, Value::chr(padRight(g.sheet, 6)));
    set(col::DATA, Value::date(g.day));
    set(col::TIPIP, Value::chr(kind));
    set(col::TIPDOC, Value::chr(padRight(g.type, 5)));
    set(col::NRDOC, Value::chr(padRight(g.number, 20)));
    set(col::DATADOC, Value::date(g.documentDay));
    set(col::SUMA, Value::num(g.amount, 12, 2));
    std::optional<Value> ok =
        callByName(rt, "INC_GETCH", {Value::logical(found != 0), Value::logical(closed)});
    // A form that gives no logical result counts as consent, so the given values go through.
    c.accepted = !ok || !ok->isLogical() || ok->logical();
    auto get = [&](const char* f) { return rt.getVar(std::string("INC_") + f); };
    if (Value v = get(col::NRFILA); v.isText()) g.sheet = v.str();
    if (Value v = get(col::DATA); v.isDate()) g.day = v.date();
    if (Value v = get(col::NRDOC); v.isText()) g.number = v.str();
    if (Value v = get(col::DATADOC); v.isDate()) g.documentDay = v.date();
    // Rounded here because addGenerated later compares the amount with 0.
    if (Value v = get(col::SUMA); v.isNum()) g.amount = roundDecimal(v.num(), 2);
  }
  // Declining is not a refusal: the text stays empty and addGenerated goes on to remove the row. A
  // closed sheet's row will not be written, so its values need no checks.
  if (!c.accepted || closed) return c;
  // The form's rules again, whatever the form let through.
  const Value month = rt.getVar("DATAVELTO");
  // The first failing rule gives the text. With DATAVELTO at 2024-03-01 the date 2024-03-31 passes
  // and 2024-04-01 does not; without a month any non-empty date passes. The number comes last
  // because its search uses the sheet and dates checked before it, and self keeps a reused row
  // from clashing with itself.
  if (trimBlanks(g.sheet).empty())
    c.refusal = "Nr.fila este vid !";
  else if (sheetClosed(inc, padRight(g.journal, 5), padRight(g.sheet, 6)))
    c.refusal = closedText(g.journal, g.sheet);
  else if (g.day.empty() ||
           (month.isDate() && !month.date().empty() &&
            (g.day.year() != month.date().year() || g.day.month() != month.date().month())))
    c.refusal = "Data nu este in luna curenta !";
  else if (trimBlanks(g.number).empty())
    c.refusal = "Nr.document absent !";
  else if (numberTaken(inc, {.journal = padRight(g.journal, 5),
                             .sheet = padRight(g.sheet, 6),
                             .kind = kind,
                             .type = padRight(g.type, 5),
                             .number = padRight(g.number, 20),
                             .day = g.day,
                             .documentDay = g.documentDay,
                             .add = found == 0,
                             .self = found}))
    c.refusal = "Numar document existent !";
  return c;
}

// Writes the generated row (found: its record; else a new one appended).
Status writeRow(Journal& jrn, table::Table& inc, std::uint32_t found, const GeneratedRow& g,
                const std::string& kind, const std::string& updId) {
  // A reused row is journalled while inc still stands on its unchanged values, before the first
  // put.
  if (found) {
    (void)inc.goTo(found);
    jrn.write(inc, "inc", found, 'E');
  } else if (Status st = jrn.appendRecord(inc, "inc"); !st.ok()) {
    return st;
  }
  const double amount = roundDecimal(g.amount, 2);
  // The chain stops at the first put that fails, leaving a half-filled record for the
  // transaction's rollback. MONEDA is blank and SUMAVAL 0 because currency journals were refused
  // earlier. NB_UPD starts at 0 for a new row and moves to the next counter value for a reused
  // one.
  bool ok =
      put(inc, col::NRJUR, Value::chr(padRight(g.journal, 5))) &&
      put(inc, col::NRFILA, Value::chr(padRight(g.sheet, 6))) &&
      put(inc, col::DATA, Value::date(g.day)) && put(inc, col::TIPIP, Value::chr(kind)) &&
      put(inc, col::TIPDOC, Value::chr(padRight(g.type, 5))) &&
      put(inc, col::MODEL, Value::chr("A")) &&
      put(inc, col::NRDOC, Value::chr(padRight(g.number, 20))) &&
      put(inc, col::DATADOC, Value::date(g.documentDay)) &&
      put(inc, col::NRFAC, Value::chr(padRight(g.settled, 6))) &&
      put(inc, col::TIPFACT, Value::chr(padRight(g.settledKind, 1))) &&
      put(inc, col::OBS1FAC, Value::chr(padRight(g.explanation, 40))) &&
      put(inc, col::TIPPART, Value::chr(padRight(g.partnerKind, 1))) &&
      put(inc, col::PARTENER, Value::chr(padRight(g.partnerCode, 7))) &&
      put(inc, col::OBSPART, Value::chr(padRight(g.partnerName, 40))) &&
      put(inc, col::CONTCR, Value::chr(padRight(g.account, 11))) &&
      put(inc, col::SUMAVAL, Value::num(0)) && put(inc, col::MONEDA, Value::chr("   ")) &&
      put(inc, col::SUMA, Value::num(amount)) && put(inc, col::SUMAFAC, Value::num(amount)) &&
      put(inc, col::STARE, Value::chr("VF ")) && put(inc, col::UPD_ID, Value::chr(updId)) &&
      put(inc, col::NB_UPD, Value::num(found ? entity::nextCounter(num(inc, col::NB_UPD)) : 0));
  if (!ok) return Status(StatusCode::Invalid, inc.path());
  return inc.flush();
}

}  // namespace

// The locals are destroyed in reverse order, which the early returns rely on: a transaction of its
// own is rolled back first, then the lock, the record position and the tables are given back.
std::optional<bool> addGenerated(Runtime& rt, GeneratedRow& g) {
  g.message.clear();
  Tables tables(rt);
  if (!tables.ok()) {
    g.message = "Fisierul Incasari/plati nu poate fi deschis";
    return false;
  }
  if (!tables.allowed("A")) {
    g.message = kNoAccess;
    return false;
  }
  table::Table& inc = tables.inc();
  table::KeptPlace place(inc);
  // 1. The journal's opening row.
  const std::optional<std::string> currency = openingCurrency(inc, g.journal);
  if (!currency) {
    g.message = "Jurnalul " + trimBlanks(g.journal) + " nu este deschis";
    return std::nullopt;
  }
  // 2. The type, model "A", not one of VAT only.
  const std::string type = padRight(g.journal, 5) + padRight(g.type, 5);
  // The lookup key is journal and type at five characters each plus the model, for example "MIC
  // CHIT A".
  if (!callByNameRequired(rt, "SR_TDOC", {Value::chr(type + "A")}).logical()) {
    g.message = "Tip document " + type + " absent";
    return false;
  }
  const std::string flags = rundata::typeFlags(rt, g.journal, g.type);
  if (contains(flags, 'T')) {
    g.message = "T.doc." + type + " parametrizat pt.TVAI/TVAP";
    return false;
  }
  // 3. The lock; a currency journal keeps no generated rows.
  entity::HeldLock lock(rt, "inc");
  // Taken before findRow, so that no other user can change or add the row between the search and
  // the write.
  if (!lock.ok()) {
    g.message = kLocked;
    return false;
  }
  if (!currency->empty()) {
    g.message = kForeignJournal;
    return false;
  }
  // 4 - 5. The row to reuse, or the defaults of a new one.
  const std::uint32_t found = findRow(inc, g, true);
  // Kept apart because handBack overwrites g.amount with the stored sum. A cancelled row holds 0,
  // and a new request for 50 must still come out as 50.
  const double given = roundDecimal(g.amount, 2);
  std::string kind;
  bool closed = false;
  if (found) {
    (void)inc.goTo(found);
    kind = text(inc, col::TIPIP);
    const std::string journal = text(inc, col::NRJUR), sheet = text(inc, col::NRFILA);
    // The goTo after this check brings inc back to the found row, whatever record the check ended
    // on.
    closed = sheetClosed(inc, journal, sheet);
    (void)inc.goTo(found);
    // 6. A closed sheet, a row generated and validated already.
    if (closed && num(inc, col::SUMA) != given) {
      g.message = closedText(journal, sheet);
      return false;
    }
    const std::string state = text(inc, col::STARE);
    // Both letters are needed for a refusal, so "F  " left by a cancellation and a blank state can
    // be taken over.
    if (contains(state, 'F') && contains(state, 'V')) {
      g.message = "exista deja inreg. generata: " + trimBlanks(journal) + "/" + trimBlanks(sheet);
      return false;
    }
    handBack(inc, g, false);
    g.amount = given;
  } else {
    RowDefaults d = proposeRow(rt, inc, padRight(g.journal, 5), "", padRight(g.type, 5), "A", 0);
    kind = d.kind;
    // Proposed values fill only what the caller left empty.
    if (trimBlanks(g.sheet).empty()) g.sheet = d.sheet;
    if (g.day.empty()) g.day = d.day;
    if (trimBlanks(g.number).empty()) g.number = d.number;
    // Must follow the line that settles g.day, which is the fallback when no document date is
    // proposed.
    if (g.documentDay.empty()) g.documentDay = d.documentDay.empty() ? g.day : d.documentDay;
  }
  // 7. The VAT operation of the settling document.
  const Value op = rt.getVar(kind == "I" ? "XF_OPTVA" : "XR_OPTVA");
  // Income rows read the XF_ variable and others the XR_ one; a value that is not text counts as
  // no such operation.
  const bool onCollection = op.isText() && contains(op.str(), 'z');
  // 8. The confirmation, then the row written or taken away.
  Confirmed c;
  if (!onCollection) c = confirm(rt, inc, g, kind, found, closed);
  if (!c.refusal.empty()) {
    g.message = c.refusal;
    return false;
  }
  // Returning before the transaction means that a closed row also survives the cases below that
  // would delete it.
  if (closed) return true;  // 9. a closed sheet's row stays as it is
  OwnTransaction tx(rt);
  if (!tx.ok()) {
    g.message = "Tranzactie JURVELTO neterminata !";
    return false;
  }
  // Three cases lead to removal instead of writing: the "z" operation, a declined form and an
  // amount that rounds to zero, such as 0.004.
  const bool write = !onCollection && c.accepted && roundDecimal(g.amount, 2) != 0;
  if (write) {
    rundata::sayWarning(rt, kUpdating, 0.01);
    const Value id = rt.getVar(kind == "I" ? "XF_UPD_ID" : "XR_UPD_ID");
    if (Status st = writeRow(tx.journal(), inc, found, g, kind, id.isText() ? id.str() : "");
        !st.ok()) {
      g.message = diskFullOr(st, kWriteFailed);
      return false;
    }
  } else {
    // With no row found, the amount going back as 0 is the whole effect, and the call still
    // succeeds.
    g.amount = 0;
    if (found) {
      (void)inc.goTo(found);
      tx.journal().write(inc, "inc", found, 'D');
      Status st = inc.deleteRecord();
      if (st.ok()) st = inc.flush();
      if (!st.ok()) {
        g.message = diskFullOr(st, kWriteFailed);
        return false;
      }
    }
  }
  // The returns above skip this line, which leaves the rollback to the destructor.
  tx.done();
  return true;
}

// The row is kept rather than deleted: it loses its "V" and its amounts, and addGenerated can find
// it again by the settled document.
bool cancelGenerated(Runtime& rt, GeneratedRow& g) {
  g.message.clear();
  // As a prefix, the default covers the journals whose code begins with MI.
  if (trimBlanks(g.journal).empty()) g.journal = "MI";
  // The values handed back start blank.
  const GeneratedRow asked = g;
  // The search below uses the copy, since g now holds blanks. A refusal or a missing row therefore
  // hands back empty values and the amount 0.
  g = GeneratedRow{.journal = asked.journal,
                   .sheet = std::string(6, ' '),
                   .type = std::string(5, ' '),
                   .number = std::string(20, ' '),
                   .settled = asked.settled,
                   .settledKind = asked.settledKind,
                   .explanation = std::string(40, ' '),
                   .partnerKind = " ",
                   .partnerCode = std::string(7, ' '),
                   .partnerName = std::string(20, ' '),
                   .account = std::string(11, ' ')};
  Tables tables(rt);
  if (!tables.ok()) {
    g.message = "Fisierul Incasari/plati nu poate fi deschis";
    return false;
  }
  if (!tables.allowed("E")) {
    g.message = kNoAccess;
    return false;
  }
  table::Table& inc = tables.inc();
  table::KeptPlace place(inc);
  entity::HeldLock lock(rt, "inc");
  if (!lock.ok()) {
    g.message = kLocked;
    return false;
  }
  const std::uint32_t found = findRow(inc, asked, false);
  // Having nothing to cancel counts as success.
  if (!found) return true;
  (void)inc.goTo(found);
  const std::string journal = text(inc, col::NRJUR), sheet = text(inc, col::NRFILA);
  const bool closed = sheetClosed(inc, journal, sheet);
  (void)inc.goTo(found);
  if (closed) {
    g.message = closedText(journal, sheet);
    return false;
  }
  // A row cancelled before, with state "F  ", ends here too. The check also guarantees that the
  // erase below finds its letter.
  if (!contains(text(inc, col::STARE), 'V')) {
    g.message = "inregistrare nevalidata";
    return false;
  }
  OwnTransaction tx(rt);
  if (!tx.ok()) {
    g.message = "Tranzactie JURVELTO neterminata !";
    return false;
  }
  rundata::sayWarning(rt, kUpdating, 0.01);
  // Comes before the amounts are cleared, so the caller learns the cancelled sum: a row of 50
  // hands back 50 and is left at 0.
  handBack(inc, g, true);
  tx.journal().write(inc, "inc", found, 'E');
  std::string state = text(inc, col::STARE);
  state.erase(state.find('V'), 1);
  // Erasing "V" from "VF " leaves two characters, and the padding restores the field's width of
  // three.
  const bool ok = put(inc, col::STARE, Value::chr(padRight(state, 3))) &&
                  put(inc, col::SUMA, Value::num(0)) && put(inc, col::SUMAFAC, Value::num(0)) &&
                  put(inc, col::NB_UPD, Value::num(entity::nextCounter(num(inc, col::NB_UPD))));
  const Status st = ok ? inc.flush() : Status(StatusCode::Invalid, inc.path());
  if (!st.ok()) {
    g.message = diskFullOr(st, kWriteFailed);
    return false;
  }
  tx.done();
  return true;
}

// Takes no lock and changes no record. False covers both tables that do not open and a missing
// row, with the message left empty in either case.
bool readGenerated(Runtime& rt, GeneratedRow& g) {
  g.message.clear();
  if (trimBlanks(g.journal).empty()) g.journal = "MI";
  Tables tables(rt);
  if (!tables.ok()) return false;
  table::Table& inc = tables.inc();
  table::KeptPlace place(inc);
  const std::uint32_t found = findRow(inc, g, false);
  if (!found) return false;
  (void)inc.goTo(found);
  handBack(inc, g, true);
  return true;
}

}  // namespace qv::cash
