// The revaluation of open currency invoices. See revaluation.h.
//
// Layer: accounts.
#include "accounts/revaluation.h"

#include <cstdio>
#include <optional>
#include <set>

#include "accounts/period_end_records.h"
#include "core/access.h"
#include "core/by_name.h"
#include "core/columns/columns.h"
#include "core/journal.h"
#include "core/number_text.h"
#include "core/oplog.h"
#include "core/params.h"
#include "core/register_records.h"
#include "entity/record/buffer.h"
#include "entity/record/run_tables.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"
#include "scripts/store/hooks.h"

namespace qv::accounts {
namespace {

using rundata::area;
using rundata::date;
using rundata::num;
using rundata::put;
using rundata::text;

// Rounds to two decimals. Balances pass through it before they are compared, so 0.004 left over
// from binary arithmetic counts as zero and the settled test "open == 0" holds.
double r2(double v) {
  return roundDecimal(v, 2);
}
// The number as text without padding, so that the parts of an explanation join tightly: 500 at
// width 12 with 2 decimals gives "500.00".
std::string bare(double v, int width, int dec) {
  return trimBlanks(formatNumber(v, width, dec));
}

// A card to revalue and what its record needs.
struct Card;
std::string method2Text(const Card& c);

// Filled in stages: run() sets the totals row, open balances, reversal flag and previous amount;
// check() adds the rate or percent, the journal, the record numbers and the amounts; write() only
// reads it. "amount" is what this run books in inc. For method "2" and provisions, "total" is what
// the document must show afterwards.
struct Card {
  CardRow totals;
  double currency = 0, lei = 0, rate = 0, amount = 0;
  double previous = 0, total = 0;  // method "2": the earlier revaluation, the new one
  // Set for provisions too, when the invoice is settled and an earlier provision remains on it.
  bool reversal = false;           // method "2": fully settled, the earlier one reversed
  long days = 0;                   // provisions: days overdue at the period end
  double percent = 0;              // provisions: the class's percent for them
  std::string provisionClass;      // provisions: COD_PRV of the invoice
  std::string journal, sheet;
  // Record numbers rather than positions, because the tables move between the check pass and the
  // writing. Zero means not found.
  std::uint32_t document = 0;  // fac (tran) record
  std::uint32_t existing = 0;  // the same-date record of the invoice in inc
};

// OBS2FAC of method "2": "=" currency "X" rate "-" lei, then "-" the earlier
// revaluation when there is one; a full reversal "=" its amount.
std::string method2Text(const Card& c) {
  // The reversal comes first because a settled invoice has no balance or rate to explain, and its
  // provision class may be blank.
  if (c.reversal) return "=" + bare(c.amount, 15, 2);
  // Only provisions fill the class, so it selects the wording. With 41 days, 1000 lei and 50
  // percent the text is "41 zile=1000.00X50%"; an earlier 200 would add "-200.00".
  if (!c.provisionClass.empty()) {
    std::string t = bare(static_cast<double>(c.days), 6, 0) + " zile=" + bare(c.lei, 15, 2) + "X" +
                    bare(c.percent, 3, 0) + "%";
    if (c.previous != 0) t += "-" + bare(c.previous, 15, 2);
    return t;
  }
  // For 100 in currency at 4.97 against 480 lei the text is "=100.00X4.970000-480.00"; an earlier
  // revaluation of 10 adds "-10.00".
  std::string t =
      "=" + bare(c.currency, 12, 2) + "X" + bare(c.rate, 9, 6) + "-" + bare(c.lei, 15, 2);
  if (c.previous != 0) t += "-" + bare(c.previous, 15, 2);
  return t;
}

// One run over the extracted cards, for one side and one method: '1', '2' or 'P' for provisions.
// It works in two passes: every selected card is checked and problems gather in out_.errors; only
// when there are none are records written, one transaction per card. The object carries its result
// with it, so use a new one for each run.
class Run {
 public:
  Run(Runtime& rt, Side side, char method, const RevaluationProgress& progress)
      : rt_(rt), side_(side), method_(method), progress_(progress) {}
  RevaluationResult run();

