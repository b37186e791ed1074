// The unpaid and overdue invoices' lists. See sales_lists_unpaid.h.
//
// Layer: invoicing.
#include "invoicing/sales_lists_unpaid.h"

#include <algorithm>
#include <memory>

#include "core/by_name.h"
#include "core/columns/columns.h"
#include "core/core_screen.h"
#include "core/dates.h"
#include "core/rounding.h"
#include "entity/record/run_tables.h"
#include "entity/unpaid_kit.h"
#include "invoicing/invoice_rules.h"
#include "invoicing/sales_lists_unpaid_steps.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"

namespace qv::invoicing {
namespace {

using entity::listColumn;
using output::Column;
using output::ValueFn;
using rundata::date;
using rundata::num;
using rundata::text;

// The length of the picture also sets the width of the bracket columns, so a longer picture widens
// those headings too.
constexpr char kLei[] = "9999999999.99";
constexpr char kCurrency[] = "999999999.99";
constexpr char kRate[] = "99.999999";

std::string slashed(Date d) {
  return h_Dtoc(d, "zz/ll/aaaa");
}

// Picks the rate in currencyTail: a month's last day takes the revaluation rate, other days the
// ordinary one. 28 February is last in 2023 but not in 2024, hence the look-up by year; an empty
// date gives false.
bool lastOfMonth(Date d) {
  return !d.empty() && d.dayOfMonth() == Date::daysInMonth(d.year(), d.month());
}

// An empty date on either side gives false, so an invoice without a due date has no overdue
// amount. The comparison is strict: due on the 10th, it is not yet overdue at a limit of the 10th.
bool overdueAt(Date due, Date cutOff) {
  return !due.empty() && !cutOff.empty() && due.day < cutOff.day;
}

UnpaidInvoice rowOf(const InvoiceDue& d) {
  UnpaidInvoice r;
  r.doc = d;
  r.currencyTotal = d.currencyTotal;
  return r;
}

}  // namespace

// ---- The fills ----------------------------------------------------------------------

UnpaidInvoice unpaidStored(const InvoiceDue& d) {
  // Stored amounts need no settlements: total 100, revaluation 5 and paid 40 give a total of 105
  // and 65 unpaid. Nothing is split by date here, so today's unpaid equals the unpaid amount,
  // while collectedAfter stays 0 and the mark stays empty.
  UnpaidInvoice r = rowOf(d);
  r.total = roundAmount(d.total + d.revaluation);
  r.unpaid = roundAmount(r.total - d.paid);
  r.unpaidCurrency = roundAmount(d.currencyTotal - d.paidCurrency);
  r.unpaidToday = r.unpaid;
  return r;
}

// The stored revaluation is left out on purpose of the total, because settleInto adds the
// revaluation of each collection up to the cut-off; taking both would count it twice. unpaidToday
// remains 0 until unpaidFinish runs.
UnpaidInvoice unpaidStart(const InvoiceDue& d) {
  UnpaidInvoice r = rowOf(d);
  r.total = roundAmount(d.total);
  r.unpaid = r.total;
  r.unpaidCurrency = roundAmount(d.currencyTotal);
  return r;
}

void settleInto(UnpaidInvoice& r, const Settlement& x, Date cutOff, bool after) {
  // A settlement dated on the cut-off day itself counts as before it.
  const bool before = x.date.day <= cutOff.day;
  if (!before && !after) return;
  // Returns enter with the opposite sign to collections: added to the unpaid amounts, subtracted
  // from collectedAfter. A return stored as -20 against 100 unpaid therefore leaves 80, and the
  // total does not move.
  if (x.isReturn && before) {
    r.unpaidCurrency = roundAmount(r.unpaidCurrency + x.currency);
    r.unpaid = roundAmount(r.unpaid + x.lei);
  } else if (x.isReturn) {
    r.collectedAfter = roundAmount(r.collectedAfter - x.lei);
  } else if (before) {
    // The revaluation goes into both total and unpaid, so their difference grows only by what was
    // collected. From 100 and 100, a collection of 40 with revaluation 5 gives total 105 and
    // unpaid 65, and unpaidFinish reads 40 as paid.
    r.total = roundAmount(r.total + x.revaluation);
    r.unpaid = roundAmount(roundAmount(r.unpaid + x.revaluation) - x.lei);
    r.unpaidCurrency = roundAmount(r.unpaidCurrency - x.currency);
  } else {
    // Only the lei amount is carried past the cut-off; unpaidCurrency keeps its value at the
    // cut-off.
    r.collectedAfter = roundAmount(r.collectedAfter + x.lei);
  }
}

// Run it once the last settlement is in, since both results derive from the accumulated sums.
void unpaidFinish(UnpaidInvoice& r) {
  r.unpaidToday = roundAmount(r.unpaid - r.collectedAfter);
  const double paid = roundAmount(r.total - r.unpaid);
  // Both sides are rounded to 2 decimals before the comparison, so tiny binary differences do not
  // raise the mark. With 40 paid before and 60 after, a stored 100 leaves it blank and a stored 90
  // gives "!".
  r.mark = roundAmount(r.doc.paid) != roundAmount(paid + r.collectedAfter) ? "!" : "";
}

UnpaidInvoice unpaidAtCutOff(const InvoiceDue& d, const std::vector<Settlement>& s, Date cutOff) {
  UnpaidInvoice r = unpaidStart(d);
  for (const Settlement& x : s) settleInto(r, x, cutOff);
  unpaidFinish(r);
  return r;
}

bool overdueInto(UnpaidInvoice& r, const std::vector<AgeBracket>& brackets, bool lei, Date cutOff) {
  // Clamping first makes an overpaid invoice fail the zero test below, so it drops out of the list
  // instead of lowering the totals.
  r.unpaid = std::max(r.unpaid, 0.0);
  r.unpaidCurrency = std::max(r.unpaidCurrency, 0.0);
  // Sized before the early return, so the row has one slot per bracket whatever the result; the
  // bracket columns index this vector without a check.
  r.brackets.assign(brackets.size(), 0);
  if (!overdueAt(r.doc.due, cutOff) || (lei ? r.unpaid : r.unpaidCurrency) == 0) return false;
  const double days = cutOff.day - r.doc.due.day;
  // Both bounds are inclusive and the first match wins, so overlapping brackets cannot count an
  // amount twice. With brackets 1-30 and 31-60, 31 days late lands in the second. A row that fits
  // no bracket is still listed, with zeros in its bracket columns.
  for (std::size_t i = 0; i < brackets.size(); ++i)
    if (days >= brackets[i].lower && days <= brackets[i].upper) {
      r.brackets[i] = lei ? r.unpaid : r.unpaidCurrency;
      break;
    }
  return true;
}

// ---- Gathering ---------------------------------------------------------------------

InvoiceDue dueOf(table::Table& fac) {
  InvoiceDue d;
  d.number = text(fac, col::NRFAC);
  // The kind must be a single character: the readers of this key take position 0 as the kind and
  // the rest from position 2 as the code.
  d.partner = text(fac, col::TIPBENEF) + "-" + text(fac, col::CODBENEF);
  // Trimmed for the rate look-up and the currency column. The number above keeps its blanks,
  // because it is compared whole with NRSEC and with the key in inc.
  d.currency = trimBlanks(text(fac, col::MONEDA));
  d.date = date(fac, col::DATAFAC);
  d.due = date(fac, col::DSCAD);
  d.total = num(fac, col::VALINC);
  d.revaluation = num(fac, col::VALREV);
  d.currencyTotal = num(fac, col::DOLINC);
  d.paid = num(fac, col::VALPLA);
  d.paidCurrency = num(fac, col::DOLPLA);
  return d;
}

std::vector<Settlement> returnsOf(table::Table& fac, const std::string& number) {
  std::vector<Settlement> out;
  // gather is walking this same table when it calls here, so order and record are saved and put
  // back; otherwise its next skip would continue from a return instead of the invoice. Record 0
  // stands for end of file and means there is nothing to go back to.
  const int order = fac.order();
  const std::uint32_t at = fac.eof() ? 0 : fac.recNo();
  (void)fac.setOrder(4);
  // A soft seek may stop on a later key when the number has no returns; the NRSEC test then ends
  // the loop before anything is taken.
  for (Status s = fac.seek(Value::chr(number), table::SeekMode::Soft);
       s.ok() && !fac.eof() && text(fac, col::NRSEC) == number; s = fac.skip(1))
    if (!fac.deleted() && text(fac, col::NRJUR) == "MVR  " && hasLetter(text(fac, col::STARE), 'V'))
      out.push_back(
          {date(fac, col::DATAFAC), true, num(fac, col::VALPLA), num(fac, col::DOLPLA), 0});
  (void)fac.setOrder(order);
  // The order is restored before the record, so that the following skip moves in the caller's
  // order.
  if (at) (void)fac.goTo(at);
  return out;
}

std::vector<Settlement> collectionsOf(table::Table& inc, const std::string& number) {
  std::vector<Settlement> out;
  const int order = inc.order();
  const std::uint32_t at = inc.eof() ? 0 : inc.recNo();
  (void)inc.setOrder(3);
  // The trailing blank matches an empty TIPFACT, so collections with another TIPFACT under the
  // same number are left out. Seek and loop test use the same key, which needs the number at its
  // full field width.
  const std::string key = number + " ";
  for (Status s = inc.seek(Value::chr(key), table::SeekMode::Soft);
       s.ok() && !inc.eof() && text(inc, col::NRFAC) + text(inc, col::TIPFACT) == key;
       s = inc.skip(1))
    if (!inc.deleted() && trimBlanks(text(inc, col::TIPIP)) == "I" &&
        hasLetter(text(inc, col::STARE), 'V'))
      out.push_back({date(inc, col::DATA), false, num(inc, col::SUMAFAC), num(inc, col::SUMAVAL),
                     num(inc, col::SUMAREV)});
  (void)inc.setOrder(order);
  if (at) (void)inc.goTo(at);
  return out;
}

bool listedInvoice(table::Table& fac, bool lei, Date cutOff) {
  const std::string state = text(fac, col::STARE);
  if (fac.deleted() || text(fac, col::NRJUR) != "MVF  " ||
      (!hasLetter(state, 'V') && !hasLetter(state, 'P')) || !hasLetter(text(fac, col::CODL), 'F'))
    return false;
  // A blank MONEDA marks a lei invoice: the test rejects currency invoices from the lei list and
  // lei invoices from the currency list.
  if (trimBlanks(text(fac, col::MONEDA)).empty() != lei) return false;
  return cutOff.empty() || date(fac, col::DATAFAC).day <= cutOff.day;
}

namespace {

// The rows of the browse's invoices from where fac stands.
std::vector<UnpaidInvoice> gather(Runtime& rt, table::Table& fac, const UnpaidListOptions& o) {
  std::vector<UnpaidInvoice> rows;
  // Settlements are read only for a cut-off without the quick option; the other lists rely on the
  // amounts stored in the invoice and do not open inc.
  const bool settlements = !o.cutOff.empty() && !o.quick;
  // Collects the names of the tables opened here, so that closeTables at the end leaves alone an
  // inc that was already open.
  std::vector<std::string> opened;
  if (settlements && !rundata::openTables(rt, {"inc"}, &opened)) return rows;
  table::Table* inc = settlements ? rundata::area(rt, "inc") : nullptr;
  for (; !fac.eof(); (void)fac.skip(1)) {
    if (!listedInvoice(fac, o.lei, o.cutOff)) continue;
    // The header is copied before returnsOf moves fac to other records.
    const InvoiceDue d = dueOf(fac);
    UnpaidInvoice r;
    if (settlements) {
      r = unpaidStart(d);
      std::vector<Settlement> s = returnsOf(fac, d.number);
      if (inc) {
        std::vector<Settlement> more = collectionsOf(*inc, d.number);
        s.insert(s.end(), more.begin(), more.end());
      }
      // An overdue list leaves out later settlements, so its amounts are those at the cut-off and
      // collectedAfter stays 0.
      for (const Settlement& x : s) settleInto(r, x, o.cutOff, !o.overdue);
      unpaidFinish(r);
      // Without the later settlements the comparison in unpaidFinish would flag every invoice paid
      // after the cut-off: stored 100 against 40 counted. The mark is therefore dropped.
      if (o.overdue) r.mark.clear();
    } else {
      r = unpaidStored(d);
    }
    // Outside the overdue lists only an exact zero is dropped, so an overpaid invoice is listed
    // with its negative amount. The test looks at the list's own currency.
    if (o.overdue ? !overdueInto(r, o.brackets, o.lei, o.cutOff)
                  : (o.lei ? r.unpaid : r.unpaidCurrency) == 0)
      continue;
    rows.push_back(std::move(r));
  }
  rundata::closeTables(rt, opened);
  return rows;
}

// ---- The job --------------------------------------------------------------------------

double rateAt(Runtime& rt, const std::string& currency, Date day, bool revaluation) {
  std::optional<Value> v = callByName(rt, revaluation ? "VF_CSCHREV" : "VF_CSCHD",
                                      {Value::chr(currency), Value::date(day)});
  // No result, or one that is not a number, becomes rate 0, and the revalued amount is then 0 as
  // well.
  return v && v->isNum() ? v->num() : 0;
}

std::string bound(double v) {
  return trimBlanks(output::formatWithPicture(Value::num(v, 5, 0), "99999"));
}

// Gathers the columns of one job and which of them get a total. The column functions run later,
// while printing, when this object is gone; they therefore capture copies of cur and a pointer to
// rt, not the builder itself.
struct Builder {
  Runtime& rt;
  const UnpaidListOptions& o;
  std::function<const UnpaidInvoice&()> cur;
  std::vector<Column> cols;
  std::vector<bool> summed;

