// The printed sheet of a cash or bank journal. See cash_lists.h.
//
// Layer: cash.
#include "cash/cash_lists.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "cash/row_screens.h"
#include "cash/sheet_rows.h"
#include "core/access.h"
#include "core/columns/columns.h"
#include "core/company.h"
#include "core/dates.h"
#include "core/rounding.h"
#include "entity/record/run_tables.h"
#include "entity/record/table_scope.h"
#include "output/listdriver.h"
#include "output/memoprint.h"
#include "platform/formula/registry.h"
#include "platform/value/arith.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::cash {
namespace {

using rundata::date;
using rundata::num;
using rundata::text;

// Turns one closed sheet of a journal into printed text, as a register with balances or as a
// borderou with totals. printSheet checks access, asks for the sheet, and has loadSheet either
// fill a SheetPrint or return a refusal. The titles and lines are then built from that structure
// alone, without going back to the tables, and go to the print job as one text. Both layouts share
// the amount columns, so headings, rows and totals must keep the same widths.
constexpr char kNoRows[] = "Nu exista incasari/plati pentru fila aleasa !";
constexpr char kOpen[] = "Fila nu este inchisa !";
constexpr char kPreviousOpen[] = "Fila precedenta nu este inchisa !";
constexpr char kArrow[] = "-------->> ";
// The amount columns' headings, as wide as the amounts below them.
constexpr char kLeiHeads[] = "      Incasari         Plati";
// 65 characters, the width amounts() gives a currency line: 13 + 13 + 11 + 14 + 14 with the
// leading blanks. The lei headings have 28, twice 14. Change a width in both places.
constexpr char kCurrencyHeads[] =
    " Incasari val    Plati val       Curs  Incasari lei     Plati lei";

double r2(double v) {
  return roundDecimal(v, 2);
}

// With blankZero the test is on the rounded value, so 0.004 gives blanks and not "0.00". The width
// is a minimum: a longer number is printed whole and pushes the line to the right.
std::string amount(double v, int width, bool blankZero = false) {
  if (blankZero && r2(v) == 0) return std::string(static_cast<std::size_t>(width), ' ');
  char b[40];
  std::snprintf(b, sizeof b, "%*.2f", width, r2(v));
  return b;
}
std::string rateText(double v) {
  char b[40];
  std::snprintf(b, sizeof b, "%10.4f", roundDecimal(v, 4));
  return b;
}
// Gives exactly n characters, shortened or filled with blanks, so the columns after it stay in
// place.
std::string cut(const std::string& s, std::size_t n) {
  return padRight(s.substr(0, std::min(s.size(), n)), n);
}
// Month before day: 4 March gives "03.04". An empty date keeps the column's width in blanks, as in
// the two functions below.
std::string dayMonth(Date d) {
  return d.empty() ? std::string(5, ' ') : h_Dtoc(d, "ll.zz");
}
std::string longDate(Date d) {
  return d.empty() ? std::string(10, ' ') : h_Dtoc(d, "zz/ll/aaaa");
}
std::string shortDate(Date d) {
  return d.empty() ? std::string(8, ' ') : h_Dtoc(d, "zz/ll/aa");
}

// VF_PART gets kind + code in the first argument and hands the name back in the second. A blank
// code is not looked up, and a failed lookup gives "", so the line is printed without a name.
std::string partnerName(Runtime& rt, const std::string& kind, const std::string& code) {
  if (trimBlanks(code).empty()) return "";
  std::vector<Value> a(15);
  a[0] = Value::chr(kind + code);
  const std::optional<Value> ok = rundata::callWithRefs(rt, "VF_PART", a);
  return ok && ok->isLogical() && ok->logical() && a[1].isText() ? trimBlanks(a[1].str()) : "";
}

// Decides whether the date column is left out; head, rows and registerLead must all ask it, or the
// columns would not line up. A sheet without rows counts as having one date.
bool oneDate(const SheetPrint& s) {
  return s.first() == s.last();
}

// The settled document as the lists name it: "F-" (invoice) or "R-"
// (receipt) + its number; "" without one.
std::string settledOf(const SheetRow& r) {
  if (trimBlanks(r.settled).empty()) return "";
  return std::string(r.kind == "I" ? "F-" : "R-") + trimBlanks(r.settled);
}

// The row's collected and paid amounts.
struct Sides {
  double inCur = 0, outCur = 0, inLei = 0, outLei = 0;
};
// Every kind other than "I" goes to the paid side, the same split settledOf makes for its prefix.
Sides sidesOf(const SheetRow& r) {
  Sides s;
  if (r.kind == "I") {
    s.inCur = r.currency;
    s.inLei = r.lei;
  } else {
    s.outCur = r.currency;
    s.outLei = r.lei;
  }
  return s;
}
Sides totalsOf(const SheetPrint& s) {
  Sides t;
  for (const SheetRow& r : s.rows) {
    const Sides x = sidesOf(r);
    // Rounding after each addition keeps binary remainders from piling up over a long sheet.
    t.inCur = r2(t.inCur + x.inCur);
    t.outCur = r2(t.outCur + x.outCur);
    t.inLei = r2(t.inLei + x.inLei);
    t.outLei = r2(t.outLei + x.outLei);
  }
  return t;
}
// The sign is dropped, so a negative amount or balance still shows a positive rate: 4975 lei for
// 1000 gives 4.9750.
double rateOf(double lei, double currency) {
  return std::fabs(h_Div(lei, currency));
}

// The amount columns of a line.
std::string amounts(const SheetPrint& s, const Sides& x, double rate, bool blankZero = false) {
  // A lei journal leaves out the currency amounts and the rate; whatever rate is passed in is
  // ignored.
  if (!s.foreign)
    return " " + amount(x.inLei, 13, blankZero) + " " + amount(x.outLei, 13, blankZero);
  // A rate of 0 is left blank only together with blankZero. The total lines use this: they pass 0,
  // as a sum of rows has no single rate.
  return " " + amount(x.inCur, 12, blankZero) + " " + amount(x.outCur, 12, blankZero) + " " +
         (rate == 0 && blankZero ? std::string(10, ' ') : rateText(rate)) + " " +
         amount(x.inLei, 13, blankZero) + " " + amount(x.outLei, 13, blankZero);
}

// ---- The register --------------------------------------------------------------

constexpr int kDocument = 26;

int explanationWidth(const SheetPrint& s) {
  return s.foreign ? 30 : 40;
}
// Width of everything before the amounts: 5 + 1 + 26 + 1 + 40 = 73 for a lei sheet of one date, 79
// with the date column; a currency sheet has 10 less. The head in registerLines is put together
// from the same parts.
std::size_t registerLead(const SheetPrint& s) {
  return 5 + (oneDate(s) ? 0 : 6) + 1 + kDocument + 1 +
         static_cast<std::size_t>(explanationWidth(s));
}

// Sets the date against the right edge of the field: "CHIT 240001" is filled to 18 characters and
// the 8 of the date follow. A longer document is not cut; it takes one blank and the date, and the
// field grows past 26.
std::string documentText(const SheetRow& r) {
  const std::string d = trimBlanks(r.type) + " " + trimBlanks(r.number);
  const std::string when = shortDate(r.documentDay);
  if (d.size() + 1 + when.size() <= kDocument) return padRight(d, kDocument - when.size()) + when;
  return d + " " + when;
}

// Joins only the parts that are there, with single blanks; the caller cuts the result to the
// column.
std::string registerExplanation(const SheetRow& r) {
  std::string e = settledOf(r);
  if (!e.empty()) e += " ";
  e += trimBlanks(r.explanation);
  if (!trimBlanks(r.partnerName).empty()) e += " " + trimBlanks(r.partnerName);
  return e;
}

// The balance is put in the collected columns. Zeros are not blanked here, so the paid columns
// show 0.00.
std::string balanceLine(const SheetPrint& s, const std::string& prefix, const std::string& sheet,
                        Date day, double lei, double currency) {
  const std::string label = prefix + "SOLD  FILA: " + sheet + "    DATA : " + longDate(day);
  Sides x;
  x.inLei = lei;
  x.inCur = currency;
  return padRight(label, registerLead(s)) + amounts(s, x, rateOf(lei, currency));
}

}  // namespace