 private:
  bool customers() const { return side_ == Side::Customers; }
  std::string what() const { return customers() ? " Factura " : " Receptia "; }
  // Problems are collected instead of ending the pass, so the user gets the list for all the cards
  // at once.
  void problem(std::string line) { out_.errors.push_back(std::move(line)); }
  std::optional<double> rateOf(const std::string& money, Date end);
  std::string journalOf(table::Table& inc, const std::string& money);
  bool check(Card& c, table::Table& inc, table::Table& docs, Date end);
  bool write(const Card& c, table::Table& inc, table::Table& docs, Date end);
  bool sheetOfMethod2(Card& c, table::Table& inc);
  bool checkProvision(Card& c, table::Table& inc, table::Table& docs, Date end);
  // The TIPDOC of the record to write. It is five characters wide with trailing blanks, and the
  // searches compare it with the field's text exactly, so the padding matters.
  std::string recordType() const {
    return method_ == 'P' ? "PRV  " : customers() ? "REVC " : "REVF ";
  }
  bool hook(table::Table& inc);

  Runtime& rt_;
  Side side_;
  char method_;
  // A reference, not a copy: the callback must outlive the Run. The entry functions ensure this by
  // running a temporary within their own call.
  const RevaluationProgress& progress_;
  RevaluationResult out_;
};

// VF_CSCHREV returns the rate and sets its third argument to the date the rate was found for. A
// zero rate, or one dated outside the month of the period end, counts as missing: for 30 June a
// rate of 31 May is refused, while one of 28 June is accepted.
std::optional<double> Run::rateOf(const std::string& money, Date end) {
  std::vector<Value> args{Value::chr(money), Value::date(end), Value::date(Date{})};
  const std::optional<Value> r = rundata::callWithRefs(rt_, "VF_CSCHREV", args);
  if (!r || !r->isNum() || r->num() == 0) return std::nullopt;
  const Date found = args[2].isDate() ? args[2].date() : Date{};
  if (found.empty() || found.year() != end.year() || found.month() != end.month())
    return std::nullopt;
  return r->num();
}

// The first row of a "MIR" journal (order 1) whose currency is the card's.
std::string Run::journalOf(table::Table& inc, const std::string& money) {
  // The search changes the table's order and position, which the caller is also using, hence the
  // kept place.
  KeptPlace keep(inc);
  (void)inc.setOrder(1);
  // The soft seek lands on the first journal at or after "MIR" even though no journal has exactly
  // that name. Leaving at the first other prefix relies on order 1 keeping the MIR journals
  // together.
  for ((void)inc.seek(Value::chr("MIR"), table::SeekMode::Soft); !inc.eof(); (void)inc.skip(1)) {
    if (inc.deleted()) continue;
    const std::string j = text(inc, col::NRJUR);
    if (j.compare(0, 3, "MIR") != 0) break;
    if (text(inc, col::MONEDA) == money) return j;
  }
  return "";
}

// The check pass of one card; false when it has a problem.
bool Run::check(Card& c, table::Table& inc, table::Table& docs, Date end) {
  // Callers ignore the returned flag and look at out_.errors after all the cards, so a problem
  // must go through problem() to stop the run. The error count taken at the start tells this
  // card's problems from those of earlier cards.
  const CardRow& r = c.totals;
  const std::string id = what() + r.nr + "-" + r.tipfact;
  const std::size_t before = out_.errors.size();
  if (method_ == 'P') return checkProvision(c, inc, docs, end);
  const std::optional<double> rate = rateOf(r.moneda, end);
  // A missing rate doesn't end the check: c.rate stays 0 and the amount computed below is
  // meaningless, but the recorded problem keeps it from being written.
  if (!rate)
    problem(id + " lipsa curs reev.:" + r.moneda + " data:" + dayMonthYear(end));
  else
    c.rate = *rate;
  c.journal = journalOf(inc, r.moneda);
  if (c.journal.empty()) {
    problem(id + " jurnal MIR absent/neinitializat pentru moneda:" + r.moneda);
  } else if (method_ == '2') {
    (void)sheetOfMethod2(c, inc);
  } else {
    // Method "1" books on the sheet named after the period end, so that sheet has to be open.
    // Method "2" takes its sheet from the journal's rows instead.
    const std::optional<Value> closed =
        callByName(rt_, "INC_EXSOLD", {Value::chr(c.journal), Value::chr(sheetOfDay(end))});
    if (closed && closed->isLogical() && closed->logical())
      problem(" Fila " + c.journal + "/" + sheetOfDay(end) + " sau fila urmatoare este inchisa");
  }
  // The settlements of the document after the period end.
  {
    KeptPlace keep(inc);
    (void)inc.setOrder(3);
    // The number padded to 6 and the type to 1 form the same fixed-width key as NRFAC and TIPFACT
    // read together. Without the padding a short number would miss its rows or end the loop at
    // once.
    const std::string key = padRight(r.nr, 6) + padRight(r.tipfact, 1);
    for ((void)inc.seek(Value::chr(key), table::SeekMode::Exact); !inc.eof(); (void)inc.skip(1)) {
      if (inc.deleted()) continue;
      if (text(inc, col::NRFAC) + text(inc, col::TIPFACT) != key) break;
      const std::string kind = customers() ? "I" : "P";
      if (text(inc, col::STARE).find('V') == std::string::npos || text(inc, col::TIPIP) != kind)
        continue;
      const Date d = date(inc, col::DATA);
      // Method "1" works on the document's current balances, which have to equal the card's, so an
      // ordinary settlement after the period end is reported. Records of the revaluation itself
      // are exempt from this test.
      if (method_ == '1' && d > end && text(inc, col::TIPDOC) != (customers() ? "REVC " : "REVF "))
        problem(id + (customers() ? " cu plata dupa data reev.: " : " cu plata dupa data reev.: ") +
                text(inc, col::NRJUR) + "-" + text(inc, col::NRFILA) + "-" + dayMonthYear(d) + "-" +
                text(inc, col::NRDOC));
      // A revaluation already booked for this date is remembered so that write() updates it
      // instead of adding a second. If several match, the last one read is used.
      if (text(inc, col::TIPDOC) == (customers() ? "REVC " : "REVF ") && d == end)
        c.existing = inc.recNo();
    }
  }
  // The document, and the card against it (guarantee 3).
  {
    KeptPlace keep(docs);
    bool found = false;
    double openCurrency = 0, openLei = 0;
    if (customers()) {
      (void)docs.setOrder(5);
      // Order 5 is searched by journal and number together, the journal padded to five characters
      // before the six of the number.
      found = docs.seek(Value::chr("MVF  " + padRight(r.nr, 6)), table::SeekMode::Exact).ok() &&
              docs.found();
      if (found) {
        c.document = docs.recNo();
        openCurrency = num(docs, col::DOLINC) - num(docs, col::DOLPLA);
        // The lei balance includes VALREV, the revaluations already booked by method "1". A later
        // run therefore computes only the remaining difference.
        openLei = num(docs, col::VALINC) + num(docs, col::VALREV) - num(docs, col::VALPLA);
        // Its returns are on its card.
        (void)docs.setOrder(4);
        for ((void)docs.seek(Value::chr(padRight(r.nr, 6)), table::SeekMode::Exact); !docs.eof();
             (void)docs.skip(1)) {
          // The returns are found through NRSEC, which holds the number of the invoice they belong
          // to. Only validated rows of journal "MVR  " count, and their balances are added to the
          // invoice's before the comparison with the card.
          if (text(docs, col::NRSEC) != padRight(r.nr, 6)) break;
          if (docs.deleted() || text(docs, col::NRJUR) != "MVR  " ||
              text(docs, col::STARE).find('V') == std::string::npos)
            continue;
          openCurrency += num(docs, col::DOLINC) - num(docs, col::DOLPLA);
          openLei += num(docs, col::VALINC) + num(docs, col::VALREV) - num(docs, col::VALPLA);
        }
      }
    } else {
      (void)docs.setOrder(1);
      found = docs.seek(Value::chr(padRight(r.nr, 6)), table::SeekMode::Exact).ok() && docs.found();
      if (found) {
        c.document = docs.recNo();
        openCurrency = num(docs, col::VALDOL) - num(docs, col::PLADOL);
        openLei = num(docs, col::VAL) + num(docs, col::VALREV) - num(docs, col::PLA);
      }
    }
    if (!found)
      problem(what() + r.nr + " nu exista");
    else if (method_ == '1' && (r2(openCurrency) != r2(c.currency) || r2(openLei) != r2(c.lei)))
      problem(" Fisa incoerenta, reextrageti!");
  }
  if (method_ == '1') {
    // The open currency at the new rate, less the lei on the books: 100 x 4.97 - 480 = 17.00 to
    // book. A negative result is booked as such.
    c.amount = r2(c.currency * c.rate - c.lei);
  } else if (c.reversal) {
    c.total = 0;
    // Nothing is open any more, so the whole earlier revaluation is taken back: 17.00 becomes
    // -17.00 and the document's total 0.
    c.amount = r2(-c.previous);
  } else {
    // The total is the full difference as of the period end, and only its change since the opening
    // row is booked. With a total of 17.00 and an earlier 10.00 the record gets 7.00.
    c.total = r2(c.currency * c.rate - c.lei);
    c.amount = r2(c.total - c.previous);
  }
  return out_.errors.size() == before;
}

// Provisions: the invoice, its class's constant for the days overdue, the
// same-date record; the journal and sheet were chosen once by run().
bool Run::checkProvision(Card& c, table::Table& inc, table::Table& docs, Date end) {
  const CardRow& r = c.totals;
  const std::size_t before = out_.errors.size();
  {
    KeptPlace keep(docs);
    (void)docs.setOrder(5);
    if (docs.seek(Value::chr("MVF  " + padRight(r.nr, 6)), table::SeekMode::Exact).ok() &&
        docs.found()) {
      c.document = docs.recNo();
      c.provisionClass = text(docs, col::COD_PRV);
    }
  }
  // Without the invoice there is no class to look up, so the check ends here with its problem
  // line.
  if (!c.document) {
    problem(what() + r.nr + " nu exista");
    return false;
  }
  // An invoice without a due date is due on its own date. The difference is in whole days: from 20
  // May to 30 June it is 41.
  const Date due = r.datascad.empty() ? r.data : r.datascad;
  c.days = static_cast<long>(end.day) - due.day;
  // A reversal needs no percent, and an invoice without a class has no constant to look up; both
  // keep percent 0.
  if (!isBlank(c.provisionClass) && !c.reversal) {
    // Characters four and five of the class select the constant: "PRV01" gives "CAL-PRV-01".
    // Padding to five first keeps substr within range for a short or empty class.
    const std::string code = "CAL-PRV-" + padRight(c.provisionClass, 5).substr(3, 2);
    std::vector<Value> args{Value::chr(code), Value::num(static_cast<double>(c.days)),
                            Value::num(2), Value::chr("")};
    const std::optional<Value> v = rundata::callWithRefs(rt_, "COFCT", args);
    const std::string message = args[3].isText() ? trimBlanks(args[3].str()) : "";
    // COFCT reports through its fourth argument, passed by reference. A message there becomes a
    // problem line; otherwise a result that isn't a number counts as 0 percent.
    if (!message.empty())
      problem(message);
    else
      c.percent = v && v->isNum() ? v->num() : 0;
  }
  {
    KeptPlace keep(inc);
    (void)inc.setOrder(3);
    const std::string key = padRight(r.nr, 6) + padRight(r.tipfact, 1);
    for ((void)inc.seek(Value::chr(key), table::SeekMode::Exact); !inc.eof(); (void)inc.skip(1)) {
      if (text(inc, col::NRFAC) + text(inc, col::TIPFACT) != key) break;
      // Finding the provision of the same date makes a second run update that record, so the
      // invoice keeps a single one for the period.
      if (!inc.deleted() && text(inc, col::TIPDOC) == "PRV  " && date(inc, col::DATA) == end)
        c.existing = inc.recNo();
    }
  }
  if (c.reversal) {
    c.total = 0;
    c.amount = r2(-c.previous);
  } else {
    // 1000 lei at 50 percent give a total of 500.00. With nothing provided earlier the amount is
    // also 500.00; with an earlier 200.00 it would be 300.00.
    c.total = r2(c.lei / 100 * c.percent);
    c.amount = r2(c.total - c.previous);
  }
  return out_.errors.size() == before;
}

// Method "2": the journal's last sheet, or the next number after a closed
// one; false with its problem line.
bool Run::sheetOfMethod2(Card& c, table::Table& inc) {
  KeptPlace keep(inc);
  (void)inc.setOrder(1);
  std::string sheet, kind, currency;
  // Each live row overwrites the three values, so after the loop they are those of the journal's
  // last row in order 1. The loop relies on that order keeping one journal's rows together.
  for ((void)inc.seek(Value::chr(c.journal), table::SeekMode::Soft); !inc.eof();
       (void)inc.skip(1)) {
    if (text(inc, col::NRJUR) != c.journal) break;
    if (inc.deleted()) continue;
    sheet = text(inc, col::NRFILA);
    kind = text(inc, col::TIPIP);
    currency = text(inc, col::MONEDA);
  }
  // A journal without live rows has no sheet to continue from; the user has to initialize it
  // first.
  if (sheet.empty()) {
    problem(" " + c.journal + " -jurnalul nu este initializat in Incasari/Plati!");
    return false;
  }
  // Provision records are written with a blank currency, so their journal must not be one kept in
  // a foreign currency.
  if (method_ == 'P' && !isBlank(currency)) {
    problem(" " + c.journal + " -jurnal initializat pentru valuta!");
    return false;
  }
  c.sheet = sheet;
  // A last row of kind "S" marks the sheet as closed. Any other kind leaves it open, and the new
  // records join it.
  if (kind != "S") return true;
  const std::string next = h_IncNrDoc(sheet);
  // The next number must differ from the old one and keep its length: a step from "999" to "1000"
  // is refused, as is a result with "*" in it.
  if (next.empty() || next == sheet || next.size() != sheet.size() ||
      next.find('*') != std::string::npos) {
    problem(" " + c.journal + "-" + sheet + " -nr.fila nu poate fi incrementata!");
    return false;
  }
  c.sheet = next;
  return true;
}

// The hook "RFACF " ("RFURF ") on the record in the variables INC_<FIELD>;
// what it changes goes into the record, except its journal, sheet,
// document key and amounts, which stay as computed (the register and the
// document keep agreeing).
bool Run::hook(table::Table& inc) {
  // Codes are six characters wide, blanks included. Provisions have their own hook code, separate
  // from the one for customer revaluations.
  const std::string code = method_ == 'P' ? "PFACF " : customers() ? "RFACF " : "RFURF ";
  if (!scripts::hookDefined(rt_, code)) return true;
  std::vector<std::pair<std::string, Value>> vars;
  // Field positions given to get() and putVar's loop count from 1, while the fields() list counts
  // from 0, hence the "- 1".
  for (int i = 1; i <= inc.fieldCount(); ++i)
    vars.emplace_back("INC_" + inc.fields()[static_cast<std::size_t>(i - 1)].name, inc.get(i));
  Runtime::Frame frame(rt_, "RFACF");
  // Declared inside the frame, so the INC_ variables belong to this call; they are read back below
  // while the frame still exists.
  for (const auto& [name, value] : vars) rt_.declarePrivate(name, value);
  (void)scripts::runHook(rt_, code, "", vars);
  static const std::set<std::string> kept = {col::NRJUR,    col::NRFILA,   col::NRFAC,
                                             col::TIPFACT,  col::SUMA,     col::SUMAREV,
                                             col::SUMAREV2, col::SUMAPRV2, col::NB_UPD};
  for (int i = 1; i <= inc.fieldCount(); ++i) {
    const std::string name = inc.fields()[static_cast<std::size_t>(i - 1)].name;
    if (kept.count(name)) continue;
    std::string bad;
    // A value the field doesn't accept fails the whole hook step, and run() then rolls this card
    // back.
    if (!rundata::putVar(inc, name.c_str(), rt_.getVar("INC_" + name), &bad)) return false;
  }
  return true;
}

// One card's record and document; inside the caller's transaction.
bool Run::write(const Card& c, table::Table& inc, table::Table& docs, Date end) {
  Journal& jrn = runJournal(rt_);
  const CardRow& r = c.totals;
  // Method "2" and provisions replace the amount instead of adding to it: it is measured from the
  // opening row, so a second run arrives at the full amount again. The record keeps the journal
  // and sheet it was first booked on.
  if (c.existing && method_ != '1') {
    (void)inc.goTo(c.existing);
    jrn.write(inc, "inc", c.existing, 'E');
    const char* amountField = method_ == 'P' ? col::SUMAPRV2 : col::SUMAREV2;
    if (!put(inc, col::SUMA, Value::num(c.amount)) ||
        !put(inc, amountField, Value::num(c.amount)) ||
        !put(inc, col::OBS2FAC, Value::chr(method2Text(c))) ||
        !put(inc, col::NB_UPD, Value::num(entity::nextCounter(num(inc, col::NB_UPD)))))
      return false;
  } else if (c.existing) {
    (void)inc.goTo(c.existing);
    jrn.write(inc, "inc", c.existing, 'E');
    const bool validated = text(inc, col::STARE).find('V') != std::string::npos;
    // Here the amount is only the change since the last run, because VALREV is already in the
    // card's lei. A record of 17.00 and a new difference of 3.00 give 20.00.
    const double suma = validated ? num(inc, col::SUMA) + c.amount : c.amount;
    const double rev = validated ? num(inc, col::SUMAREV) + c.amount : c.amount;
    if (!put(inc, col::SUMA, Value::num(r2(suma))) ||
        !put(inc, col::SUMAREV, Value::num(r2(rev))) ||
        !put(inc, col::NB_UPD, Value::num(entity::nextCounter(num(inc, col::NB_UPD)))))
      return false;
  } else {
    if (!jrn.appendRecord(inc, "inc").ok()) return false;
    // "two" covers provisions as well: both take the sheet chosen in the check pass and the text
    // of method2Text.
    const bool two = method_ != '1';
    const bool provision = method_ == 'P';
    const std::string sheet = two ? c.sheet : sheetOfDay(end);
    // A supplier's record names the supplier's document of the receipt (the
    // card's totals row carries none).
    std::string supplierObs;
    if (!customers()) {
      (void)docs.goTo(c.document);
      const Date day = date(docs, col::DATADOC);
      supplierObs =
          rtrimBlanks(text(docs, col::NRDOC)) + "-" + dayMonthYear(day.empty() ? end : day);
    }
    const std::string obs1 = !customers() ? supplierObs
                             : two        ? rtrimBlanks(r.nr)
                                          : rtrimBlanks(r.nr) + "-" + dayMonthYear(end);
    // SUMA carries the amount for all methods, and exactly one of SUMAREV, SUMAREV2 and SUMAPRV2
    // repeats it, depending on the method; the other two are 0. A new kind of record needs its own
    // place in this split.
    const std::vector<std::pair<const char*, Value>> fields = {
        {col::NRJUR, Value::chr(c.journal)},
        {col::NRFILA, Value::chr(sheet)},
        {col::DATA, Value::date(end)},
        {col::TIPIP, Value::chr(customers() ? "I" : "P")},
        {col::TIPDOC, Value::chr(recordType())},
        {col::MODEL, Value::chr("A")},
        {col::NRDOC, Value::chr(sheet + "-" + rtrimBlanks(r.nr) + "-" + rtrimBlanks(r.tipfact))},
        {col::DATADOC, Value::date(end)},
        {col::NRFAC, Value::chr(r.nr)},
        {col::TIPFACT, Value::chr(r.tipfact)},
        {col::OBS1FAC, Value::chr(obs1)},
        {col::OBS2FAC,
         Value::chr(two ? method2Text(c) : revaluationText(c.currency, r.moneda, c.rate, c.lei))},
        {col::TIPPART, Value::chr(r.tippart)},
        {col::PARTENER, Value::chr(r.partener)},
        {col::OBSPART, Value::chr(r.denumire)},
        {col::MONEDA, Value::chr(provision ? "" : r.moneda)},
        {col::SUMA, Value::num(c.amount)},
        {col::SUMAREV, Value::num(two ? 0 : c.amount)},
        {col::SUMAREV2, Value::num(two && !provision ? c.amount : 0)},
        {col::SUMAPRV2, Value::num(provision ? c.amount : 0)},
        {col::STARE, Value::chr("V  ")},
        {col::CODL, Value::chr(provision ? "O" : "R")},
        {col::CONTCR, Value::chr(r.cont)},
        {col::NB_UPD, Value::num(0)}};
    for (const auto& [f, v] : fields)
      if (!put(inc, f, v)) return false;
  }
  // The hook runs once the record is complete, so it sees the final values, and before the flush,
  // so its changes are saved with them. Method "1" has no hook.
  if (method_ != '1' && !hook(inc)) return false;
  if (!inc.flush().ok()) return false;
  (void)docs.goTo(c.document);
  jrn.write(docs, customers() ? "fac" : "tran", c.document, 'E');
  // VALPRV2 and VALREV2 are set to the new total, whereas VALREV accumulates the amounts. With an
  // earlier 10.00 and a total of 17.00, method "2" books 7.00 in inc and sets VALREV2 to 17.00.
  const bool valrev =
      method_ == 'P'   ? put(docs, col::VALPRV2, Value::num(c.total))
      : method_ == '2' ? put(docs, col::VALREV2, Value::num(c.total))
                       : put(docs, col::VALREV, Value::num(r2(num(docs, col::VALREV) + c.amount)));
  return valrev &&
         put(docs, col::NB_UPD, Value::num(entity::nextCounter(num(docs, col::NB_UPD)))) &&
         docs.flush().ok();
}

// Takes its input from the cards already extracted, period end and grouping included, so an
// extraction must come first. Early returns leave the result not done, some with a message; done
// is set at the very end, when no card failed.
RevaluationResult Run::run() {
  const std::vector<CardRow> rows = readCards(rt_, side_, true);
  if (rows.empty()) return out_;
  const Selection sel = Selection::parse(rows.front().filtru);
  // The last grouping level must be the invoice, since each totals row has to stand for exactly
  // one document.
  if (Levels::parse(rows.front().grupare).last() != 'F') {
    out_.message = kLastLevel;
    return out_;
  }
  const std::string docsAlias = customers() ? "fac" : "tran";
  if (!x_AccesTest(rt_, "O") || !rundata::openTables(rt_, {"inc", docsAlias})) return out_;
  table::Table& inc = *area(rt_, "inc");
  table::Table& docs = *area(rt_, docsAlias);
  if (std::string why = lockBoth(inc, docs); !why.empty()) {
    out_.message = why;
    return out_;
  }
  BothLocked unlock{inc, docs};
  // With "DA", invoices with a negative open balance are revalued too; otherwise only positive
  // ones are.
  const bool anySign = cardSetting(rt_, side_, "REEV_FACT_NEGATIVE", "") == "DA";
  const bool provisions = method_ == 'P';
  // Provisions: the type "PRV" of journal "MIOL ", the journal's sheet.
  Card provisionSheet;
  if (provisions) {
    // Only an explicit false from VF_TDOC stops the run.
    std::optional<Value> type = callByName(rt_, "VF_TDOC", {Value::chr("MIOL PRV  ")});
    if (type && type->isLogical() && !type->logical()) {
      out_.message = "Tip document PRV absent !";
      return out_;
    }
    provisionSheet.journal = "MIOL ";
    (void)sheetOfMethod2(provisionSheet, inc);
  }
  // 3. The check pass.
  std::vector<Card> cards;
  // It isn't cleared between cards, so it may still point to another card's row; the group
  // comparisons below catch that.
  const CardRow* opening = nullptr;  // the last "SOLDP" row
  for (const CardRow& r : rows) {
    if (r.is(kOpening)) opening = &r;
    if (provisions && r.is(kTotals)) {
      const double open = r2(r.valfac - r.valpla);
      const double p = opening ? r2(opening->valprv2) : 0;
      const Date due = r.datascad.empty() ? r.data : r.datascad;
      // An invoice due exactly on the period end isn't overdue yet. With the end at 30 June, one
      // due on 2 July is passed over and one due on 20 May is taken.
      const bool overdue = open > 0 && due < sel.end;
      // A settled invoice stays in only when an earlier provision is left to take back.
      if (!overdue && !(open == 0 && p > 0)) continue;
      // Starts from the common journal and sheet, so all provisions of the run land on the same
      // sheet.
      Card c = provisionSheet;
      c.totals = r;
      c.lei = open;
      c.reversal = open == 0;
      const auto group = [](const CardRow& x) {
        return groupKey(Levels::parse(x.grupare), keyValuesOf(x));
      };
      if (!opening || group(*opening) != group(r)) {
        problem(" Fisa incoerenta, reextrageti!");
        continue;
      }
      c.previous = p;
      (void)check(c, inc, docs, sel.end);
      // Invoices without a provision class are dropped here, after the check has read the class; a
      // reversal is kept whatever the class.
      if (!isBlank(c.provisionClass) || c.reversal) cards.push_back(c);
      continue;
    }
    // Only totals rows in a foreign currency are revalued; a blank currency leaves nothing to
    // convert.
    if (!r.is(kTotals) || isBlank(r.moneda)) continue;
    const double open = r2(r.dolfac - r.dolpla);
    const double o = opening ? r2(opening->dolfac) : 0;
    const bool openOk = anySign ? open != 0 : open > 0;
    // Method "1" skips settled invoices. Method "2" still takes one that was open in currency on
    // the opening row, in order to reverse its earlier revaluation.
    const bool reversal = method_ == '2' && open == 0 && (anySign ? o != 0 : o > 0);
    if (!openOk && !reversal) continue;
    Card c;
    c.totals = r;
    c.currency = open;
    c.lei = r2(r.valfac - r.valpla);
    c.reversal = reversal;
    if (method_ == '2') {
      const auto group = [](const CardRow& x) {
        return groupKey(Levels::parse(x.grupare), keyValuesOf(x));
      };
      if (!opening || group(*opening) != group(r)) {
        problem(" Fisa incoerenta, reextrageti!");
        continue;
      }
      c.previous = opening->valrev2;
    }
    (void)check(c, inc, docs, sel.end);
    cards.push_back(c);
  }
  // One problem on any card stops the run before the first record, so errors found by the checks
  // leave nothing half booked.
  if (!out_.errors.empty()) {
    out_.message = provisions ? "Calcul provizioane abandonat" : "Reevaluare abandonata";
    return out_;
  }
  // 4. The records, one transaction per invoice.
  if (progress_)
    progress_(provisions ? "Creare documente de provizioane, asteptati !"
                         : "Creare documente de reevaluare, asteptati !");
  OpLog& log = runLog(rt_);
  OpContext ctx;
  ctx.oper = 'O';
  ctx.table = &inc;
  ctx.alias = "inc";
  ctx.title = "Incasari/Plati";
  ctx.key = [] { return std::string(); };
  if (!log.lock(ctx)) return out_;
  const bool opened = log.log('<', ctx, std::nullopt,
                              provisions    ? "Calcul provizioane facturi"
                              : customers() ? "Reevaluare facturi clienti externe"
                                            : "Reevaluare facturi furnizori externe");
  log.unlock();
  if (!opened) return out_;
  Journal& jrn = runJournal(rt_);
  bool ok = true;
  for (const Card& c : cards) {
    // Nothing to book: for instance a second run of method "1" at an unchanged rate finds a
    // difference of 0.
    if (c.amount == 0) continue;
    // Both no answer and a refusal mean that the transaction can't start. The loop ends, and cards
    // written before this one stay booked.
    const std::optional<bool> begun = jrn.begin();
    if (!begun || !*begun) {
      out_.message = "Tranzactie JURVELTO neterminata ! Reevaluare ABANDONATA";
      ok = false;
      break;
    }
    bool written = false;
    try {
      written = write(c, inc, docs, sel.end);
    } catch (...) {
      // The transaction is undone before the exception goes on, so this card's record and document
      // don't stay half changed.
      rundata::rollbackOrEnd(rt_, "", {"inc", docsAlias}, "");
      throw;
    }
    if (!written) {
      rundata::rollbackOrEnd(rt_, "", {"inc", docsAlias}, "");
      out_.message = "Reevaluare ABANDONATA";
      ok = false;
      break;
    }
    jrn.end();
    ++out_.written;
  }
  // The closing entry is logged after a failure too, to pair with the opening one.
  if (log.lock(ctx, true)) {
    (void)log.log('>', ctx);
    log.unlock();
  }
  if (ok)
    out_.message = "Executati Extragere pentru includere " +
                   std::string(provisions    ? "PRV"
                               : customers() ? "REVC"
                                             : "REVF") +
                   " create/actualizate";
  // On failure, done is false although "written" may be above zero: it counts the cards completed
  // before the stop.
  out_.done = ok;
  return out_;
}

}  // namespace

// The explanation used by method "1", with the currency named: 100 EUR at 4.97 against 480 lei
// reads "= 100.00 EUR X 4.970000 - 480.00".
std::string revaluationText(double currency, const std::string& money, double rate, double lei) {
  return "= " + bare(currency, 12, 2) + " " + rtrimBlanks(money) + " X " + bare(rate, 9, 6) +
         " - " + bare(lei, 15, 2);
}

// Books the difference against the document's current lei balance and adds it to VALREV, so
// repeated runs build on each other.
RevaluationResult revalueMethod1(Runtime& rt, Side side, const RevaluationProgress& progress) {
  return Run(rt, side, '1', progress).run();
}

// Measures from the opening row's revaluation and keeps the running total in VALREV2, reversing it
// once the invoice is settled.
RevaluationResult revalueMethod2(Runtime& rt, Side side, const RevaluationProgress& progress) {
  return Run(rt, side, '2', progress).run();
}

// Provisions exist for customers' invoices only, so the side is fixed. They share the run of
// method "2" in taking the change since the opening row.
RevaluationResult provisions(Runtime& rt, const RevaluationProgress& progress) {
  return Run(rt, Side::Customers, 'P', progress).run();
}

}  // namespace qv::accounts
