// The corrections and recodings. See corrections.h.
//
// Layer: maintenance utility.
#include "programs/utility/corrections.h"

#include <cmath>
#include <set>

#include "core/access.h"
#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/journal.h"
#include "core/register_records.h"
#include "core/tables.h"
#include "entity/record/buffer.h"
#include "entity/record/held_lock.h"
#include "entity/record/key_rows.h"
#include "entity/record/run_tables.h"
#include "platform/table/kept_place.h"
#include "platform/value/datefmt.h"
#include "platform/value/text.h"

namespace qv::utility {
namespace {

using rundata::keyRows;
using rundata::num;
using rundata::text;

constexpr const char* kUnfinished = "Tranzactie JURVELTO neterminata !";
constexpr const char* kRestoreFailed = "Eroare restaurare tranzactie: JURVELTO !";
// Answered when the exclusive hold fails in the renumbering and the receipt move, and by
// recodeItem when one of its tables has no open area.
constexpr const char* kNotExclusive = "Fisierele nu pot fi deschise EXCLUSIV !";
constexpr const char* kRefused = "Acces refuzat !";

// The same list serves the hold, the release and the transaction, so the three cannot drift apart.
// Its first entry is the name inTransaction puts in its general failure message.
const std::vector<std::string>& recodingTables() {
  static const std::vector<std::string> t = {"nomm", "lotm", "facr", "furn", "clie", "lotf"};
  return t;
}
// fac is only read by the move, for the invoice date and state, but it is held with the others so
// that neither can change between the choice of the exit lots and their rewriting.
const std::vector<std::string>& moveTables() {
  static const std::vector<std::string> t = {"nomm", "lotm", "facr", "fac"};
  return t;
}

// Dereferences without a test: the alias must already be open, so callers come here only after
// their opening, hold or area check has succeeded.
table::Table& areaOf(Runtime& rt, const char* alias) {
  return *rundata::area(rt, alias);
}

// Whether the edit right on the alias's table is granted (the refusal
// window is the gate's own).
bool editAllowed(Runtime& rt, const char* alias) {
  auto& areas = coreState(rt).areas;
  const int caller = areas.current();
  // The access test is given no alias; it works on the current area, so the table's area is
  // selected for the call and the caller's put back afterwards, whatever the answer.
  areas.select(areas.areaOf(alias));
  const bool ok = x_AccesTest(rt, "E");
  areas.select(caller);
  return ok;
}

// Opens the aliases exclusively, closing them first; false (none kept)
// when one is in use elsewhere.
bool holdExclusively(Runtime& rt, const std::vector<std::string>& aliases,
                     std::optional<double> wait) {
  rundata::closeTables(rt, aliases);
  auto& areas = coreState(rt).areas;
  const int caller = areas.current();
  const bool had = h_UseAlias(rt, aliases, nullptr, "E", wait);
  areas.select(caller);
  // Some of the aliases may have opened before one was refused. Dropping them here means a caller
  // that gets false has nothing to close.
  if (!had) rundata::closeTables(rt, aliases);
  return had;
}

// One transaction around `work`: committed when it answers true, rolled
// back otherwise (or when it throws). False when it did not commit.
bool inTransaction(Runtime& rt, const std::vector<std::string>& tables, std::string* error,
                   const std::function<bool()>& work) {
  Journal& j = runJournal(rt);
  // An empty answer and a false one both mean that no transaction is open; `work` is then not run,
  // so nothing needs rolling back.
  std::optional<bool> begun = j.begin();
  if (!begun || !*begun) {
    *error = kUnfinished;
    return false;
  }
  bool ok = false;
  try {
    ok = work();
  } catch (...) {
    // An exception takes the same rollback as a false answer, then goes on to the caller; `error`
    // is not filled on this path.
    rundata::rollbackOrEnd(rt, "", tables, kRestoreFailed);
    throw;
  }
  if (ok) {
    j.end();
    return true;
  }
  rundata::rollbackOrEnd(rt, "", tables, kRestoreFailed);
  // A message already set by `work` is kept. Otherwise the first table of the list is named,
  // whichever table the failure came from: a failed recoding names nomm even when a facr row was
  // refused.
  if (error->empty()) *error = "Modificare nereusita: " + tables.front();
  return false;
}

// Writes one field of records of an exclusively held table inside the
// transaction: the images first (one batch), then the values.
bool rewrite(Runtime& rt, table::Table& t, const std::string& alias,
             const std::vector<std::uint32_t>& rows, const char* field, const Value& v) {
  // No rows counts as success and leaves the journal untouched, which lets recodeItem pass its
  // lists without testing them.
  if (rows.empty()) return true;
  // The images must be in the journal before the first put, since a rollback restores from them.
  // The rows are then reached by record number, so changing a key field cannot disturb the walk.
  runJournal(rt).writeBatch(t, alias, rows);
  // Field positions count from 1 and 0 means the field is absent; a table without NB_UPD is
  // therefore written without moving a counter.
  const int pos = t.fieldPos(field), upd = t.fieldPos(col::NB_UPD);
  for (std::uint32_t r : rows) {
    if (!t.goTo(r).ok() || !t.put(pos, v).ok()) return false;
    if (upd && !t.put(upd, Value::num(entity::nextCounter(num(t, col::NB_UPD)))).ok()) return false;
  }
  // A failed flush counts as a failed write, so the surrounding transaction is rolled back instead
  // of committed.
  return t.flush().ok();
}

// Deletes one record inside the transaction. The 'D' entry is written first, while the record is
// still there to be imaged; edits of a single record use 'E' in the same way.
bool remove(Runtime& rt, table::Table& t, const std::string& alias, std::uint32_t r) {
  if (!t.goTo(r).ok()) return false;
  runJournal(rt).write(t, alias, r, 'D');
  return t.deleteRecord().ok();
}

// Record 50 of 200 gives 25. An empty table gives 100, which also avoids the division by zero.
double percentOf(table::Table& t, std::uint32_t count) {
  return count ? 100.0 * t.recNo() / count : 100.0;
}

// Gives a code exactly `width` characters: trailing blanks go, blanks are added, the excess is
// cut. Keys are made by joining codes end to end, so a part of another length would shift all that
// follows it. "AB" at width 15 becomes AB and 13 blanks; leading blanks are kept.
std::string padded(const std::string& code, std::size_t width) {
  return padRight(rtrimBlanks(code), width).substr(0, width);
}

}  // namespace

std::optional<ExitField> exitFieldOf(const std::string& what) {
  // Outer blanks are ignored, but the case of the letters must match.
  const std::string w = trimBlanks(what);
  if (w == col::PUCONT) return ExitField::BookPrice;
  if (w == col::GRUPA) return ExitField::Group;
  return std::nullopt;
}

// ---- COR_IES ------------------------------------------------------------------

CorrectionResult correctExitLots(Runtime& rt, ExitField what, const CorrectionUi& ui) {
  CorrectionResult out;
  std::vector<std::string> opened;
  if (!rundata::openTables(rt, {"tran", "lotm", "fac", "facr"}, &opened)) {
    // The opening may have failed partway, so what did open is closed here as well.
    rundata::closeTables(rt, opened);
    out.error = "Fisierele nu pot fi deschise !";
    return out;
  }
  if (!editAllowed(rt, "facr")) {
    rundata::closeTables(rt, opened);
    out.error = kRefused;
    return out;
  }
  out.started = true;
  table::Table &facr = areaOf(rt, "facr"), &lotm = areaOf(rt, "lotm");
  const char* field = what == ExitField::BookPrice ? col::PUCONT : col::GRUPA;
  // The price has different names on the two sides, PCONT in the stock lot and PUCONT in the exit
  // lot; the group is GRUPA in both.
  const char* source = what == ExitField::BookPrice ? col::PCONT : col::GRUPA;
  {
    // These two live in an inner block so that they are destroyed, and the places put back, before
    // the tables are closed below.
    table::KeptPlace keepLines(facr), keepLots(lotm);
    (void)facr.setOrder(0);
    (void)lotm.setOrder(3);
    const std::uint32_t count = facr.lastRec();
    bool going = true;
    // Natural order keeps the walk independent of the values written and makes the record number,
    // and so the percentage, only rise. Deleted lines still advance the progress.
    for ((void)facr.goTop(); going && !facr.eof(); (void)facr.skip(1)) {
      if (ui.progress) ui.progress(percentOf(facr, count));
      if (facr.deleted()) continue;
      const std::string item = text(facr, col::CODMAT), store = text(facr, col::GEST),
                        receipt = text(facr, col::NRTRAN);
      // The key narrows to item and store, the condition to the receipt; the first lot that
      // matches supplies the value.
      const std::vector<std::uint32_t> lot = keyRows(
          lotm, 3, item + store, [&](table::Table& l) { return text(l, col::NRTRAN) == receipt; });
      if (lot.empty()) {
        const std::string e = "Lotul de iesire: " + text(facr, col::NRFAC) + " " + item + " " +
                              store + " " + receipt + " --> lipseste intarea";
        // Without an error callback the run carries on past the missing lot. When the callback
        // answers false, `finished` stays false and `error` stays empty, which is how a caller
        // tells an interruption from a failure.
        if (ui.error && !ui.error(e)) going = false;
        continue;
      }
      (void)lotm.goTo(lot.front());
      // Only the price is left alone for these lots; their group is still copied.
      if (what == ExitField::BookPrice && trimBlanks(text(lotm, col::METSTOC)) == "CMPL") continue;
      const Value wanted = lotm.get(lotm.fieldPos(source));
      const Value now = facr.get(facr.fieldPos(field));
      // Prices count as different from half a hundredth upwards: 12.344 against 12.340 is left as
      // it is, 12.35 against 12.34 is rewritten. Groups are compared as exact text.
      const bool differs = what == ExitField::BookPrice
                               ? std::fabs(wanted.num() - now.num()) >= 0.005
                               : wanted.str() != now.str();
      if (!differs) continue;
      // Taken only once a difference is found, so lines that already agree are never locked. It is
      // local to the loop body and ends with this line.
      entity::HeldLock lock(rt, "facr", entity::kCurrentRecord);
      if (!lock.ok()) {
        out.error = "Inregistrarea nu poate fi blocata !";
        going = false;
        break;
      }
      if (!rundata::put(facr, field, wanted) ||
          !rundata::put(facr, col::NB_UPD,
                        Value::num(entity::nextCounter(num(facr, col::NB_UPD))))) {
        out.error = "Modificare nereusita: " + facr.path();
        going = false;
        break;
      }
      ++out.changed;
    }
    out.finished = going;
  }
  rundata::closeTables(rt, opened);
  return out;
}

// ---- COR_CODECH -----------------------------------------------------------------

std::vector<std::string> equivalenceNumbers(const std::vector<std::string>& codes, int width) {
  // `width` must not be negative, as it is converted to an unsigned size.
  const std::size_t w = static_cast<std::size_t>(width);
  const std::string zero = padLeft("0", w);
  std::vector<std::string> out;
  out.reserve(codes.size());
  int n = 0;
  std::optional<std::string> run;
  for (const std::string& c : codes) {
    const std::string code = padRight(c, w).substr(0, w);
    // In width 5 the limit is four blanks and a 0, and a blank sorts below the digit, so a blank
    // code falls here and takes no number.
    if (code < zero) {
      out.push_back(code);
      continue;
    }
    // Only the previous run is remembered, so equal codes must be neighbours in the input. In
    // width 5, a blank code, then 3, 3 and 12, all right-aligned, give blank, 1, 1 and 2.
    if (!run || *run != code) {
      run = code;
      ++n;
    }
    out.push_back(padLeft(std::to_string(n), w));
  }
  return out;
}

CorrectionResult renumberEquivalences(Runtime& rt, const CorrectionUi& ui) {
  CorrectionResult out;
  if (!holdExclusively(rt, {"nomm"}, ui.openWait)) {
    out.error = kNotExclusive;
    return out;
  }
  out.started = true;
  table::Table& nomm = areaOf(rt, "nomm");
  const int pos = nomm.fieldPos(col::COD_ECH);
  // The width comes from the table's own definition, where the list counts from 0 and positions
  // from 1.
  const int width = pos ? nomm.fields()[static_cast<std::size_t>(pos - 1)].width : 5;
  if (ui.message) ui.message("Asteptati ...");
  // The list first: the records keep their old codes while it is read.
  std::vector<std::uint32_t> rows;
  std::vector<std::string> codes;
  (void)nomm.setOrder(5);
  for ((void)nomm.goTop(); !nomm.eof(); (void)nomm.skip(1)) {
    if (nomm.deleted()) continue;
    // The two lists grow together: entry i of `rows`, `codes` and later `fresh` all speak of the
    // same record.
    rows.push_back(nomm.recNo());
    codes.push_back(text(nomm, col::COD_ECH));
  }
  const std::vector<std::string> fresh = equivalenceNumbers(codes, width);
  std::vector<std::uint32_t> changing;
  // Records whose code comes out unchanged are neither journalled nor written, and their update
  // counter stays.
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (fresh[i] != padRight(codes[i], static_cast<std::size_t>(width)))
      changing.push_back(rows[i]);
  out.finished = inTransaction(rt, {"nomm"}, &out.error, [&] {
    if (changing.empty()) return true;
    runJournal(rt).writeBatch(nomm, "nomm", changing);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      // This must remain the same test as the one that filled `changing`; a record passing here
      // but not there would be written without an image to restore.
      if (fresh[i] == padRight(codes[i], static_cast<std::size_t>(width))) continue;
      if (!nomm.goTo(rows[i]).ok() || !nomm.put(pos, Value::chr(fresh[i])).ok() ||
          !rundata::put(nomm, col::NB_UPD, Value::num(entity::nextCounter(num(nomm, col::NB_UPD)))))
        return false;
      ++out.changed;
    }
    return nomm.flush().ok();
  });
  // The count rose inside the transaction, and a rollback has undone those writes.
  if (!out.finished) out.changed = 0;
  if (ui.message) ui.message("");
  rundata::closeTables(rt, {"nomm"});
  return out;
}