  // Columns must be added through here, since it keeps cols and summed the same length; unpaidJob
  // pairs them by index.
  void add(Column c, bool sum = false) {
    cols.push_back(std::move(c));
    summed.push_back(sum);
  }
  void text(const std::string& heading, ValueFn v, std::size_t width = 0) {
    add(listColumn(entity::headingLines(heading), {std::move(v)}, "", width));
  }
  void amount(const std::string& heading, double UnpaidInvoice::*f, const char* picture = kLei) {
    auto c = cur;
    add(listColumn(entity::headingLines(heading), {[c, f] { return Value::num(c().*f, 15, 2); }},
                   picture),
        true);
  }
  void amount(const std::string& heading, std::function<double()> f, const char* picture = kLei) {
    add(listColumn(entity::headingLines(heading), {[f] { return Value::num(f(), 15, 2); }},
                   picture),
        true);
  }
  ValueFn client() {
    Runtime* r = &rt;
    auto c = cur;
    return [r, c] {
      // Drops the dash at position 1 to form the partner key, so "F-123" is looked up as "F123".
      // The size test covers a key without a code.
      const std::string& part = c().doc.partner;
      entity::PartnerInfo p =
          entity::partnerOf(*r, part.substr(0, 1) + (part.size() > 2 ? part.substr(2) : ""));
      return Value::chr(fitRight(p.name + (p.locality.empty() ? "" : "-" + p.locality), 30));
    };
  }
  void separator() {
    add(listColumn({"\xB3"}, {[] { return Value::chr("\xB3"); }}));
  }
  // The currency columns after the unpaid ones.
  void currencyTail() {
    const bool reev = lastOfMonth(o.cutOff);
    const Date day = o.rateDate;
    Runtime* r = &rt;
    auto c = cur;
    // Evaluated for the row being printed, because each invoice may have its own currency.
    auto rate = [r, c, reev, day] { return rateAt(*r, c().doc.currency, day, reev); };
    auto revalued = [c, rate] { return roundAmount(c().unpaidCurrency * rate()); };
    text("Mon / eda", [c] { return Value::chr(padRight(c().doc.currency, 3)); });
    // The rate implied by what is still unpaid: 490 lei over 100 in currency gives 4.9. This tail
    // is used only in currency lists, where gather has already dropped rows with no unpaid
    // currency, so the divisor is not zero.
    add(listColumn({"Curs", "factura"},
                   {[c] { return Value::num(h_Div(c().unpaid, c().unpaidCurrency, 6), 12, 6); }},
                   kRate, 10));
    amount("Neincasat / (lei)", &UnpaidInvoice::unpaid);
    add(listColumn({"Curs", reev ? "reev." : "oper.", slashed(day)},
                   {[rate] { return Value::num(rate(), 12, 6); }}, kRate, 10));
    amount("Neincasat / reevaluat", revalued);
    // Revalued minus booked lei: 100 in currency at rate 5 is 500, against 490 unpaid gives a
    // difference of 10.
    amount("Diferenta", [c, revalued] { return roundAmount(revalued() - c().unpaid); });
  }
  void bracketColumns(const std::string& common, const char* picture) {
    const std::size_t first = cols.size();
    for (std::size_t i = 0; i < o.brackets.size(); ++i) {
      const std::size_t width = std::string(picture).size();
      const double upper = o.brackets[i].upper;
      auto c = cur;
      // The first heading line stays empty for the caption that spans the brackets. An upper bound
      // of 99999 or more is treated as open and shows no number.
      add(listColumn({"", entity::centred(upper >= 99999 ? "" : bound(upper), width),
                      entity::centred("zile", width)},
                     {[c, i] { return Value::num(c().brackets[i], 15, 2); }}, picture),
          true);
    }
    // With no brackets there would be no last column to span, and cols.size() - 1 would fall
    // before first.
    if (!o.brackets.empty()) entity::spanCaption(cols, first, cols.size() - 1, 0, common);
  }
};

output::JobSpec unpaidJob(entity::BrowseList& c, const UnpaidListOptions& o,
                          std::shared_ptr<std::vector<UnpaidInvoice>> rows) {
  Runtime& rt = c.rt;
  output::JobSpec spec;
  const std::string money = o.lei ? "lei" : "valuta";
  // True only for the unpaid list at a cut-off; it selects the columns for collections after that
  // date and today's balance.
  const bool dated = !o.cutOff.empty() && !o.overdue;
  spec.code = o.overdue ? "FAC_SCAD" : "FACNEINC";
  spec.name = "Facturi in " + money + " neincasate" + (o.overdue ? " la scadenta" : "");
  spec.header = {spec.name};
  spec.leftOdd = spec.leftEven = o.lei ? 10 : 7;
  // The row position is shared by the column functions, skip and whileFn, which outlive this
  // function inside the returned spec. They move through the gathered rows, not through fac.
  auto at = std::make_shared<std::size_t>(0);
  std::function<const UnpaidInvoice&()> cur = [rows, at]() -> const UnpaidInvoice& {
    return (*rows)[*at];
  };
  Builder b{rt, o, cur, {}, {}};
  // The date lateness is measured against: the cut-off when the list has one, otherwise the
  // working day.
  const Date limit = o.overdue || dated ? o.cutOff : o.today;
  // The amount overdue at the limit and its days late (blank for none).
  auto overdueAmount = [cur, limit, dated] {
    const UnpaidInvoice& r = cur();
    return overdueAt(r.doc.due, limit) ? (dated ? r.unpaidToday : r.unpaid) : 0.0;
  };
  auto daysLate = [cur, limit, overdueAmount] {
    const Date due = cur().doc.due;
    // Days show only beside an overdue amount. Due on 1 March with a limit of 11 March gives 10,
    // but in a dated list an invoice fully collected since then shows blanks.
    if (overdueAmount() == 0) return Value::chr(std::string(10, ' '));
    return Value::chr(padLeft(std::to_string(limit.day - due.day), 10));
  };
  b.text("Numar / factura", [cur] { return Value::chr(cur().doc.number); });
  // Two value functions share one column here, which puts the due date under the invoice date.
  // totalLines below tests the same condition, so the two must change together.
  if (o.overdue && !o.lei) {
    b.add(listColumn({"Data", "factura/", "scadenta"},
                     {[cur] { return entity::listDate(cur().doc.date); },
                      [cur] { return entity::listDate(cur().doc.due); }},
                     "", 8));
  } else {
    b.text(
        "Data / factura", [cur] { return entity::listDate(cur().doc.date); }, 8);
    if (o.overdue)
      b.text(
          "Data / scadenta", [cur] { return entity::listDate(cur().doc.due); }, 8);
  }
  // Grouped by partner, the client is already named in the group header.
  if (!o.byPartner) b.text("Client", b.client(), 30);
  b.separator();
  const std::string cutText = slashed(o.cutOff);
  if (o.overdue && o.lei) {
    b.amount("Total / factura", &UnpaidInvoice::total);
    b.amount("Neincasat / la scadenta", &UnpaidInvoice::unpaid);
    b.bracketColumns("din care", kLei);
  } else if (o.overdue) {
    b.amount("Total / factura / (valuta)", &UnpaidInvoice::currencyTotal, kCurrency);
    b.amount("Neinc.la sc. / (valuta)", &UnpaidInvoice::unpaidCurrency, kCurrency);
    b.bracketColumns("zile intarziere", kCurrency);
    b.currencyTail();
  } else if (!o.lei) {
    b.amount("Total / factura / (valuta)", &UnpaidInvoice::currencyTotal, kCurrency);
    b.amount("Neincasat / (valuta)", &UnpaidInvoice::unpaidCurrency, kCurrency);
    b.currencyTail();
  } else if (!dated) {
    b.amount("Total / factura", &UnpaidInvoice::total);
    b.amount("Valoare / neincasata", &UnpaidInvoice::unpaid);
    b.amount("Din care / scadent / la " + slashed(o.today),
             [cur, limit] { return overdueAt(cur().doc.due, limit) ? cur().unpaid : 0.0; });
    b.text("Zile / intarziere", daysLate, 10);
  } else {
    b.amount("Total / factura", &UnpaidInvoice::total);
    b.amount("Valoare / neincasata / la " + cutText, &UnpaidInvoice::unpaid);
    b.text(
        "", [cur] { return Value::chr(padRight(cur().mark, 1)); }, 1);
    b.amount("Incasari / dupa / " + cutText, &UnpaidInvoice::collectedAfter);
    b.amount("Valoare / neincasata / azi", &UnpaidInvoice::unpaidToday);
    b.amount("Din care / scadent / la " + cutText,
             [cur, limit] { return overdueAt(cur().doc.due, limit) ? cur().unpaidToday : 0.0; });
    b.text("Zile / intarz.la / " + cutText, daysLate, 10);
  }
  entity::evenHeadings(b.cols);
  // Built once the last column is in, by the same index; a column without a kind gets no total.
  std::vector<std::optional<output::TotalCell::Kind>> sums(b.cols.size());
  for (std::size_t i = 0; i < b.cols.size(); ++i)
    if (b.summed[i]) sums[i] = output::TotalCell::Number;
  // Measured after the headings are evened out and before the columns are moved into the spec.
  auto width =
      std::make_shared<int>(static_cast<int>(entity::columnEnd(b.cols, b.cols.size() - 1)));
  std::string title = "Facturi emise in " + money + " si neincasate";
  // Without the brackets' constant the list says why it has no age columns.
  std::vector<std::string> lines{o.overdue && o.brackets.empty() ? kNoBrackets : ""};
  if (o.overdue && o.quick) {
    lines.push_back(title + " la scadenta pina la " + h_Dtoc(o.cutOff, "zz/ll/aa"));
    lines.push_back("(lista rapida pe baza sumelor neincasate din facturi)");
  } else if (o.overdue) {
    lines.push_back(title + " la scadenta pina la " + cutText);
  } else {
    lines.push_back(title + (dated ? " pina la " + cutText : ""));
  }
  spec.titles = entity::listTitles(rt, lines, c.filter, width);
  const int totalLines = o.overdue && !o.lei ? 2 : 1;
  // The group without a key gives the grand total; the partner group, when there is one, is added
  // after it.
  spec.groups.push_back(output::newGroup(
      {}, entity::closingFooters(rt, " TOTAL:", totalLines - 1, width), {}, false, sums));
  if (o.byPartner) {
    Runtime* r = &rt;
    std::vector<output::FooterFn> footers{
        [](const Value&) { return std::optional<std::string>("Total client:"); }};
    for (int i = 1; i < totalLines; ++i)
      footers.push_back([](const Value&) { return std::optional<std::string>(""); });
    spec.groups.push_back(output::newGroup(
        {[r](bool first, const Value& k) -> std::optional<std::string> {
          const std::string part = k.str();
          entity::PartnerInfo p =
              entity::partnerOf(*r, part.substr(0, 1) + (part.size() > 2 ? part.substr(2) : ""));
          // A header repeated for the same partner, with first false, gets "(continuare)". The
          // groups depend on rows of a partner being adjacent, which is why byPartner follows the
          // browse's order.
          return "Client: " + rtrimBlanks(part) + "-" + p.name + (p.found ? "-" + p.locality : "") +
                 (first ? "" : " (continuare)");
        }},
        std::move(footers), [cur] { return Value::chr(cur().doc.partner); }, false, sums));
  }
  spec.skip = [at](output::PrintJob&) { ++*at; };
  // Stops the job before cur would index past the last row; an empty list ends at once.
  spec.whileFn = [rows, at](output::PrintJob&) { return *at < rows->size(); };
  spec.columns = std::move(b.cols);
  return spec;
}

bool printRows(entity::BrowseList& c, const UnpaidListOptions& o) {
  entity::sayExtracting(c.rt);
  // The rows are complete before printing starts, so no column function has to move fac or inc.
  auto rows = std::make_shared<std::vector<UnpaidInvoice>>(gather(c.rt, c.table, o));
  output::PrintJob job = output::newPrint(unpaidJob(c, o, rows));
  return c.print(job);
}

// The list over the browse's fac, which keeps its order and record.
bool printOverBrowse(entity::BrowseList& c, const UnpaidListOptions& o) {
  // gather runs fac to its end, so the browse's place is saved here, apart from the saving
  // returnsOf does for each invoice.
  const int order = c.table.order();
  const std::uint32_t at = c.table.eof() ? 0 : c.table.recNo();
  const bool printed = printRows(c, o);
  (void)c.table.setOrder(order);
  if (at) (void)c.table.goTo(at);
  return printed;
}

}  // namespace

bool unpaidInvoices(entity::BrowseList& c, bool lei) {
  const std::optional<entity::UnpaidAsk> ask = entity::askUnpaidCutOff(
      c.rt, std::string("FACTURI EMISE IN ") + entity::moneyWord(lei) + " SI NEINCASATE");
  // No answer from the dialog ends the list before fac is touched.
  if (!ask) return false;
  UnpaidListOptions o;
  o.lei = lei;
  o.byPartner = c.table.order() == 3;
  o.cutOff = ask->cutOff;
  o.today = ask->workDay;
  // Rates are taken at the cut-off, or on the working day when the list shows the current state.
  o.rateDate = o.cutOff.empty() ? o.today : o.cutOff;
  return printOverBrowse(c, o);
}

bool overdueInvoices(entity::BrowseList& c, bool lei) {
  const std::optional<entity::UnpaidAsk> ask = entity::askOverdueCutOff(
      c.rt, "F",
      std::string("FACTURI EMISE IN ") + entity::moneyWord(lei) + " SI NEINCASATE LA SCADENTA",
      "INT-NEINC");
  if (!ask) return false;
  UnpaidListOptions o;
  o.lei = lei;
  o.byPartner = c.table.order() == 3;
  o.overdue = true;
  o.cutOff = ask->cutOff;
  o.today = ask->workDay;
  // Rates and lateness both use the cut-off here; there is no fallback to the working day as in
  // the unpaid list.
  o.rateDate = o.cutOff;
  o.quick = ask->quick;
  o.brackets = ask->brackets;
  return printOverBrowse(c, o);
}

void registerUnpaidInvoiceLists(Registry& reg) {
  registerUnpaidSteps(reg);
  reg.addCallable("FAC_PRNEINC", [](Runtime& rt, Args& a) {
    // Anything but a logical argument selects the lei list. The callable returns true even when
    // nothing was printed.
    const bool lei = !a[0].isLogical() || a[0].logical();
    (void)entity::listOverBrowse(rt, "FAC_PRNEINC", "fac",
                                 [lei](entity::BrowseList& c) { return unpaidInvoices(c, lei); });
    return Value::logical(true);
  });
  reg.addCallable("FAC_PRSCAD", [](Runtime& rt, Args& a) {
    const bool lei = !a[0].isLogical() || a[0].logical();
    (void)entity::listOverBrowse(rt, "FAC_PRSCAD", "fac",
                                 [lei](entity::BrowseList& c) { return overdueInvoices(c, lei); });
    return Value::logical(true);
  });
}

}  // namespace qv::invoicing
