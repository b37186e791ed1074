// The purge of old documents. See purge.h.
//
// Layer: accounting.
#include "accounting/purge.h"

#include <cmath>
#include <vector>

#include "core/by_name.h"
#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/interaction.h"
#include "core/journal.h"
#include "core/register_records.h"
#include "core/tables.h"
#include "entity/record/key_rows.h"
#include "entity/record/log_pair.h"
#include "entity/record/run_tables.h"
#include "platform/table/kept_place.h"
#include "platform/value/datefmt.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"

namespace qv::accounting {
namespace {

using rundata::date;
using rundata::num;
using rundata::text;

constexpr const char* kUnfinished = "Tranzactie JURVELTO neterminata !";
constexpr const char* kRestoreFailed = "Eroare restaurare tranzactie: JURVELTO !";
// A prefix: transaction() appends the path of the tran table before showing it.
constexpr const char* kWriteFailed = "Stergere nereusita: ";

// The one list behind the exclusive open, each close and each rollback, so a table that a stage
// changes has to be named here.
const std::vector<std::string>& purgedTables() {
  static const std::vector<std::string> t = {"tran", "lotm", "fac", "facr", "inc"};
  return t;
}

// The letter may stand anywhere in the state, so a document marked "VX " still counts as validated
// and its quantities and amounts stay in the coherence sums.
bool validated(const std::string& state) {
  return state.find('V') != std::string::npos;
}

// Rounds before printing so that the message shows the figures that were compared. The width of 12
// pads on the left: 9.5 with 3 decimals gives seven blanks and "9.500".
std::string amount(double v, int decimals) {
  char b[32];
  std::snprintf(b, sizeof b, "%12.*f", decimals, roundDecimal(v, decimals));
  return b;
}

std::vector<std::uint32_t> rowsOf(table::Table& t, int order, const std::string& key) {
  return rundata::keyRows(t, order, key);
}

// The record of order 1 with exactly `key` (0 when none).
std::uint32_t findOne(table::Table& t, const std::string& key) {
  const std::vector<std::uint32_t> r = rowsOf(t, 1, key);
  return r.empty() ? 0 : r.front();
}

// State of a single run. The current record of each table is shared by all methods: the show
// functions, remove() and mark() act on whatever record is current, so callers position the table
// first and go back to their own record after a check or a transaction. Options and callbacks are
// held by reference and must outlive the object.
class Purge {
 public:
  Purge(Runtime& rt, const PurgeOptions& o, const PurgeUi& ui) : rt_(rt), o_(o), ui_(ui) {}
  PurgeResult run();

 private:
  table::Table& t(const char* alias) { return *rundata::area(rt_, alias); }
  // Passes a line on only when its text changes, so repeated clearing costs no callback. The kind
  // indexes shown_ directly, 1 to 5, with slot 0 unused.
  void shown(int kind, const std::string& text) {
    if (shown_[kind] == text) return;
    shown_[kind] = text;
    if (ui_.current) ui_.current(kind, text);
  }
  void cleared(int kind) { shown(kind, ""); }
  void error(const std::string& message) {
    if (ui_.error) ui_.error(message);
  }
  void counted(int kind) {
    ++out_.counts[kind];
    if (ui_.counters) ui_.counters(out_.counts);
  }
  std::string showReceipt(table::Table& tran) {
    return text(tran, col::NRJUR) + "-" + text(tran, col::NRTRAN) + "-" +
           dtoc(date(tran, col::DATAINT));
  }
  std::string showLot(table::Table& l) {
    return text(l, col::GEST) + " -" + text(l, col::NRTRAN) + "-" + text(l, col::CODMAT);
  }
  std::string showDocument(table::Table& fac) {
    return text(fac, col::NRJUR) + "-" + text(fac, col::NRFAC) + "-" +
           dtoc(date(fac, col::DATAFAC));
  }
  std::string showCash(table::Table& inc) {
    return text(inc, col::NRJUR) + "-" + text(inc, col::NRFILA) + "-" + dtoc(date(inc, col::DATA));
  }
  // An empty date answers false, as does the cut-off day itself, so a related document without a
  // date keeps its whole set.
  bool before(table::Table& tb, const char* field) {
    const Date d = date(tb, field);
    return !d.empty() && d < o_.cutoff;
  }