// ---- TRA_NOMM -------------------------------------------------------------------

std::string checkRecoding(Runtime& rt, const std::string& oldCode, const std::string& newCode) {
  if (trimBlanks(newCode).empty()) return kNoNewCode;
  const std::string from = padded(oldCode, 15), to = padded(newCode, 15);
  // Compared at full width, so codes that differ only in trailing blanks, or beyond the 15th
  // character, are the same code.
  if (from == to) return kSameCodes;
  table::Table *nomm = rundata::area(rt, "nomm"), *lotm = rundata::area(rt, "lotm");
  if (!nomm || !lotm) return kNoItem;
  if (keyRows(*nomm, 1, from).empty()) return kNoItem;
  // A free new code means a plain renaming, in which no lots can meet; the comparison below
  // matters only for a merge.
  if (keyRows(*nomm, 1, to).empty()) return "";
  // Store and receipt of each lot the new code has. If the old code had a lot at the same pair,
  // the merge would leave two lots with one item, store and receipt, the three values by which an
  // exit lot finds its stock lot.
  std::set<std::string> places;
  for (std::uint32_t r : keyRows(*lotm, 3, to)) {
    table::KeptPlace keep(*lotm);
    (void)lotm->goTo(r);
    places.insert(text(*lotm, col::GEST) + "|" + text(*lotm, col::NRTRAN));
  }
  for (std::uint32_t r : keyRows(*lotm, 3, from)) {
    table::KeptPlace keep(*lotm);
    (void)lotm->goTo(r);
    if (places.count(text(*lotm, col::GEST) + "|" + text(*lotm, col::NRTRAN))) return kSharedLot;
  }
  return "";
}