// Undated rows are passed over as long as another row has a date; without any date the result is
// empty.
Date SheetPrint::first() const {
  Date d;
  for (const SheetRow& r : rows)
    if (d.empty() || (!r.day.empty() && r.day < d)) d = r.day;
  return d;
}
Date SheetPrint::last() const {
  Date d;
  for (const SheetRow& r : rows)
    if (d.empty() || r.day > d) d = r.day;
  return d;
}

// Reads and checks first, and writes *out only at the end, so a refusal leaves the caller's
// structure as it was. The order of the checks decides the message: rows, closing balance,
// previous balance.
std::string loadSheet(Runtime& rt, const std::string& journal, const std::string& sheet,
                      SheetPrint* out) {
  entity::TableScope scope(rt, "inc", 1);
  table::Table* inc = scope.table();
  if (!inc) return kNoRows;
  SheetPrint s;
  // Filled to 5 and 6 characters because they are compared with column values that keep their
  // blanks; a caller may pass "MIC".
  s.journal = padRight(trimBlanks(journal), 5);
  s.sheet = padRight(trimBlanks(sheet), 6);
  const std::vector<std::uint32_t> rows = sheetRows(*inc, s.journal, s.sheet);
  if (rows.empty()) return kNoRows;
  // The record number of the sheet's balance row, 0 when there is none; it is needed again below
  // for the closing date.
  const std::uint32_t closing = hasBalance(*inc, s.journal, s.sheet);
  if (!closing) return kOpen;
  // The row before the sheet: the previous sheet's balance.
  (void)inc->goTo(rows.front());
  // Steps back over deleted rows, which must not stand in for the previous balance.
  for ((void)inc->skip(-1); !inc->bof() && inc->deleted(); (void)inc->skip(-1)) {
  }
  // The row found must be a balance of the same journal. The first sheet of a journal therefore
  // also needs a balance row before it.
  if (inc->bof() || text(*inc, col::NRJUR) != s.journal || text(*inc, col::TIPIP) != "S")
    return kPreviousOpen;
  s.previous = text(*inc, col::NRFILA);
  s.previousDay = date(*inc, col::DATA);
  s.openLei = num(*inc, col::SUMA);
  s.openCurrency = num(*inc, col::SUMAVAL);
  s.foreign = !trimBlanks(journalCurrency(*inc, s.journal)).empty();
  (void)inc->goTo(closing);
  // Only the date is taken from the closing row; registerLines works out the closing amounts
  // itself.
  s.closingDay = date(*inc, col::DATA);
  // The sheet's rows by date (collections and payments of a day in the
  // order they were written).
  std::vector<std::pair<Date, std::uint32_t>> byDate;
  for (const std::uint32_t at : rows) {
    (void)inc->goTo(at);
    byDate.emplace_back(date(*inc, col::DATA), at);
  }
  // The pairs compare by date and then by record number, which gives the order of writing within a
  // day.
  std::stable_sort(byDate.begin(), byDate.end());
  for (const auto& [day, at] : byDate) {
    (void)inc->goTo(at);
    SheetRow r;
    r.kind = text(*inc, col::TIPIP);
    r.type = text(*inc, col::TIPDOC);
    r.number = text(*inc, col::NRDOC);
    r.settled = text(*inc, col::NRFAC);
    r.part = text(*inc, col::TIPFACT);
    r.explanation = text(*inc, col::OBS1FAC);
    r.partnerKind = text(*inc, col::TIPPART);
    r.partner = text(*inc, col::PARTENER);
    r.day = date(*inc, col::DATA);
    r.documentDay = date(*inc, col::DATADOC);
    r.lei = num(*inc, col::SUMA);
    r.currency = num(*inc, col::SUMAVAL);
    s.rows.push_back(std::move(r));
  }
  // Done after the reading loop, so the formula calls do not come between a goTo on inc and the
  // reads that depend on it.
  for (SheetRow& r : s.rows) r.partnerName = partnerName(rt, r.partnerKind, r.partner);
  const Value name = rt.getVar("X_JURDENUM");
  s.journalName = name.isText() ? trimBlanks(name.str()) : trimBlanks(s.journal);
  *out = std::move(s);
  return "";
}