  // ---- the changes, inside the document's transaction -----------------------
  // One document's deletion set: `work` plans and applies it; false keeps
  // everything as it was.
  bool transaction(const std::function<bool()>& work);
  // The journal entry is written while the record is still intact and current; the counter moves
  // only once the deletion has succeeded. Call it inside transaction(), where a false answer makes
  // the whole set roll back.
  bool remove(table::Table& tb, const char* alias, int kind) {
    journal().write(tb, alias, tb.recNo(), 'D');
    if (!tb.deleteRecord().ok()) return false;
    counted(kind);
    return true;
  }
  bool mark(table::Table& tb, const char* alias) {
    const std::string state = text(tb, col::STARE);
    const std::string marked = setX(state);
    // Nothing to write when the state already holds "X" or has no blank left to take it; this
    // counts as success, so a document losing several exit lots can be marked repeatedly.
    if (marked == state) return true;
    journal().write(tb, alias, tb.recNo(), 'E');
    return rundata::put(tb, col::STARE, Value::chr(marked));
  }
  Journal& journal() { return runJournal(rt_); }

  // ---- the stages ---------------------------------------------------------------
  void stage1();
  void stage2();
  void stage3();
  void stage4();
  void stage5();
  // FACR_VERST: the exit lots of a lot, when they may go (nullopt: they stay).
  std::optional<std::vector<std::uint32_t>> checkExitLots(const std::string& lotKey, double issued);
  // INC_VERST: the cash rows of a document key and, for an invoice, its
  // returns, when they may go (nullopt: they stay).
  struct Settlement {
    std::vector<std::uint32_t> cash, returns;
  };
  std::optional<Settlement> checkPayments(const std::string& key, double paidCurrency,
                                          const std::string& currency, double paidLei);
  bool deleteSettlement(const Settlement& s);
  // The creditor is passed only when given, so the named function receives either two or three
  // arguments.
  double rest(const char* fn, double total, double paid, const char* creditor = nullptr) {
    std::vector<Value> args{Value::num(total), Value::num(paid)};
    if (creditor) args.push_back(Value::chr(creditor));
    return callByNameRequired(rt_, fn, args).num();
  }