bool cardsKeyed(table::Table& lotf) {
  const std::string first = lotf.indexKey(1);
  // A position of 0 makes this a test of the beginning only, after outer blanks and letter case
  // are set aside.
  return upperAscii(trimBlanks(first)).rfind("CHEIE", 0) == 0 && lotf.indexKey(2).empty();
}

// Must succeed before recodeItem, which neither opens nor closes these tables; several items can
// thus be recoded under one hold, ended by releaseRecodingTables.
bool holdRecodingTables(Runtime& rt, std::optional<double> wait) {
  return holdExclusively(rt, recodingTables(), wait);
}

void releaseRecodingTables(Runtime& rt) {
  rundata::closeTables(rt, recodingTables());
}

namespace {

// The rows of an item list (furn, clie; first field the partner) of the
// old code, split into those that move and those that would double a row
// the new code already has.
void splitListRows(table::Table& t, const std::string& from, const std::string& to,
                   std::vector<std::uint32_t>* moving, std::vector<std::uint32_t>* doubled) {
  std::set<std::string> had;
  // The partner is taken by position, so one routine serves both lists whatever each calls that
  // field.
  const std::string partner = t.fields().front().name;
  for (std::uint32_t r : keyRows(t, 3, to)) {
    table::KeptPlace keep(t);
    (void)t.goTo(r);
    had.insert(text(t, partner) + "|" + text(t, col::GRUPA));
  }
  // Nothing is written here, the rows are only sorted. If the new code has partner P1 in group A,
  // the old code's row for P1 and A goes to `doubled`, and its row for P2 and A to `moving`.
  for (std::uint32_t r : keyRows(t, 3, from)) {
    table::KeptPlace keep(t);
    (void)t.goTo(r);
    (had.count(text(t, partner) + "|" + text(t, col::GRUPA)) ? doubled : moving)->push_back(r);
  }
}

}  // namespace