std::vector<std::string> registerTitles(const SheetPrint& s) {
  return {"Registru - " + s.journalName,
          oneDate(s) ? "Data: " + longDate(s.first())
                     : "Perioada: " + longDate(s.first()) + "-" + longDate(s.last()),
          "Nr.fila: " + trimBlanks(s.sheet)};
}

// Builds head, opening balance, numbered rows, turnover and closing balance, all with the amounts
// starting at the same column.
std::vector<std::string> registerLines(const SheetPrint& s) {
  std::vector<std::string> out;
  const std::size_t lead = registerLead(s);
  std::string head = padRight(" Nr.", 5) + (oneDate(s) ? "" : " " + padRight("Data", 5)) + " " +
                     padRight("Document", kDocument) + " " +
                     padRight("Explicatii", static_cast<std::size_t>(explanationWidth(s)));
  if (s.foreign)
    head += kCurrencyHeads;
  else
    head += kLeiHeads;
  out.push_back(head);
  out.push_back(std::string(head.size(), '-'));
  out.push_back(
      balanceLine(s, "", trimBlanks(s.previous), s.previousDay, s.openLei, s.openCurrency));
  int n = 0;
  for (const SheetRow& r : s.rows) {
    char nr[16];
    std::snprintf(nr, sizeof nr, "%4d.", ++n);
    std::string line = nr;
    if (!oneDate(s)) line += " " + dayMonth(r.day);
    line += " " + documentText(r);
    // The explanation is cut, so a long partner name loses its end and not the amounts.
    line += " " + cut(registerExplanation(r), static_cast<std::size_t>(explanationWidth(s)));
    line = padRight(line, lead);
    out.push_back(line + amounts(s, sidesOf(r), rateOf(r.lei, r.currency), true));
  }
  out.push_back(std::string(head.size(), '-'));
  const Sides t = totalsOf(s);
  out.push_back(padRight(std::string(kArrow) + "RULAJ FILA: " + trimBlanks(s.sheet), lead) +
                amounts(s, t, 0, true));
  // Opening plus collected minus paid: 5000.00 + 1190.45 - 300.05 gives 5890.40. The amount stored
  // in the sheet's balance row is not compared with it.
  const double lei = r2(s.openLei + t.inLei - t.outLei);
  const double currency = r2(s.openCurrency + t.inCur - t.outCur);
  out.push_back(balanceLine(s, kArrow, trimBlanks(s.sheet), s.closingDay, lei, currency));
  return out;
}

