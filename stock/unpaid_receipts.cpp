// The supplier documents still to pay. See unpaid_receipts.h.
//
// Layer: stock.
#include "stock/unpaid_receipts.h"

#include <algorithm>
#include <ctime>

#include "core/by_name.h"
#include "core/columns/columns.h"
#include "core/core_screen.h"
#include "core/core_state.h"
#include "core/dates.h"
#include "core/locks.h"
#include "core/rounding.h"
#include "core/station.h"
#include "entity/unpaid_kit.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"
#include "stock/receipt_data.h"
#include "stock/receipt_vars.h"

namespace qv::stock {
namespace {

using output::Column;
using output::ValueFn;

// A picture fixes both the digits printed and the column width: this one is 13 characters wide,
// kCurrency 12, the same as the N 12,2 currency fields of the work table.
constexpr char kLei[] = "9999999999.99";
constexpr char kCurrency[] = "999999999.99";
constexpr char kRate[] = "99.999999";
constexpr char kDays[] = "99999";

std::string slashed(Date d) {
  return h_Dtoc(d, "zz/ll/aaaa");
}

// The empty test comes first because an empty date has no month to measure. The year matters for
// February: the 28th is the last day in 2023 but not in 2024.
bool lastOfMonth(Date d) {
  return !d.empty() && d.dayOfMonth() == Date::daysInMonth(d.year(), d.month());
}

// The due date a part is judged by: its own, else its document's.
Date dueOf(const CreditorPart& p) {
  return p.due.empty() ? p.docDate : p.due;
}
// An empty date on either side means not overdue. The comparison is strict, so a document due on
// the cut-off day itself is still in time.
bool overdueAt(Date due, Date cutOff) {
  return !due.empty() && !cutOff.empty() && due.day < cutOff.day;
}

// Both ends are inclusive and the first match wins: with 0-30 and 30-60, 30 days fall in the
// first. Days outside the brackets give null, which the caller has to test. The pointer goes into
// the vector, so the vector must not grow while it is used.
Bracket* bracketOf(std::vector<Bracket>& brackets, double days) {
  for (Bracket& b : brackets)
    if (days >= b.lower && days <= b.upper) return &b;
  return nullptr;
}

// Copies what does not depend on payments; the paid, unpaid and bracket amounts stay 0 for the
// fill to set. The due date is already resolved here, so later tests on the row need no fallback
// to the document date.
UnpaidRow rowOf(const CreditorPart& p) {
  UnpaidRow r;
  r.receipt = p.receipt;
  r.receiptDate = p.receiptDate;
  r.document = p.document;
  r.docDate = p.docDate;
  r.due = dueOf(p);
  r.partner = p.partner;
  r.currency = p.currency;
  r.currencyTotal = p.currencyTotal;
  r.total = p.total;
  return r;
}

// Both unpaid amounts into the bracket of their days when overdue, else 0;
// the row takes each bracket's lei or currency sum.
void intoBrackets(UnpaidRow& r, std::vector<Bracket>& brackets, bool lei, Date cutOff) {
  // The same vector serves row after row, so the previous row's sums are cleared first; otherwise
  // they would add up in the next row.
  for (Bracket& b : brackets) b.lei = b.currency = 0;
  if (overdueAt(r.due, cutOff) && (r.unpaid != 0 || r.unpaidCurrency != 0)) {
    // When no bracket covers the days, the row keeps its unpaid amount while its bracket columns
    // stay 0.
    if (Bracket* b = bracketOf(brackets, cutOff.day - r.due.day)) {
      b->lei = roundAmount(b->lei + r.unpaid);
      b->currency = roundAmount(b->currency + r.unpaidCurrency);
    }
  } else {
    // Zeroing both amounts is how a part that is not overdue leaves the list: keep() then finds 0
    // and the fill returns nothing.
    r.unpaid = r.unpaidCurrency = 0;
  }
  r.brackets.clear();
  // Pushed in the order of the options, so element 0 becomes field I1, element 1 becomes I2, and
  // so on.
  for (const Bracket& b : brackets) r.brackets.push_back(lei ? b.lei : b.currency);
}

// Tests only the amount in the list's own money. The exact comparison with 0 works because the
// amounts were rounded beforehand; an unrounded remainder such as 0.0000001 would keep a paid
// document in the list.
bool keep(const UnpaidRow& r, bool lei) {
  return (lei ? r.unpaid : r.unpaidCurrency) != 0;
}

}  // namespace

// ---- Creditor parts and payments -----------------------------------------------------

std::vector<CreditorPart> creditorParts(table::Table& tran, bool lei, bool revalued) {
  std::vector<CreditorPart> out;
  if (tran.eof() || tran.deleted() || text(tran, col::STARE).find('V') == std::string::npos ||
      text(tran, col::CODL).find('F') == std::string::npos)
    return out;
  const std::string number = text(tran, col::NRTRAN);
  // A MONEDA made only of blanks counts as no currency, that is, a document in lei.
  const bool currency = !trimBlanks(text(tran, col::MONEDA)).empty();
  auto base = [&](char kind) {
    CreditorPart p;
    p.kind = kind;
    // Number plus letter is the join to the payments: paymentsOf compares it with NRFAC + TIPFACT
    // unchanged, so the number keeps its field padding.
    p.key = number + kind;
    p.receipt = number;
    p.receiptDate = date(tran, col::DATAINT);
    return p;
  };
  // True when exactly one of the two holds: a lei list with a receipt without currency, or a
  // currency list with a receipt that has one.
  if (lei != currency) {
    CreditorPart p = base('F');
    p.document = text(tran, col::NRDOC);
    p.docDate = date(tran, col::DATADOC);
    p.due = date(tran, col::FDSCAD);
    p.partner = text(tran, col::TIPFURN) + "-" + text(tran, col::FURNIZOR);
    p.currency = text(tran, col::MONEDA);
    p.currencyTotal = num(tran, col::VALDOL);
    // VALREV joins the total only for the fills that use stored amounts. The others add the
    // revaluation payment by payment, and must get VAL alone.
    p.total = roundAmount(num(tran, col::VAL) + (revalued ? num(tran, col::VALREV) : 0));
    p.paidCurrency = num(tran, col::PLADOL);
    p.paid = num(tran, col::PLA);
    out.push_back(p);
  }
  // Customs and expenses parts carry amounts in lei only, so a currency list ends here, with the
  // supplier part or with nothing.
  if (!lei) return out;
  struct Other {
    char kind;
    const char *creditor, *document, *date, *due, *value, *paid;
  };
  // The two parts differ only in letter and field names. The initialisers are positional, so they
  // must follow the order of the members of Other.
  for (const Other& o : {Other{'V', col::FURVAMA, col::NRVAMA, col::DATAVAMA, col::VDSCAD,
                               col::VALVAMA, col::PLAVAMA},
                         Other{'C', col::FURCHEL, col::NRCHEL, col::DATACHEL, col::CDSCAD,
                               col::VALCHEL, col::PLACHEL}}) {
    CreditorPart p = base(o.kind);
    const std::string creditor = text(tran, o.creditor);
    p.document = text(tran, o.document);
    p.docDate = date(tran, o.date);
    p.due = date(tran, o.due);
    p.partner = "F-" + creditor;
    p.currency = "   ";
    // Without a creditor the total is 0 but the part is still made. It disappears later in the
    // fill unless something was paid on it.
    p.total = trimBlanks(creditor).empty() ? 0 : num(tran, o.value);
    p.paid = num(tran, o.paid);
    out.push_back(p);
  }
  return out;
}

// Moves inc during the search, then puts its order back, and its record too if it stood on one.
// The order is restored before the record, so the record is found again under the caller's index.
std::vector<Payment> paymentsOf(table::Table& inc, const std::string& key) {
  std::vector<Payment> out;
  const int order = inc.order();
  const std::uint32_t at = inc.eof() ? 0 : inc.recNo();
  (void)inc.setOrder(3);
  // The soft seek may land on a later key when this one has no payments; the equality in the loop
  // condition then ends the loop at once. Payments of one key lie together in order 3, so the
  // first different key ends the search.
  for (Status s = inc.seek(Value::chr(key), table::SeekMode::Soft);
       s.ok() && !inc.eof() && text(inc, col::NRFAC) + text(inc, col::TIPFACT) == key;
       s = inc.skip(1)) {
    // The continue still performs the skip in the loop header, so a deleted, unvalidated or
    // non-"P" record is passed over without ending the search.
    if (inc.deleted() || trimBlanks(text(inc, col::TIPIP)) != "P" ||
        text(inc, col::STARE).find('V') == std::string::npos)
      continue;
    // Positional: SUMAFAC goes to lei, SUMAVAL to currency, SUMAREV to revaluation. Reordering the
    // members of Payment would swap amounts silently.
    out.push_back({date(inc, col::DATA), num(inc, col::SUMAFAC), num(inc, col::SUMAVAL),
                   num(inc, col::SUMAREV)});
  }
  (void)inc.setOrder(order);
  if (at) (void)inc.goTo(at);
  // fillOverdue stops at the first payment after the cut-off and therefore needs this order. The
  // stable sort leaves payments of one day in index order.
  std::stable_sort(out.begin(), out.end(),
                   [](const Payment& a, const Payment& b) { return a.date.day < b.date.day; });
  return out;
}

// ---- The fills -------------------------------------------------------------------

std::optional<UnpaidRow> fillFromStored(const CreditorPart& p, bool lei,
                                        std::vector<Bracket>* brackets, Date cutOff) {
  UnpaidRow r = rowOf(p);
  r.paidCurrency = p.paidCurrency;
  r.paid = p.paid;
  r.unpaidCurrency = roundAmount(p.currencyTotal - p.paidCurrency);
  r.unpaid = roundAmount(p.total - p.paid);
  if (brackets) {
    // Overpaid parts count as 0 in the overdue list, so they cannot lower a bracket's sum. Without
    // brackets the negative amount stays and the document is listed: total 100, paid 120 gives
    // -20.
    r.unpaidCurrency = std::max(r.unpaidCurrency, 0.0);
    r.unpaid = std::max(r.unpaid, 0.0);
    intoBrackets(r, *brackets, lei, cutOff);
  }
  // Has to follow intoBrackets, which sets the amounts to 0 when the part is not overdue.
  if (!keep(r, lei)) return std::nullopt;
  return r;
}

// Example: total 1000, 300 paid up to the cut-off and 200 after it. The row gets unpaid 700,
// paidAfter 200 and unpaidToday 500.
std::optional<UnpaidRow> fillAtCutOff(const CreditorPart& p, const std::vector<Payment>& paid,
                                      bool lei, Date cutOff) {
  UnpaidRow r = rowOf(p);
  for (const Payment& pay : paid) {
    if (pay.date.day <= cutOff.day) {
      // A payment's revaluation changes what was owed, so it goes into the total and not into the
      // paid sum.
      r.total = roundAmount(r.total + pay.revaluation);
      r.paidCurrency = roundAmount(r.paidCurrency + pay.currency);
      r.paid = roundAmount(r.paid + pay.lei);
    } else {
      r.paidAfter = roundAmount(r.paidAfter + pay.lei);
    }
  }
  r.unpaid = roundAmount(r.total - r.paid);
  r.unpaidCurrency = roundAmount(r.currencyTotal - r.paidCurrency);
  // Decided on the unpaid amount at the cut-off: a document paid in full afterwards stays listed,
  // with 0 as its amount unpaid today.
  if (!keep(r, lei)) return std::nullopt;
  r.unpaidToday = roundAmount(r.total - r.paid - r.paidAfter);
  // The mark shows that the receipt's stored paid amount differs from the sum of its payments: 300
  // + 200 against a stored 500 gives no mark, against 450 gives "!". The sum is rounded first,
  // since the doubles are compared exactly.
  r.mark = p.paid != roundAmount(r.paid + r.paidAfter) ? "!" : "";
  return r;
}

std::optional<UnpaidRow> fillOverdue(const CreditorPart& p, const std::vector<Payment>& paid,
                                     bool lei, std::vector<Bracket>& brackets, Date cutOff) {
  UnpaidRow r = rowOf(p);
  for (const Payment& pay : paid) {
    // Relies on paymentsOf returning the payments by date; in an unsorted list an earlier payment
    // after this one would be lost.
    if (pay.date.day > cutOff.day) break;
    r.total = roundAmount(r.total + pay.revaluation);
    r.paidCurrency = roundAmount(r.paidCurrency + pay.currency);
    r.paid = roundAmount(r.paid + pay.lei);
  }
  r.unpaidCurrency = std::max(roundAmount(r.currencyTotal - r.paidCurrency), 0.0);
  r.unpaid = std::max(roundAmount(r.total - r.paid), 0.0);
  intoBrackets(r, brackets, lei, cutOff);
  if (!keep(r, lei)) return std::nullopt;
  return r;
}

// Walks tran from its current record to the end, splits each receipt into parts and lets the
// chosen fill turn a part into a row or drop it. The brackets come by value: they are scratch sums
// for this run, and the caller's bounds stay untouched.
std::vector<UnpaidRow> gatherRows(Runtime& rt, table::Table& tran, bool lei, Fill fill, Date cutOff,
                                  std::vector<Bracket> brackets) {
  std::vector<UnpaidRow> rows;
  std::vector<std::string> opened;
  // Only these two fills read individual payments; the stored ones never need inc opened.
  const bool payments = fill == Fill::AtCutOff || fill == Fill::Overdue;
  if (payments && !openTables(rt, {"inc"}, &opened)) return rows;
  table::Table* inc = payments ? area(rt, "inc") : nullptr;
  // Goes with the fills that do not read payments: VALREV stands in for the revaluations the other
  // two add from SUMAREV.
  const bool revalued = fill == Fill::Stored || fill == Fill::QuickOverdue;
  for (; !tran.eof(); (void)tran.skip(1)) {
    if (tran.deleted()) continue;
    if (fill == Fill::AtCutOff && date(tran, col::DATAINT).day > cutOff.day) {
      // Order 2 is taken to run by receipt date, so the first receipt after the cut-off ends the
      // walk. In other orders later records may still qualify and only this one is passed over.
      if (tran.order() == 2) break;
      continue;
    }
    for (const CreditorPart& p : creditorParts(tran, lei, revalued)) {
      std::optional<UnpaidRow> r;
      switch (fill) {
        case Fill::Stored:
          r = fillFromStored(p, lei, nullptr, cutOff);
          break;
        case Fill::QuickOverdue:
          r = fillFromStored(p, lei, &brackets, cutOff);
          break;
        case Fill::AtCutOff:
          r = fillAtCutOff(p, inc ? paymentsOf(*inc, p.key) : std::vector<Payment>{}, lei, cutOff);
          break;
        case Fill::Overdue:
          r = fillOverdue(p, inc ? paymentsOf(*inc, p.key) : std::vector<Payment>{}, lei, brackets,
                          cutOff);
          break;
      }
      if (r) rows.push_back(std::move(*r));
    }
  }
  // Closes only what openTables had to open; an inc the caller already had open stays open.
  closeTables(rt, opened);
  // The index order of tran is not enough here: customs and expenses parts name creditors other
  // than the receipt's supplier, and the partner groups of the list need equal partners side by
  // side. Ties keep the order of the browse.
  if (tran.order() == 3)
    std::stable_sort(rows.begin(), rows.end(), [](const UnpaidRow& a, const UnpaidRow& b) {
      if (a.partner != b.partner) return a.partner < b.partner;
      return a.receiptDate.day < b.receiptDate.day;
    });
  return rows;
}

// ---- The work table -----------------------------------------------------------------

UnpaidWork::UnpaidWork(Runtime& rt, int brackets) : rt_(rt) {
  auto& areas = coreState(rt).areas;
  caller_ = areas.current();
  std::string dir;
  // No break, so the last entry named tmp that is not removed decides the folder. Without one
  // file_ stays empty, and the destructor has no file to erase.
  for (const CatalogueEntry& e : coreState(rt).registry)
    if (!e.removed && e.alias == "tmp") dir = e.dir;
  if (dir.empty()) return;
  if (dir.back() != '/') dir += '/';
  // The station in the name keeps the work files of two stations apart in a shared folder.
  file_ = dir + "TRANPS" + trimBlanks(h_StatId()) + ".DBF";
  table::Structure fields = {
      {"NRREC", 'C', 6, 0, 0},     {"DATAREC", 'D', 8, 0, 0}, {"FAC", 'C', 20, 0, 0},
      {"DATAFAC", 'D', 8, 0, 0},   {"DSCAD", 'D', 8, 0, 0},   {"PART", 'C', 9, 0, 0},
      {"MONEDA", 'C', 3, 0, 0},    {"TOTVAL", 'N', 12, 2, 0}, {"TOT", 'N', 15, 2, 0},
      {"PLAVAL", 'N', 12, 2, 0},   {"PLA", 'N', 15, 2, 0},    {"PLAD", 'N', 15, 2, 0},
      {"NEPLAVAL", 'N', 12, 2, 0}, {"NEPLA", 'N', 15, 2, 0},  {"NEPLAD", 'N', 15, 2, 0},
      {"ST", 'C', 1, 0, 0}};
  // Nine is the limit that write() and CB_I also keep, so field names stay I1 to I9. Raise it in
  // all three places together.
  for (int i = 1; i <= std::min(brackets, 9); ++i)
    fields.push_back({"I" + std::to_string(i), 'N', 15, 2, 0});
  // A file left behind by an earlier run would stand in the way of creating this one. The result
  // is ignored, since normally there is nothing to erase.
  Env& env = areas.env();
  (void)env.remove(file_);
  if (!table::normalizeStructure(fields).ok() || !table::Table::create(env, file_, fields).ok())
    return;
  area_ = areas.firstFree();
  areas.select(area_);
  if (areas.use(file_, "tplsc", {.exclusive = true, .readOnly = false}).ok())
    table_ = areas.table(area_);
  areas.select(caller_);
}

// Also cleans up after a constructor that stopped half way. The table is closed before its file is
// erased, and the caller's area is selected last.
UnpaidWork::~UnpaidWork() {
  auto& areas = coreState(rt_).areas;
  if (table_) (void)areas.close(area_);
  if (!file_.empty()) (void)areas.env().remove(file_);
  areas.select(caller_);
}

// Stops at the first append, field or flush that fails and returns false, leaving the earlier rows
// in the table. On success the table stands at its top, where the print job begins reading. An
// empty list of rows is a success.
bool UnpaidWork::write(const std::vector<UnpaidRow>& rows) {
  if (!table_) return false;
  table::Table& t = *table_;
  for (const UnpaidRow& r : rows) {
    if (!t.append().ok()) return false;
    // The && chain stops at the first field that cannot be written. Widths and decimals repeat the
    // structure made in the constructor and have to change with it.
    bool ok =
        put(t, "NRREC", Value::chr(r.receipt)) && put(t, "DATAREC", Value::date(r.receiptDate)) &&
        put(t, "FAC", Value::chr(r.document)) && put(t, col::DATAFAC, Value::date(r.docDate)) &&
        put(t, col::DSCAD, Value::date(r.due)) && put(t, "PART", Value::chr(r.partner)) &&
        put(t, col::MONEDA, Value::chr(r.currency)) &&
        put(t, "TOTVAL", Value::num(r.currencyTotal, 12, 2)) &&
        put(t, "TOT", Value::num(r.total, 15, 2)) &&
        put(t, "PLAVAL", Value::num(r.paidCurrency, 12, 2)) &&
        put(t, col::PLA, Value::num(r.paid, 15, 2)) &&
        put(t, "PLAD", Value::num(r.paidAfter, 15, 2)) &&
        put(t, "NEPLAVAL", Value::num(r.unpaidCurrency, 12, 2)) &&
        put(t, "NEPLA", Value::num(r.unpaid, 15, 2)) &&
        put(t, "NEPLAD", Value::num(r.unpaidToday, 15, 2)) && put(t, "ST", Value::chr(r.mark));
    for (std::size_t i = 0; ok && i < r.brackets.size() && i < 9; ++i)
      ok = put(t, "I" + std::to_string(i + 1), Value::num(r.brackets[i], 15, 2));
    if (!ok || !t.flush().ok()) return false;
  }
  (void)t.unlockAll();
  (void)t.goTop();
  return true;
}

// ---- The jobs ----------------------------------------------------------------------

namespace {

// The value is read when a line is printed, from the record current at that moment. The closure
// holds the table by reference and the field name as a bare pointer, so the table must outlive the
// job and the name must be a literal or a constant.
ValueFn textOf(table::Table& t, const char* f) {
  return [&t, f] { return Value::chr(text(t, f)); };
}
ValueFn dateOf(table::Table& t, const char* f) {
  return [&t, f] { return listDate(date(t, f)); };
}
ValueFn amountOf(table::Table& t, const char* f) {
  return [&t, f] { return Value::num(num(t, f), 15, 2); };
}

// The rate of a currency at a date: the revaluation rate or the operation one.
double rateAt(Runtime& rt, const std::string& currency, Date day, bool revaluation) {
  std::optional<Value> v = callByName(rt, revaluation ? "VF_CSCHREV" : "VF_CSCHD",
                                      {Value::chr(currency), Value::date(day)});
  return v && v->isNum() ? v->num() : 0;
}

// Formats a bracket limit without decimals and strips the padding: 30 becomes "30".
std::string bound(double v) {
  return trimBlanks(output::formatWithPicture(Value::num(v, 5, 0), kDays));
}

// Collects the columns for one job. It is a local of unpaidJob and gone by the time of printing,
// so its closures copy pointers and values and never capture this.
struct Builder {
  Runtime& rt;
  table::Table& w;
  const UnpaidOptions& o;
  std::vector<Column> cols;
  std::vector<bool> summed;
  // The highest number of values stacked in a totalled column. The totals need as many lines: 2 in
  // currency lists, where lei and revalued lei share a column, otherwise 1.
  int totalLines = 1;