CorrectionResult recodeItem(Runtime& rt, const std::string& oldCode, const std::string& newCode,
                            bool cards, const CorrectionUi& ui) {
  CorrectionResult out;
  for (const std::string& a : recodingTables())
    if (!rundata::area(rt, a)) {
      out.error = kNotExclusive;
      return out;
    }
  out.started = true;
  const std::string from = padded(oldCode, 15), to = padded(newCode, 15);
  table::Table &nomm = areaOf(rt, "nomm"), &lotm = areaOf(rt, "lotm"), &facr = areaOf(rt, "facr"),
               &lotf = areaOf(rt, "lotf"), &furn = areaOf(rt, "furn"), &clie = areaOf(rt, "clie");
  if (ui.message) ui.message("Asteptati ! Se modifica codurile in toata baza de date");
  // All row lists are gathered before the first write, because putting the new code into a row
  // changes the very key these searches use.
  const std::vector<std::uint32_t> lots = keyRows(lotm, 3, from);
  const std::vector<std::uint32_t> lines = keyRows(facr, 2, from);
  std::vector<std::uint32_t> cardRows;
  // When cards are left out the list stays empty, and the later rewrite of lotf does nothing and
  // succeeds.
  if (cards) {
    table::KeptPlace keep(lotf);
    (void)lotf.setOrder(0);
    for ((void)lotf.goTop(); !lotf.eof(); (void)lotf.skip(1))
      if (!lotf.deleted() && text(lotf, col::CODMAT) == from) cardRows.push_back(lotf.recNo());
  }
  std::vector<std::uint32_t> supplied, suppliedTwice, bought, boughtTwice;
  splitListRows(furn, from, to, &supplied, &suppliedTwice);
  splitListRows(clie, from, to, &bought, &boughtTwice);
  const std::vector<std::uint32_t> oldItem = keyRows(nomm, 1, from);
  // Settled before the transaction: once the old catalogue row is renamed, the new code would be
  // found and look like a merge.
  const bool merging = !keyRows(nomm, 1, to).empty();
  const Value code = Value::chr(to);
  out.finished = inTransaction(rt, recodingTables(), &out.error, [&] {
    if (!rewrite(rt, lotm, "lotm", lots, col::CODMAT, code) ||
        !rewrite(rt, facr, "facr", lines, col::CODMAT, code) ||
        !rewrite(rt, lotf, "lotf", cardRows, col::CODMAT, code) ||
        !rewrite(rt, furn, "furn", supplied, col::VELTO, code) ||
        !rewrite(rt, clie, "clie", bought, col::VELTO, code))
      return false;
    // The row the new code already has stands for both, so these are deleted, not rewritten.
    for (std::uint32_t r : suppliedTwice)
      if (!remove(rt, furn, "furn", r)) return false;
    for (std::uint32_t r : boughtTwice)
      if (!remove(rt, clie, "clie", r)) return false;
    for (std::uint32_t r : oldItem) {
      if (merging ? !remove(rt, nomm, "nomm", r) : !rewrite(rt, nomm, "nomm", {r}, col::COD, code))
        return false;
    }
    return true;
  });
  // Counts the catalogue row whether it was renamed or deleted, but not the doubled list rows that
  // were dropped. Two lots, five exit lots and one catalogue row give 8.
  if (out.finished)
    out.changed = static_cast<int>(lots.size() + lines.size() + cardRows.size() + supplied.size() +
                                   bought.size() + oldItem.size());
  if (ui.message) ui.message("");
  return out;
}