  Runtime& rt_;
  const PurgeOptions& o_;
  const PurgeUi& ui_;
  PurgeResult out_;
  std::string shown_[6];
};

// Runs `work` between the journal's begin and end. If the journal cannot begin, `work` is not
// called at all. A false answer rolls back and reports the failure; an exception rolls back too,
// then travels on to the caller and so ends the purge. Since `work` moves the record pointers, the
// stages go back to their own record afterwards.
bool Purge::transaction(const std::function<bool()>& work) {
  std::optional<bool> begun = journal().begin();
  if (!begun || !*begun) {
    error(kUnfinished);
    return false;
  }
  bool ok = false;
  try {
    ok = work();
  } catch (...) {
    rundata::rollbackOrEnd(rt_, "", purgedTables(), kRestoreFailed);
    throw;
  }
  if (ok) {
    journal().end();
    return true;
  }
  rundata::rollbackOrEnd(rt_, "", purgedTables(), kRestoreFailed);
  error(kWriteFailed + t("tran").path());
  return false;
}

void Purge::stage1() {
  table::Table &fac = t("fac"), &facr = t("facr");
  (void)fac.setOrder(2);
  // The walk ends at the first document that is not before the cut-off, so it relies on order 2
  // running by date. The other stages walk their tables the same way.
  for ((void)fac.goTop(); !fac.eof() && before(fac, col::DATAFAC); (void)fac.skip(1)) {
    if (fac.deleted()) continue;
    shown(3, showDocument(fac));
    if (validated(text(fac, col::STARE))) continue;
    // Collected on: it would stay an "X" document that can never be finished.
    if (num(fac, col::VALPLA) != 0 || num(fac, col::DOLPLA) != 0) continue;
    const std::uint32_t doc = fac.recNo();
    // Record numbers are gathered before anything is deleted, so the removals cannot disturb the
    // search. A document without exit lots gives an empty list and is still marked.
    const std::vector<std::uint32_t> lines =
        rowsOf(facr, 1, text(fac, col::TIP) + text(fac, col::NRFAC));
    (void)transaction([&] {
      if (!fac.goTo(doc).ok() || !mark(fac, "fac")) return false;
      for (std::uint32_t r : lines) {
        if (!facr.goTo(r).ok()) return false;
        shown(4, showLot(facr));
        if (!remove(facr, "facr", 4)) return false;
      }
      return true;
    });
    (void)fac.goTo(doc);
  }
  cleared(3);
  cleared(4);
}

// Goes through every exit lot even after one has failed, so that all the messages for the lot
// appear. An empty list is a valid answer, different from nullopt: a lot with nothing issued and
// no exit lots may go alone.
std::optional<std::vector<std::uint32_t>> Purge::checkExitLots(const std::string& lotKey,
                                                               double issued) {
  table::Table &facr = t("facr"), &fac = t("fac");
  const std::vector<std::uint32_t> rows = rowsOf(facr, 2, lotKey);
  table::KeptPlace keepFacr(facr);
  bool ok = true;
  double sum = 0;
  for (std::uint32_t r : rows) {
    (void)facr.goTo(r);
    shown(4, showLot(facr));
    const std::uint32_t doc = findOne(fac, text(facr, col::TIP) + text(facr, col::NRFAC));
    if (!doc) {
      error(kExitLotWithoutDocument);
      ok = false;
      continue;
    }
    table::KeptPlace keepFac(fac);
    (void)fac.goTo(doc);
    // Only validated documents add to the issued quantity, but the date rule on the next line
    // binds unvalidated ones as well.
    if (validated(text(fac, col::STARE))) sum += num(facr, col::CANT);
    if (!before(fac, col::DATAFAC)) ok = false;
  }
  // Compared at 3 decimals to absorb floating-point residue. With 10 issued and validated exits of
  // 9.5 the message ends "10.000 # 9.500" and the lot stays.
  if (roundDecimal(sum, 3) != roundDecimal(issued, 3)) {
    error("Eroare coerenta lot de stoc-iesiri:" + amount(issued, 3) + " # " + amount(sum, 3));
    ok = false;
  }
  if (!ok) return std::nullopt;
  return rows;
}

void Purge::stage2() {
  table::Table &tran = t("tran"), &lotm = t("lotm"), &facr = t("facr"), &fac = t("fac");
  (void)tran.setOrder(2);
  for ((void)tran.goTop(); !tran.eof() && before(tran, col::DATAINT); (void)tran.skip(1)) {
    if (tran.deleted()) continue;
    shown(1, showReceipt(tran));
    const std::uint32_t receipt = tran.recNo();
    const bool receiptValid = validated(text(tran, col::STARE));
    // Each lot has its own transaction, so one lot of a receipt may go while another stays.
    for (std::uint32_t lot : rowsOf(lotm, 4, text(tran, col::NRTRAN))) {
      (void)lotm.goTo(lot);
      shown(2, showLot(lotm));
      const double in = num(lotm, col::STOCI), issued = num(lotm, col::IESIRI);
      const std::string kind = text(lotm, col::TIPGEST);
      // Received 4 and issued 4 leaves 0 and qualifies; received 2 and issued 0 qualifies only
      // under an unvalidated receipt. The two options admit lots by the start of their kind, "C"
      // or "MA", even with stock left. A candidate must still pass checkExitLots.
      const bool candidate = roundDecimal(in - issued, 3) == 0 || (!receiptValid && issued == 0) ||
                             (o_.expenseLots && kind.compare(0, 1, "C") == 0) ||
                             (o_.retailLots && kind.compare(0, 2, "MA") == 0);
      if (!candidate) continue;
      const std::optional<std::vector<std::uint32_t>> exits = checkExitLots(
          text(lotm, col::CODMAT) + text(lotm, col::GEST) + text(lotm, col::NRTRAN), issued);
      if (!exits) continue;
      (void)transaction([&] {
        for (std::uint32_t r : *exits) {
          if (!facr.goTo(r).ok()) return false;
          // The document is found from the exit lot's own fields, so this has to come before the
          // exit lot is removed.
          const std::uint32_t doc = findOne(fac, text(facr, col::TIP) + text(facr, col::NRFAC));
          if (!doc || !fac.goTo(doc).ok() || !mark(fac, "fac")) return false;
          if (!remove(facr, "facr", 4)) return false;
        }
        if (!lotm.goTo(lot).ok() || !remove(lotm, "lotm", 2)) return false;
        // The receipt is marked because it has just lost a lot. Lots already removed by earlier
        // transactions stay removed if this one fails.
        return tran.goTo(receipt).ok() && mark(tran, "tran");
      });
      (void)tran.goTo(receipt);
    }
    cleared(2);
    cleared(4);
  }
  cleared(1);
}

// Gathers what settles one document and compares its total with the paid amount recorded on that
// document. All rows are visited before the answer, and nothing is changed here. No rows and
// nothing paid gives an empty settlement, which lets the document go alone.
std::optional<Purge::Settlement> Purge::checkPayments(const std::string& key, double paidCurrency,
                                                      const std::string& currency, double paidLei) {
  table::Table &inc = t("inc"), &fac = t("fac"), &facr = t("facr");
  // The last character of the key selects the case: "900802 " is an invoice with number "900802",
  // while "900901F" is a creditor part of a receipt. The key must not be empty.
  const bool invoice = key.back() == ' ';
  const std::string number = key.substr(0, key.size() - 1);
  Settlement s;
  bool ok = true;
  double sumCurrency = 0, sumLei = 0;
  {
    table::KeptPlace keep(inc);
    for (std::uint32_t r : rowsOf(inc, 3, key)) {
      (void)inc.goTo(r);
      shown(5, showCash(inc));
      // Unvalidated rows stay out of the sums but are still listed for deletion and still bound by
      // the date rule.
      if (validated(text(inc, col::STARE))) {
        sumCurrency += num(inc, col::SUMAVAL);
        sumLei += num(inc, col::SUMAFAC);
      }
      if (!before(inc, col::DATA)) ok = false;
      s.cash.push_back(r);
    }
  }
  if (invoice) {
    table::KeptPlace keep(fac);
    for (std::uint32_t r : rowsOf(fac, 4, number)) {
      (void)fac.goTo(r);
      // The search by number can also find documents of other journals; only those of "MVR" are
      // treated as returns.
      if (trimBlanks(text(fac, col::NRJUR)) != "MVR") continue;
      if (validated(text(fac, col::STARE))) {
        // A return's amount is subtracted, so a negative one raises the total: cash of 60 and a
        // return of -40 give 60 + 40 = 100, which matches an invoice with 100 collected.
        sumCurrency -= num(fac, col::DOLPLA);
        sumLei -= num(fac, col::VALPLA);
      }
      // A return still dated on or after the cut-off, or still holding
      // exit lots, keeps its invoice.
      if (!before(fac, col::DATAFAC) ||
          !rowsOf(facr, 1, text(fac, col::TIP) + text(fac, col::NRFAC)).empty())
        ok = false;
      s.returns.push_back(r);
    }
  }
  // A blank currency compares the lei totals, any other the currency totals; the other pair is
  // ignored. With 100 paid and rows adding up to 90 the message ends "100.00 # 90.00".
  const bool lei = isBlank(currency);
  const double sum = roundDecimal(lei ? sumLei : sumCurrency, 2);
  const double paid = lei ? paidLei : paidCurrency;
  if (sum != roundDecimal(paid, 2)) {
    error(std::string("Eroare coerenta ") + (invoice ? "factura-incasari: " : "receptie-plati: ") +
          amount(paid, 2) + " # " + amount(sum, 2));
    ok = false;
  }
  if (!ok) return std::nullopt;
  return s;
}

// Works only from the record numbers that checkPayments returned and stops at the first failure,
// leaving the caller's transaction to undo the earlier deletions. It leaves inc and fac on other
// records, so the caller repositions before deleting its own document.
bool Purge::deleteSettlement(const Settlement& s) {
  table::Table &inc = t("inc"), &fac = t("fac");
  for (std::uint32_t r : s.cash)
    if (!inc.goTo(r).ok() || !remove(inc, "inc", 5)) return false;
  for (std::uint32_t r : s.returns) {
    if (!fac.goTo(r).ok()) return false;
    shown(3, showDocument(fac));
    if (!remove(fac, "fac", 3)) return false;
  }
  return true;
}

void Purge::stage3() {
  table::Table &tran = t("tran"), &lotm = t("lotm");
  (void)tran.setOrder(2);
  for ((void)tran.goTop(); !tran.eof() && before(tran, col::DATAINT); (void)tran.skip(1)) {
    if (tran.deleted()) continue;
    shown(1, showReceipt(tran));
    const std::uint32_t receipt = tran.recNo();
    // All four balances must be exactly zero; one open balance keeps the receipt without any
    // message.
    const bool settled =
        rest("TRAN_REST", num(tran, col::VAL) + num(tran, col::VALREV), num(tran, col::PLA)) == 0 &&
        rest("TRAN_REST", num(tran, col::VALDOL), num(tran, col::PLADOL)) == 0 &&
        rest("TRAN_REST", num(tran, col::VALVAMA), num(tran, col::PLAVAMA), "V") == 0 &&
        rest("TRAN_REST", num(tran, col::VALCHEL), num(tran, col::PLACHEL), "C") == 0;
    // A receipt that still has a lot stays. Stage 2 runs earlier, so a receipt whose last lot went
    // there can go in the same run.
    if (!settled || !rowsOf(lotm, 4, text(tran, col::NRTRAN)).empty()) continue;
    const std::string number = text(tran, col::NRTRAN);
    // Every creditor part is checked before any payment goes.
    std::vector<Settlement> parts;
    bool ok = true;
    auto part = [&](const std::string& key, double paidCurrency, const std::string& currency,
                    double paidLei) {
      std::optional<Settlement> s = checkPayments(key, paidCurrency, currency, paidLei);
      if (s)
        parts.push_back(std::move(*s));
      else
        ok = false;
    };
    part(number + "F", num(tran, col::PLADOL), text(tran, col::MONEDA), num(tran, col::PLA));
    // The "V" and "C" parts are checked only when the receipt carries such an amount, and only
    // while the earlier parts agreed, so a receipt reports at most its first mismatch.
    if (ok && num(tran, col::VALVAMA) != 0) part(number + "V", 0, "", num(tran, col::PLAVAMA));
    if (ok && num(tran, col::VALCHEL) != 0) part(number + "C", 0, "", num(tran, col::PLACHEL));
    (void)tran.goTo(receipt);
    if (!ok) continue;
    (void)transaction([&] {
      for (const Settlement& s : parts)
        if (!deleteSettlement(s)) return false;
      return tran.goTo(receipt).ok() && remove(tran, "tran", 1);
    });
    (void)tran.goTo(receipt);
    cleared(5);
  }
  cleared(1);
}

void Purge::stage4() {
  table::Table &fac = t("fac"), &facr = t("facr");
  (void)fac.setOrder(2);
  for ((void)fac.goTop(); !fac.eof() && before(fac, col::DATAFAC); (void)fac.skip(1)) {
    if (fac.deleted()) continue;
    shown(3, showDocument(fac));
    const std::uint32_t doc = fac.recNo();
    const bool settled = rest("FAC_REST", num(fac, col::VALINC) + num(fac, col::VALREV),
                              num(fac, col::VALPLA)) == 0 &&
                         rest("FAC_REST", num(fac, col::DOLINC), num(fac, col::DOLPLA)) == 0;
    // Returns are passed over here, because they leave together with their invoice through
    // deleteSettlement. Documents that stage 1 stripped of their exit lots meet the last condition
    // and can go now.
    if (!settled || trimBlanks(text(fac, col::NRJUR)) == "MVR" ||
        !rowsOf(facr, 1, text(fac, col::TIP) + text(fac, col::NRFAC)).empty())
      continue;
    // The added blank makes checkPayments treat the key as an invoice and look for its returns
    // too.
    std::optional<Settlement> s = checkPayments(text(fac, col::NRFAC) + " ", num(fac, col::DOLPLA),
                                                text(fac, col::MONEDA), num(fac, col::VALPLA));
    (void)fac.goTo(doc);
    if (!s) continue;
    (void)transaction([&] {
      if (!deleteSettlement(*s)) return false;
      return fac.goTo(doc).ok() && remove(fac, "fac", 3);
    });
    (void)fac.goTo(doc);
    cleared(5);
  }
  cleared(3);
}

void Purge::stage5() {
  table::Table& inc = t("inc");
  (void)inc.setOrder(5);
  for ((void)inc.goTop(); !inc.eof() && before(inc, col::DATA); (void)inc.skip(1)) {
    if (inc.deleted()) continue;
    shown(5, showCash(inc));
    // A validated row that names a document and is not of kind "S" stays: it goes only along with
    // the document it settles, in stage 3 or 4.
    const bool loose = !validated(text(inc, col::STARE)) || isBlank(text(inc, col::NRFAC)) ||
                       trimBlanks(text(inc, col::TIPIP)) == "S";
    if (!loose) continue;
    const std::uint32_t r = inc.recNo();
    (void)transaction([&] { return inc.goTo(r).ok() && remove(inc, "inc", 5); });
    (void)inc.goTo(r);
  }
  cleared(5);
}

PurgeResult Purge::run() {
  // The five tables are closed first so that they can be opened again exclusively. The caller's
  // selected area is remembered and selected again on both ways out.
  rundata::closeTables(rt_, purgedTables());
  auto& areas = coreState(rt_).areas;
  const int caller = areas.current();
  const bool had = h_UseAlias(rt_, purgedTables(), nullptr, "E", o_.openWait);
  areas.select(caller);
  // Some tables may have opened before one failed, so all five are closed; `started` stays false.
  if (!had) {
    rundata::closeTables(rt_, purgedTables());
    out_.error = "Fisierele documentelor nu pot fi deschise EXCLUSIV !";
    return out_;
  }
  {
    // The pair was given the tran table, so the enclosing block ends its life before closeTables
    // runs below.
    rundata::LogPair pair(rt_, &t("tran"), "tran", "Receptii", 'O', kPurgeTitle);
    if (!pair.opened()) {
      out_.error = "Jurnalul operatiilor nu poate fi blocat !";
    } else {
      out_.started = true;
      for (int s = 1; s <= 5; ++s) {
        // A refused stage is skipped and the next one is still offered; without a confirm callback
        // all five run.
        if (ui_.confirm && !ui_.confirm(s)) continue;
        switch (s) {
          case 1:
            stage1();
            break;
          case 2:
            stage2();
            break;
          case 3:
            stage3();
            break;
          case 4:
            stage4();
            break;
          default:
            stage5();
            break;
        }
      }
    }
  }
  rundata::closeTables(rt_, purgedTables());
  areas.select(caller);
  return out_;
}

}  // namespace

// "V  " becomes "VX " and "VX " stays as it is. A state with neither "X" nor a blank comes back
// unchanged, and mark() then writes nothing.
std::string setX(const std::string& state) {
  if (isX(state)) return state;
  std::string s = state;
  const std::size_t blank = s.find(' ');
  if (blank != std::string::npos) s[blank] = 'X';
  return s;
}

bool isX(const std::string& state) {
  return state.find('X') != std::string::npos;
}

const char* stageTitle(int stage) {
  // The empty first entry lets the stage number serve as the index; a number outside 1 to 5 gives
  // an empty title.
  static const char* titles[] = {"",
                                 "ETAPA 1. - Lot iesire      ",
                                 "ETAPA 2. - Lot intrare/stoc",
                                 "ETAPA 3. - Receptii/intrari",
                                 "ETAPA 4. - Facturi/iesiri  ",
                                 "ETAPA 5. - Incasari/plati  "};
  return stage >= 1 && stage <= 5 ? titles[stage] : "";
}

PurgeResult runPurge(Runtime& rt, const PurgeOptions& o, const PurgeUi& ui) {
  return Purge(rt, o, ui).run();
}

// Takes the bare name, such as "ETAPA1", since the parentheses are added here. The constant false
// is the answer the calling formula receives.
bool refusePurgeStep(Runtime& rt, const std::string& name) {
  showCoreMessage(rt, name + "() -se executa numai in cadrul stergerii documentelor !");
  return false;
}

}  // namespace qv::accounting