  // cols and summed grow together, index by index, which unpaidJob relies on when it marks the
  // totalled columns. The size is read from cols because c has already been moved from.
  void add(Column c, bool sum = false) {
    cols.push_back(std::move(c));
    summed.push_back(sum);
    if (sum) totalLines = std::max(totalLines, static_cast<int>(cols.back().values.size()));
  }
  void text(const std::string& heading, ValueFn v, std::size_t width = 0) {
    add(listColumn(headingLines(heading), {std::move(v)}, "", width));
  }
  void amount(const std::string& heading, std::vector<ValueFn> v, const char* picture = kLei) {
    add(listColumn(headingLines(heading), std::move(v), picture), true);
  }

  // The partner shown: name "-" locality.
  ValueFn partner() {
    Runtime* r = &rt;
    table::Table* t = &w;
    return [r, t] {
      const std::string part = stock::text(*t, "PART");
      // Drops the dash at the second position to get the key of the partner: "F-1234" becomes
      // "F1234". The size test keeps substr from being asked for a start beyond the end of a very
      // short value.
      PartnerInfo p = partnerOf(*r, part.substr(0, 1) + (part.size() > 2 ? part.substr(2) : ""));
      std::string s = p.name + (p.locality.empty() ? "" : "-" + p.locality);
      return Value::chr(padRight(s.substr(0, std::min<std::size_t>(s.size(), 30)), 30));
    };
  }
  void separator() {
    add(listColumn({"\xB3"}, {[] { return Value::chr("\xB3"); }}));
  }