// ---- The borderou --------------------------------------------------------------

std::vector<std::string> borderouTitles(const SheetPrint& s) {
  return {"Borderou - " + s.journalName,
          oneDate(s) ? "Data: " + shortDate(s.first())
                     : "Perioada: " + shortDate(s.first()) + "-" + shortDate(s.last()),
          "Nr.: " + trimBlanks(s.sheet)};
}

std::vector<std::string> borderouLines(const SheetPrint& s) {
  std::vector<std::string> out;
  const bool dates = !oneDate(s);
  // In a currency sheet the settled document and the partner share 36 characters instead of 30 + 1
  // + 30, which makes room for the wider amounts.
  constexpr std::size_t kDoc = 30, kSettled = 30, kPartner = 30, kBoth = 36;
  std::string head = padRight(" Nr.", 5) + (dates ? " " + padRight("Data", 5) : "") + " " +
                     padRight("Document inc./plata", kDoc) + " ";
  if (s.foreign)
    head += padRight("Reprezentind/Partener", kBoth) + kCurrencyHeads;
  else
    head += padRight("Reprezentind", kSettled) + " " + padRight("Partener", kPartner) + kLeiHeads;
  out.push_back(head);
  out.push_back(std::string(head.size(), '-'));
  int n = 0;
  std::size_t lead = 0;
  for (const SheetRow& r : s.rows) {
    char nr[16];
    std::snprintf(nr, sizeof nr, "%4d.", ++n);
    std::string line = nr;
    if (dates) line += " " + dayMonth(r.day);
    // Type, number and date are cut as one text, so with a long number it is the date at the end
    // that is lost.
    line +=
        " " +
        cut(trimBlanks(r.type) + "-" + trimBlanks(r.number) + "-" + shortDate(r.documentDay), kDoc);
    std::string settled = settledOf(r);
    if (!settled.empty()) settled += " ";
    settled += trimBlanks(r.explanation);
    const std::string partner =
        trimBlanks(r.partner).empty()
            ? ""
            : trimBlanks(r.partnerKind) + "-" + trimBlanks(r.partner) + "-" + r.partnerName;
    // Trimmed after joining, so a row without a settled document or explanation does not start
    // with a blank.
    if (s.foreign)
      line += " " + cut(trimBlanks(settled + " " + partner), kBoth);
    else
      line += " " + cut(settled, kSettled) + " " + cut(partner, kPartner);
    // The total line takes its indent from the last row, before the amounts are added.
    lead = line.size();
    out.push_back(line + amounts(s, sidesOf(r), rateOf(r.lei, r.currency), true));
  }
  out.push_back(std::string(head.size(), '-'));
  out.push_back(padRight(" TOTAL:", lead) + amounts(s, totalsOf(s), 0, true));
  return out;
}

