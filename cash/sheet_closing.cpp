// Closing a sheet. See sheet_closing.h.
//
// Layer: cash.
#include "cash/sheet_closing.h"

#include <cstdio>
#include <optional>
#include <vector>

#include "cash/sheet_numbers.h"
#include "cash/sheet_rows.h"
#include "core/access.h"
#include "core/columns/columns.h"
#include "core/journal.h"
#include "core/oplog.h"
#include "core/register_records.h"
#include "core/tables.h"
#include "entity/record/buffer.h"
#include "entity/record/held_lock.h"
#include "entity/record/run_tables.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"

namespace qv::cash {
namespace {

using namespace rundata;

constexpr const char* kTilde = "Fila nu poate fi inchisa !";
constexpr const char* kClosed = "Fila este deja inchisa !";
constexpr const char* kNextClosed = "Fila urmatoare este inchisa !";
constexpr const char* kEmpty = "Fila fara incasari/plati !";
constexpr const char* kPreviousOpen = "Fila precedenta nu este inchisa !";
constexpr const char* kMixed = "Incasari/Plati in diverse monezi in acelasi jurnal !";
constexpr const char* kNoRate = "Lipsa curs reevaluare in luna curenta pentru data: ";
constexpr const char* kLogRefused =
    "Lista evenimente blocata de alt utilizator. INCHIDERE FILA ABANDONATA";
constexpr const char* kUnfinished = "Tranzactie JURVELTO neterminata ! ABANDONARE Inchidere fila";
constexpr const char* kWriteFailed = "Eroare la scriere. INCHIDERE FILA ABANDONATA !";
constexpr const char* kRestoreFailed = "Eroare restaurare tranzactie: JURVELTO !";
constexpr const char* kLogText = "Inchidere fila";
constexpr const char* kTitle = "Incasari/Plati";

// The fixed width pads short numbers with blanks, which are trimmed here: 4.975 at width 9 with 6
// decimals reads "4.975000" inside the computation text.
std::string trimmedNumber(double v, int width, int dec) {
  return trimBlanks(formatNumber(v, width, dec));
}

// Zero-padded year/month/day, as in "2024/04/02", appended to the missing-rate refusal.
std::string slashDate(Date d) {
  char b[16];
  std::snprintf(b, sizeof b, "%04d/%02d/%02d", d.year(), d.month(), d.dayOfMonth());
  return b;
}

// What the walk of the sheet found (steps 3 to 5).
struct Plan {
  // Both stay 0 when no earlier row of the journal exists, so a first sheet opens from zero.
  double lei = 0, currency = 0;  // running balances
  std::string money;             // the journal's currency
  Date last;                     // the closing date
  std::uint32_t reev = 0;        // the revaluation row (0: none)
  double rate = 0;
  std::optional<Revaluation> revaluation;
};

// Steps 2 to 5 over inc (locked): "" and the plan, or the refusal.
std::string plan(Runtime& rt, table::Table& inc, const std::string& journal,
                 const std::string& sheet, Plan* p) {
  // Nothing here writes: each refusal returns before step 6, and closeSheet hands the text back
  // unchanged.
  if (!sheet.empty() && sheet[0] == '~') return kTilde;
  if (sheetClosed(inc, journal, sheet)) return kClosed;
  if (nextSheetClosed(inc, journal, sheet)) return kNextClosed;
  const std::vector<std::uint32_t> rows = sheetRows(inc, journal, sheet);
  if (rows.empty()) return kEmpty;
  // 3. The opening balance: the row just before the sheet's first.
  (void)inc.setOrder(1);
  (void)inc.goTo(rows.front());
  // Steps back over deleted records to the nearest live one or the start of the table. The row
  // found may belong to another journal, hence the test on NRJUR below.
  for ((void)inc.skip(-1); !inc.bof() && inc.deleted();) (void)inc.skip(-1);
  if (!inc.bof() && !inc.deleted() && text(inc, col::NRJUR) == journal) {
    // A live row of the same journal just before this sheet must be a balance row ("S"). Any other
    // kind means the previous sheet has no closing balance to carry over.
    if (text(inc, col::TIPIP) != "S") return kPreviousOpen;
    p->lei = num(inc, col::SUMA);
    p->currency = num(inc, col::SUMAVAL);
  }
  // 4. The walk.
  p->money = journalCurrency(inc, journal);
  // A blank currency means a lei journal, where "REEV" rows get no rate and are summed like the
  // others.
  const bool foreign = !trimBlanks(p->money).empty();
  for (std::uint32_t r : rows) {
    (void)inc.goTo(r);
    if (text(inc, col::MONEDA) != p->money) return kMixed;
    const Date day = date(inc, col::DATA);
    // Keeps the latest date of the sheet whatever the order of the rows; it becomes the date of
    // the balance row.
    if (p->last.empty() || p->last < day) p->last = day;
    // Only four characters are compared because the stored type is blank-padded ("REEV ").
    if (foreign && text(inc, col::TIPDOC).compare(0, 4, "REEV") == 0) {
      // The third argument comes back filled with the date of the rate found. That date must fall
      // in the year and month of the row: a rate of March does not serve a row of 2 April.
      std::vector<Value> a{Value::chr(p->money), Value::date(day), Value::date(Date{})};
      std::optional<Value> rate = callWithRefs(rt, "VF_CSCHREV", a);
      const double v = rate && rate->isNum() ? rate->num() : 0;
      const Date of = a[2].isDate() ? a[2].date() : Date{};
      if (v == 0 || of.empty() || of.year() != day.year() || of.month() != day.month())
        return kNoRate + slashDate(day);
      p->reev = r;
      p->rate = v;
      // The row's own amounts stay out of the sums, since its new amount is computed from them.
      continue;
    }
    // Payments ("P") are subtracted and other kinds added. Rounding at each step keeps binary
    // remainders from piling up over a long sheet.
    const double sign = text(inc, col::TIPIP) == "P" ? -1 : 1;
    p->lei = roundDecimal(p->lei + sign * num(inc, col::SUMA), 2);
    p->currency = roundDecimal(p->currency + sign * num(inc, col::SUMAVAL), 2);
  }
  // 5. The revaluation.
  if (p->reev) p->revaluation = revalue(p->currency, p->lei, p->rate);
  return "";
}

// Step 6 inside the transaction: false when a write failed.
bool write(Runtime& rt, table::Table& inc, const std::string& journal, const std::string& sheet,
           const Plan& p) {
  Journal& jrn = runJournal(rt);
  // The next sheet opens from the revalued lei balance when there is a revaluation, otherwise from
  // the plain sum of the walk.
  const double balance = p.revaluation ? p.revaluation->revalued : p.lei;
  if (p.reev) {
    // plan fills the revaluation whenever it sets reev, so the optional holds a value here.
    const Revaluation& r = *p.revaluation;
    (void)inc.goTo(p.reev);
    // The journal entry goes in before the first put, ahead of the change a rollback may have to
    // undo.
    jrn.write(inc, "inc", p.reev, 'E');
    // The currency amount is 0 because a revaluation moves only the lei balance. The chain stops
    // at the first put that fails, and false makes closeSheet roll back.
    bool ok = put(inc, col::TIPIP, Value::chr(std::string(1, r.kind))) &&
              put(inc, col::SUMAVAL, Value::num(0)) && put(inc, col::SUMA, Value::num(r.amount)) &&
              put(inc, col::SUMAFAC, Value::num(r.amount)) &&
              put(inc, col::SUMAREV, Value::num(0)) &&
              put(inc, col::OBS2FAC, Value::chr(padRight(r.text, 40))) &&
              put(inc, col::NB_UPD, Value::num(entity::nextCounter(num(inc, col::NB_UPD))));
    if (!ok || !inc.flush().ok()) return false;
  }
  // The appended record becomes the current one and the puts below fill it. A failure halfway
  // leaves a partial row, which the caller's rollback has to remove.
  if (!jrn.appendRecord(inc, "inc").ok()) return false;
  for (const BalanceField& f : balanceRow(journal, sheet, p.last, p.money, balance, p.currency))
    if (!put(inc, f.name, f.value)) return false;
  return inc.flush().ok();
}

// The browse's filter, order and record, given back at the end.
class KeptView {
 public:
  explicit KeptView(table::Table& t)
      : t_(t), order_(t.order()), recno_(t.recNo()), filter_(t.filter()), text_(t.filterText()) {
    // The filter was saved by the initializers above. It must be off during the walk, or rows
    // hidden in the browse would be missing from the sums.
    t.clearFilter();
  }
  ~KeptView() {
    if (filter_) t_.setFilter(filter_, text_);
    (void)t_.setOrder(order_);
    (void)t_.goTo(recno_);
  }
  // Copying is barred because each copy would restore the view again when destroyed.
  KeptView(const KeptView&) = delete;
  KeptView& operator=(const KeptView&) = delete;