  // The rate column and the lei / revalued / difference columns of a
  // currency list.
  void currencyTail(const std::string& unpaidHeading) {
    // A cut-off on the last day of a month takes the revaluation rate, any other day the operation
    // rate. An empty cut-off is never a month end, so the current state uses the operation rate.
    const bool reev = lastOfMonth(o.cutOff);
    const Date rateDate = o.rateDate;
    Runtime* r = &rt;
    table::Table* t = &w;
    auto rate = [r, t, reev, rateDate] {
      return rateAt(*r, trimBlanks(stock::text(*t, col::MONEDA)), rateDate, reev);
    };
    // Rounded per row, so that the printed total equals the sum of the printed lines. Example: 100
    // at a rate of 4.97 gives 497.00; with 490.00 unpaid in lei the difference is -7.00.
    auto revalued = [t, rate] { return roundDecimal(num(*t, "NEPLAVAL") * rate(), 2); };
    text("Mon / eda", textOf(w, col::MONEDA));
    // Two rates one above the other: the one implied by the unpaid lei and currency amounts, then
    // the one looked up for rateDate. The column is added without a sum, since a total of rates
    // means nothing.
    add(listColumn(
        {"Curs rec/", std::string("Curs ") + (reev ? "reev" : "oper"), slashed(rateDate)},
        {[t] { return Value::num(impliedRate(num(*t, "NEPLA"), num(*t, "NEPLAVAL")), 12, 6); },
         [rate] { return Value::num(rate(), 12, 6); }},
        kRate, 10));
    amount(unpaidHeading,
           {amountOf(w, "NEPLA"), [revalued] { return Value::num(revalued(), 15, 2); }});
    amount("Diferenta", {[t, revalued] {
             return Value::num(roundDecimal(num(*t, "NEPLA") - revalued(), 2), 15, 2);
           }});
  }