// ---- Printing --------------------------------------------------------------------

namespace {

// The sheet asked, loaded and printed: code + sheet, name, titles, lines.
bool printSheet(Runtime& rt, const char* fn, const std::string& question, const char* code,
                int margin, bool borderou) {
  // X_OPER is private to this frame and declared before the access test and the question, so it is
  // in place for both.
  Runtime::Frame frame(rt, fn);
  rt.declarePrivate("X_OPER", Value::chr("P"));
  ui::Toolkit* tk = ui::uiOf(rt);
  if (!tk || !x_AccesTest(rt, "P")) return false;
  table::Table* inc = rundata::area(rt, "inc");
  const Value jur = rt.getVar("X_JUR");
  const std::string journal = jur.isText() ? jur.str() : "";
  // The sheet of the current row is offered as the answer, or "" at the end of inc. No answer ends
  // the print without a message.
  const std::optional<std::string> sheet =
      askSheet(rt, question, inc && !inc->eof() ? text(*inc, col::NRFILA) : "");
  if (!sheet) return false;
  SheetPrint s;
  const std::string why = loadSheet(rt, journal, *sheet, &s);
  if (!why.empty()) {
    rundata::sayError(rt, why);
    return false;
  }
  output::JobSpec spec;
  spec.code = output::filterListCode(std::string(code) + trimBlanks(s.sheet));
  spec.name = borderou ? "Borderou:" + trimBlanks(s.sheet) + " din:" + trimBlanks(s.journal)
                       : "Fila:" + trimBlanks(s.sheet) + " din:" + trimBlanks(s.journal);
  spec.leftOdd = spec.leftEven = margin;
  const std::vector<std::string> titles = borderou ? borderouTitles(s) : registerTitles(s);
  for (const std::string& t : titles)
    spec.titles.push_back([t] { return std::optional<std::string>(t); });
  spec.titles.push_back([] { return std::optional<std::string>(""); });
  std::string body;
  // The job has no columns: its line is as wide as its widest text, else
  // the list's page would be a margin wide.
  std::size_t width = 0;
  for (const std::string& t : titles) width = std::max(width, t.size());
  for (const std::string& l : borderou ? borderouLines(s) : registerLines(s)) {
    body += l + "\n";
    width = std::max(width, l.size());
  }
  output::PrintJob job = output::newPrint(std::move(spec));
  // Set after newPrint, because the width comes from the finished lines and not from the job's
  // description.
  job.lineWidth = static_cast<int>(width);
  output::OutputHost host = output::hostFromRuntime(rt);
  return output::runList(*tk, host, job,
                         [&body](output::Printer& p, output::PrintJob& j) {
                           return output::printMemo(p, j, body, 4, false, 254);
                         })
      .printed;
}

}  // namespace

void registerCashLists(Registry& reg) {
  reg.add(
      "INC_PRINTREG",
      +[](Runtime& rt, Args&) {
        (void)printSheet(rt, "INC_PRINTREG", "Listare fila tip registru", "R_", 10, false);
        // The formula gets true also when the sheet was refused or not chosen; the user has been
        // told by then if there was a reason.
        return Value::logical(true);
      },
      0, 0);
  reg.add(
      "INC_PRINTBOR",
      +[](Runtime& rt, Args&) {
        (void)printSheet(rt, "INC_PRINTBOR", "Listare fila tip borderou", "B_", 8, true);
        return Value::logical(true);
      },
      0, 0);
}

}  // namespace qv::cash