// ---- TRA_NRTRAN -----------------------------------------------------------------

CorrectionResult moveReceipt(Runtime& rt, const ReceiptMove& m, const CorrectionUi& ui,
                             const std::function<bool(const std::string&)>& line) {
  CorrectionResult out;
  const std::string oldNr = padded(m.oldNumber, 6), newNr = padded(m.newNumber, 6);
  std::vector<std::string> openedTran;
  if (!rundata::openTables(rt, {"tran"}, &openedTran)) {
    out.error = "Fisierele nu pot fi deschise !";
    return out;
  }
  // tran is needed only for this question, so it is opened and closed again before the exclusive
  // hold begins.
  const bool exists = !keyRows(areaOf(rt, "tran"), 1, newNr).empty();
  rundata::closeTables(rt, openedTran);
  if (!exists) {
    out.error = kNoReceipt;
    return out;
  }
  if (!holdExclusively(rt, moveTables(), ui.openWait)) {
    out.error = kNotExclusive;
    return out;
  }
  // The right is tested on facr's area, which exists only once the tables are held; a refusal must
  // therefore release them.
  if (!editAllowed(rt, "facr")) {
    rundata::closeTables(rt, moveTables());
    out.error = kRefused;
    return out;
  }
  out.started = true;
  table::Table &lotm = areaOf(rt, "lotm"), &facr = areaOf(rt, "facr"), &fac = areaOf(rt, "fac");
  if (ui.message) ui.message("Asteptati ! Se modifica numerele de receptii in toata baza de date");
  // "AB*" searches the old receipt for items beginning with AB, "AB" for that one item at its full
  // 15 characters, and "*" alone for every lot of the receipt. A blank text matches only lots
  // whose item is blank.
  std::string prefix = trimBlanks(m.items);
  const bool many = !prefix.empty() && prefix.back() == '*';
  if (many) prefix.pop_back();
  const std::string item = padded(prefix, 15);
  // Lots of the old receipt: (record, item, store), read first.
  std::vector<std::uint32_t> lots =
      keyRows(lotm, 1, oldNr + (many ? prefix : item),
              [&](table::Table& l) { return many || text(l, col::CODMAT) == item; });
  bool going = true;
  for (std::uint32_t lot : lots) {
    if (!going) break;
    (void)lotm.goTo(lot);
    const std::string code = text(lotm, col::CODMAT), store = text(lotm, col::GEST);
    // The exit lots of this lot dated from `from`, and the validated quantity.
    std::vector<std::uint32_t> moving;
    // The part of the moving quantity that has to leave the old lot's IESIRI and enter the new
    // lot's.
    double moved = 0;
    for (std::uint32_t r : keyRows(facr, 2, code + store + oldNr)) {
      table::KeptPlace keep(facr);
      (void)facr.goTo(r);
      const std::vector<std::uint32_t> doc =
          keyRows(fac, 1, text(facr, col::TIP) + text(facr, col::NRFAC));
      // An exit lot whose invoice is not found has no date to judge by and stays with the old
      // receipt.
      if (doc.empty()) continue;
      table::KeptPlace keepDoc(fac);
      (void)fac.goTo(doc.front());
      const Date day = rundata::date(fac, col::DATAFAC);
      // An invoice dated exactly `from` is taken; one without a date is not.
      if (day.empty() || day < m.from) continue;
      // Asked before anything of this lot is written. A false answer drops the whole lot,
      // including lines already shown, while lots finished earlier stay moved.
      if (line && !line(trimBlanks(code) + " factura " + text(facr, col::NRFAC) + "/" +
                        dtocFormat(day, "dd.mm.yyyy") + "-" + std::to_string(r))) {
        going = false;
        break;
      }
      moving.push_back(r);
      // Lines of invoices without the V state move too, but their quantity is not carried over:
      // lines of 5 with V and 3 without both move, and `moved` is 5.
      if (text(fac, col::STARE).find('V') != std::string::npos) moved += num(facr, col::CANT);
    }
    // With nothing to move, no transaction is opened and no empty lot is created under the new
    // receipt.
    if (!going || moving.empty()) continue;
    const std::vector<std::uint32_t> target = keyRows(lotm, 1, newNr + code + store);
    const bool ok = inTransaction(rt, moveTables(), &out.error, [&] {
      if (!rewrite(rt, facr, "facr", moving, col::NRTRAN, Value::chr(newNr))) return false;
      (void)lotm.goTo(lot);
      runJournal(rt).write(lotm, "lotm", lot, 'E');
      if (!rundata::put(lotm, col::IESIRI, Value::num(num(lotm, col::IESIRI) - moved)))
        return false;
      // Zero stands for no lot under the new receipt with this item and store.
      std::uint32_t into = target.empty() ? 0 : target.front();
      if (!into) {
        // The old lot copied under the new receipt, nothing in or out yet.
        std::vector<Value> fields;
        // The values are read before the append, which leaves the table on the new record.
        for (int i = 1; i <= lotm.fieldCount(); ++i) fields.push_back(lotm.get(i));
        if (!runJournal(rt).appendRecord(lotm, "lotm").ok()) return false;
        for (int i = 1; i <= lotm.fieldCount(); ++i)
          if (!lotm.put(i, fields[static_cast<std::size_t>(i - 1)]).ok()) return false;
        // These come after the full copy, or it would overwrite them. IESIRI starts from 0 so that
        // the addition below gives the right sum for a new lot and an existing one alike.
        if (!rundata::put(lotm, col::NRTRAN, Value::chr(newNr)) ||
            !rundata::put(lotm, col::STOCI, Value::num(0)) ||
            !rundata::put(lotm, col::IESIRI, Value::num(0)) ||
            !rundata::put(lotm, col::NB_UPD, Value::num(0)))
          return false;
        into = lotm.recNo();
      } else {
        (void)lotm.goTo(into);
        // Only an existing lot needs its image taken; the new one entered the journal through the
        // append.
        runJournal(rt).write(lotm, "lotm", into, 'E');
      }
      // What left the old lot arrives here: with 12 out and 5 moved, the old lot keeps 7 and a new
      // one gets 5, the total unchanged.
      if (!lotm.goTo(into).ok() ||
          !rundata::put(lotm, col::IESIRI, Value::num(num(lotm, col::IESIRI) + moved)))
        return false;
      return lotm.flush().ok();
    });
    // This lot is rolled back and the run stops; lots committed before it stay moved and counted.
    if (!ok) {
      going = false;
      break;
    }
    // Exit lots only, added after the commit; the changed or added stock lots are not counted.
    out.changed += static_cast<int>(moving.size());
  }
  out.finished = going;
  if (ui.message) ui.message("");
  rundata::closeTables(rt, moveTables());
  return out;
}

}  // namespace qv::utility