  // One column per bracket under a heading common to them.
  void bracketColumns(const std::string& common, const char* picture) {
    const std::size_t first = cols.size();
    for (std::size_t i = 0; i < o.brackets.size(); ++i) {
      const Bracket& b = o.brackets[i];
      const std::size_t width = std::string(picture).size();
      // An upper limit of 99999 or more is shown as open: 91 to 99999 is headed "91-", while 31 to
      // 60 is headed "31-60".
      const std::string range = bound(b.lower) + "-" + (b.upper >= 99999 ? "" : bound(b.upper));
      // A built name needs a string of its own, captured by value in the closure; the pointer kept
      // by amountOf would dangle here.
      const std::string field = "I" + std::to_string(i + 1);
      table::Table* t = &w;
      add(listColumn({"", centred(range, width), centred("zile", width)},
                     {[t, field] { return Value::num(num(*t, field), 15, 2); }}, picture),
          true);
    }
    if (!o.brackets.empty()) spanCaption(cols, first, cols.size() - 1, 0, common);
  }
};

}  // namespace

// Only describes the print: the columns read w while the job runs, so w has to stay open until
// printing ends. The column set follows from lei or currency, overdue or not, dated or current,
// and the grouping by partner.
output::JobSpec unpaidJob(Runtime& rt, table::Table& w, const UnpaidOptions& o,
                          const std::string& filter) {
  output::JobSpec spec;
  const std::string money = o.lei ? "lei" : "valuta";
  const bool dated = !o.cutOff.empty();
  spec.code = "FACNEPLA";
  spec.name = "Facturi in " + money + " neplatite" + (o.overdue ? " la scadenta" : "");
  spec.header = {spec.name};
  spec.leftOdd = spec.leftEven = 7;
  Builder b{rt, w, o, {}, {}, 1};
  table::Table* t = &w;
  // The day lateness is counted from: the cut-off when there is one, the working day for the
  // current state.
  const Date limit = o.overdue || dated ? o.cutOff : o.workDay;
  auto dueAmount = [t, limit](const char* field) {
    return [t, limit, field] {
      const Date due = date(*t, col::DSCAD);
      return Value::num(overdueAt(due, limit) ? num(*t, field) : 0, 15, 2);
    };
  };
  auto daysLate = [t, limit] {
    const Date due = date(*t, col::DSCAD);
    // Five blanks keep the column width for documents not yet late. Otherwise the days are
    // right-aligned: due on the 10th with a limit on the 15th gives "    5".
    if (!overdueAt(due, limit)) return Value::chr(std::string(5, ' '));
    return Value::chr(padLeft(std::to_string(limit.day - due.day), 5));
  };
  if (o.overdue) {
    b.text(
        "Numar / recep- / tie", [t] { return Value::chr(" " + text(*t, "NRREC")); }, 7);
    if (o.lei || o.byPartner) b.text("Data / receptie", dateOf(w, "DATAREC"), 8);
    b.text("Numar / factura", textOf(w, "FAC"), 20);
    if (o.lei) {
      b.text("Data / factura", dateOf(w, col::DATAFAC), 8);
      b.text("Data / scadenta", dateOf(w, col::DSCAD), 8);
    } else {
      b.add(listColumn({"Data", "factura/", "scadenta"},
                       {dateOf(w, col::DATAFAC), dateOf(w, col::DSCAD)}, "", 8));
    }
  } else {
    b.text(
        "Numar / recept", [t] { return Value::chr(" " + text(*t, "NRREC")); }, 7);
    if (o.byPartner) b.text("Data / receptie", dateOf(w, "DATAREC"), 8);
    b.text("Numar / factura", textOf(w, "FAC"), 20);
    b.text("Data / factura", dateOf(w, col::DATAFAC), 8);
  }
  // Grouped by partner, the name stands in the group heading, so the column is left out.
  if (!o.byPartner) b.text("Furnizor", b.partner(), 30);
  b.separator();
  const std::string at = dated ? slashed(o.cutOff) : "";
  if (o.overdue && o.lei) {
    b.amount("Total / factura", {amountOf(w, "TOT")});
    b.amount("Restante / (neplatite / la scadenta)", {amountOf(w, "NEPLA")});
    b.bracketColumns("din care:", kLei);
  } else if (o.overdue) {
    b.amount("Total / factura / (valuta)", {amountOf(w, "TOTVAL")}, kCurrency);
    b.amount("Neplatit / la scadenta / (valuta)", {amountOf(w, "NEPLAVAL")}, kCurrency);
    b.bracketColumns("zile intarziere", kCurrency);
    b.currencyTail("Nepl.la scad/ / Nepl.reeval. / (lei)");
  } else if (!o.lei) {
    b.amount("Total / factura / (valuta)", {amountOf(w, "TOTVAL")}, kCurrency);
    b.amount("Neplatit / (valuta)", {amountOf(w, "NEPLAVAL")}, kCurrency);
    b.currencyTail("Neplatit/ / Nepl.reeval. / (lei)");
  } else if (!dated) {
    b.amount("Total / factura", {amountOf(w, "TOT")});
    b.amount("Valoare / neplatita", {amountOf(w, "NEPLA")});
    b.amount("Din c.scad. / la " + slashed(o.workDay), {dueAmount("NEPLA")});
    b.text("Zile / intarziere", daysLate, 10);
  } else {
    b.amount("Total / factura", {amountOf(w, "TOT")});
    b.amount("Valoare / neplatita / la " + at, {amountOf(w, "NEPLA")});
    // Shows the "!" that fillAtCutOff sets when the stored and the summed payments differ.
    b.text("", textOf(w, "ST"), 1);
    b.amount("Plati / dupa / " + at, {amountOf(w, "PLAD")});
    b.amount("Valoare / neplatita", {amountOf(w, "NEPLAD")});
    b.amount("Din care / scadent / la " + at, {dueAmount("NEPLAD")});
    b.text("Zile / intarz.la / " + at, daysLate, 9);
  }
  // Must come after the last column is added. The sums and the width below are then taken from the
  // finished set, before it is moved into the spec.
  evenHeadings(b.cols);
  std::vector<std::optional<output::TotalCell::Kind>> sums(b.cols.size());
  for (std::size_t i = 0; i < b.cols.size(); ++i)
    if (b.summed[i]) sums[i] = output::TotalCell::Number;
  // Shared, because the titles and closing footers receive the same width object.
  auto width = std::make_shared<int>(static_cast<int>(columnEnd(b.cols, b.cols.size() - 1)));
  std::string title = "Facturi primite in " + money + " si neplatite";
  if (o.overdue)
    title += " la scadenta pina la " + slashed(o.cutOff);
  else if (dated)
    title += " pina la " + slashed(o.cutOff);
  std::vector<std::string> lines{"", title};
  if (o.overdue && o.quick)
    lines.push_back(" (lista rapida pe baza sumelor neplatite din recepti)");
  spec.titles = listTitles(rt, lines, filter, width);
  spec.groups.push_back(
      output::newGroup({}, closingFooters(rt, "TOTAL:", b.totalLines - 1, width), {}, false, sums));
  if (o.byPartner) {
    Runtime* r = &rt;
    std::vector<output::FooterFn> footers{
        [](const Value&) { return std::optional<std::string>("Total furnizor:"); }};
    // An empty footer for each further total line, so the second value of a stacked column has a
    // line to stand on.
    for (int i = 1; i < b.totalLines; ++i)
      footers.push_back([](const Value&) { return std::optional<std::string>(""); });
    spec.groups.push_back(output::newGroup(
        {[r](bool first, const Value& k) -> std::optional<std::string> {
          const std::string part = k.str();
          PartnerInfo p =
              partnerOf(*r, part.substr(0, 1) + (part.size() > 2 ? part.substr(2) : ""));
          return "Furnizor: " + rtrimBlanks(part) + "-" + p.name +
                 (p.found ? "-" + p.locality : "") + (first ? "" : " (continuare)");
        }},
        std::move(footers), [t] { return Value::chr(text(*t, "PART")); }, false, sums));
  }
  spec.skip = [t](output::PrintJob&) { (void)t->skip(1); };
  spec.columns = std::move(b.cols);
  return spec;
}

// ---- The lists ---------------------------------------------------------------------

namespace {

// tm_year counts from 1900 and tm_mon from 0: 124 and 0 mean January 2024. localtime_r fills the
// local tm instead of the C library's shared one.
Date computerDate() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return Date::fromYmd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

// work is declared before job and so destroyed after it: the table stays open as long as the job's
// closures can read it. A failed write prints nothing, and the destructor still erases the file.
bool printRows(ListContext& c, const UnpaidOptions& o, const std::vector<UnpaidRow>& rows) {
  UnpaidWork work(c.rt, static_cast<int>(o.brackets.size()));
  if (!work.write(rows)) return false;
  table::Table& w = *work.table();
  output::PrintJob job = output::newPrint(unpaidJob(c.rt, w, o, c.filter));
  // Goes with spec.skip, which moves one record forward; the two drive the walk over the work
  // table.
  job.atEnd = [&w] { return w.eof(); };
  return c.print(job);
}

}  // namespace

bool unpaidList(ListContext& c, bool lei) {
  const std::optional<entity::UnpaidAsk> ask = entity::askUnpaidCutOff(
      c.rt, std::string("FACTURI PRIMITE IN ") + entity::moneyWord(lei) + " SI NEPLATITE");
  if (!ask) return false;
  UnpaidOptions o;
  o.lei = lei;
  // Has to match the test at the end of gatherRows: the partner groups come out whole only because
  // order 3 also sorts the rows by partner.
  o.byPartner = c.tran.order() == 3;
  o.cutOff = ask->cutOff;
  // The overdue column counts from the working day; the rates are the
  // cut-off's, or the computer date's at the current state.
  o.workDay = ask->workDay;
  o.rateDate = o.cutOff.empty() ? computerDate() : o.cutOff;
  entity::sayExtracting(c.rt);
  // An empty cut-off means the amounts stored in the receipts are enough; a date needs the
  // payments read one by one.
  std::vector<UnpaidRow> rows =
      gatherRows(c.rt, c.tran, lei, o.cutOff.empty() ? Fill::Stored : Fill::AtCutOff, o.cutOff, {});
  return printRows(c, o, rows);
}

bool overdueList(ListContext& c, bool lei) {
  const std::optional<entity::UnpaidAsk> ask = entity::askOverdueCutOff(
      c.rt, "R",
      std::string("FACTURI PRIMITE IN ") + entity::moneyWord(lei) + " SI NEPLATITE LA SCADENTA",
      "INT-NEPLA");
  // A cancelled question ends here, before anything is gathered or a work file is made.
  if (!ask) return false;
  UnpaidOptions o;
  o.lei = lei;
  o.byPartner = c.tran.order() == 3;
  o.overdue = true;
  o.cutOff = ask->cutOff;
  o.workDay = ask->workDay;
  o.rateDate = o.cutOff;
  o.quick = ask->quick;
  // Only the limits are copied; the sums start at 0 and are filled in gatherRows' own copy.
  for (const entity::AgeBracket& b : ask->brackets) o.brackets.push_back({b.lower, b.upper});
  entity::sayExtracting(c.rt);
  std::vector<UnpaidRow> rows = gatherRows(
      c.rt, c.tran, lei, o.quick ? Fill::QuickOverdue : Fill::Overdue, o.cutOff, o.brackets);
  return printRows(c, o, rows);
}

void registerUnpaidLists(Registry& reg) {
  // CB_I(n): bracket n of the current row of tplsc (0 outside a list).
  reg.addCallable("CB_I", [](Runtime& rt, Args& a) {
    // Finds the table by the alias UnpaidWork opened it under, so it answers only while a list is
    // running.
    table::Table* t = area(rt, "tplsc");
    const int n = a[0].isNum() ? static_cast<int>(a[0].num()) : 0;
    if (!t || t->eof() || n < 1 || n > 9) return Value::num(0, 15, 2);
    return Value::num(num(*t, "I" + std::to_string(n)), 15, 2);
  });
  reg.addCallable("TRAN_PRPLA", [](Runtime& rt, Args& a) {
    // A missing or non-logical argument means lei; only an explicit false asks for the currency
    // list.
    const bool lei = !a[0].isLogical() || a[0].logical();
    (void)runOverBrowse(rt, "TRAN_PRPLA", [lei](ListContext& c) { return unpaidList(c, lei); });
    // True whatever the list did: its own result is dropped, so a formula cannot tell a cancelled
    // list from a printed one.
    return Value::logical(true);
  });
  reg.addCallable("TRAN_PRSCAD", [](Runtime& rt, Args& a) {
    const bool lei = !a[0].isLogical() || a[0].logical();
    (void)runOverBrowse(rt, "TRAN_PRSCAD", [lei](ListContext& c) { return overdueList(c, lei); });
    return Value::logical(true);
  });
}

}  // namespace qv::stock