 private:
  table::Table& t_;
  int order_;
  std::uint32_t recno_;
  std::function<bool()> filter_;
  std::string text_;
};

}  // namespace

Revaluation revalue(double currency, double lei, double rate) {
  Revaluation r;
  // The product is rounded before lei is subtracted: 1000 x 4.975335 gives 4975.34, and less 4975
  // leaves 0.34.
  const double diff = roundDecimal(roundDecimal(rate * currency, 2) - lei, 2);
  const std::string c = trimmedNumber(currency, 12, 2), x = trimmedNumber(rate, 9, 6),
                    l = trimmedNumber(lei, 15, 2);
  // A zero difference counts as a gain with amount 0.
  if (diff >= 0) {
    r.kind = 'I';
    r.amount = diff;
    r.revalued = roundDecimal(lei + diff, 2);
    r.text = "= " + c + " x " + x + " - " + l;
  } else {
    r.kind = 'P';
    // The amount is stored positive and the kind carries the sign, while the balance uses the
    // signed difference: 5000 and -25 give 4975.
    r.amount = -diff;
    r.revalued = roundDecimal(lei + diff, 2);
    r.text = "= " + l + " - " + c + " x " + x;
  }
  return r;
}

ClosingResult closeSheet(Runtime& rt, const std::string& journalIn, const std::string& sheetIn) {
  ClosingResult out;
  table::Table* incP = area(rt, "inc");
  // Without the table, or without its lock below, the result is neither closed nor explained: the
  // message stays empty.
  if (!incP) return out;
  table::Table& inc = *incP;
  // Stored fields are blank-padded and compared whole, so "MIB" has to become "MIB  " first.
  const std::string journal = padRight(journalIn, 5), sheet = padRight(sheetIn, 6);
  // Lives until the function ends, so every return and exception gives the browse its view back.
  KeptView kept(inc);
  // 1. The table's lock (a caller's lock is kept).
  entity::HeldLock lock(rt, "inc");
  if (!lock.ok()) return out;
  // 2 - 5. Everything computed before anything is written.
  Plan p;
  out.message = plan(rt, inc, journal, sheet, &p);
  if (!out.message.empty()) return out;
  // 6. The log's bracket around one transaction.
  OpLog& log = runLog(rt);
  OpContext ctx;
  ctx.oper = 'A';
  ctx.table = &inc;
  ctx.alias = "inc";
  ctx.title = kTitle;
  const std::string key = journal + sheet;
  ctx.key = [key] { return key; };
  // The log is locked just for the opening entry and released before the transaction starts. A
  // refusal at this point has touched no row of inc.
  if (!log.lock(ctx)) {
    out.message = kLogRefused;
    return out;
  }
  const bool opened = log.log('<', ctx, std::nullopt, kLogText);
  log.unlock();
  if (!opened) {
    out.message = kLogRefused;
    return out;
  }
  // Every path after the opening entry calls this, so the bracket is closed on failure too. If the
  // log cannot be locked, the closing entry is skipped and the outcome of the closing stands.
  auto closeLog = [&] {
    if (log.lock(ctx, true)) {
      (void)log.log('>', ctx);
      log.unlock();
    }
  };
  Journal& jrn = runJournal(rt);
  std::optional<bool> begun = jrn.begin();
  // An empty result and false are both treated as a transaction that could not start.
  if (!begun || !*begun) {
    closeLog();
    out.message = kUnfinished;
    return out;
  }
  bool done = false;
  try {
    done = write(rt, inc, journal, sheet, p);
  } catch (...) {
    // The rows are rolled back and the log closed before the exception goes on to the caller.
    rollbackOrEnd(rt, "", {"inc"}, kRestoreFailed);
    closeLog();
    throw;
  }
  if (done)
    jrn.end();
  else
    rollbackOrEnd(rt, "", {"inc"}, kRestoreFailed);
  closeLog();
  out.closed = done;
  if (!done) out.message = kWriteFailed;
  return out;
}

bool incInch(Runtime& rt) {
  table::Table* inc = area(rt, "inc");
  if (!inc || !x_AccesTest(rt, "A")) return true;
  // Taken before the question is asked and held through the closing, so the sheet cannot be
  // changed under the lock in between. closeSheet keeps this lock instead of releasing it.
  entity::HeldLock lock(rt, "inc");
  if (!lock.ok()) return true;
  const Value journal = rt.getVar("X_JUR");
  // The second element proposes the current row's sheet, or six blanks at the end of the table,
  // and comes back holding the user's answer.
  std::vector<Value> ask{Value::chr("Inchidere FILA"),
                         Value::chr(inc->eof() ? std::string(6, ' ') : text(*inc, col::NRFILA))};
  std::optional<Value> r = callWithRefs(rt, "INC_GETFILA", ask);
  // A missing, non-logical or false answer ends the command without a message.
  if (!r || !r->isLogical() || !r->logical() || !ask[1].isText()) return true;
  ClosingResult c = closeSheet(rt, journal.isText() ? journal.str() : "", ask[1].str());
  if (!c.message.empty()) sayError(rt, c.message);
  return true;
}

}  // namespace qv::cash
