// The lists of the account cards that print row by row. See
// card_row_lists.h.
//
// Layer: accounts.
#include "accounts/card_row_lists.h"

#include <map>
#include <memory>

#include "accounts/card_figures.h"
#include "accounts/card_list_parts.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"

namespace qv::accounts {
namespace {

using output::TotalCell;

// Builds two print jobs from the rows of the account cards: a list of documents with column totals
// and a list of cards with balances. Each job copies the rows into a shared RowWalk, where walk
// works out beforehand which rows print, the balance after each one and the sums per group. The
// column functions read the row at the walk's current position, and the job's before, skip and
// whileFn move that position. If walk finds the sequence broken, an error job is returned in place
// of the list. The registered callables reach both jobs through rowList.
constexpr char kRate[] = "99.999999";

// The running balances of a row or a group: lei, VAT not due, currency.
struct Balances {
  // Each balance is debits less credits, so a credit balance is negative: an invoice of 100 lei
  // followed by a collection of 130 leaves -30.
  double lei = 0, vat = 0, currency = 0;
  void add(const CardRow& r) {
    lei += r.valfac - r.valpla;
    vat += r.valtva - r.inctva;
    currency += r.dolfac - r.dolpla;
  }
};

// The rows printed, each with the running balances of its card after it.
struct RowWalk {
  std::vector<CardRow> rows;
  std::vector<std::size_t> printed;           // indexes into rows
  std::vector<Balances> running;              // per printed row
  std::map<std::string, Balances> groups;     // level letter + group key -> balances
  std::map<std::string, std::string> labels;  // card's group key -> its label
  Balances all;
  // Position in `printed` and `running` alike, not in `rows`. The jobs' functions share it through
  // the shared_ptr, so one step moves every column at once.
  std::size_t at = 0;
  const CardRow& row() const {
    static const CardRow none;
    // After the last row `at` equals printed.size(). Whatever is still evaluated then gets an
    // empty row instead of reading past the end.
    return at < printed.size() ? rows[printed[at]] : none;
  }
  const Balances& balance() const {
    static const Balances none;
    return at < running.size() ? running[at] : none;
  }
};

// The invoice's own fields show on the opening and invoice rows; the cash
// row's on the others.
bool invoiceRow(const CardRow& r) {
  return r.is(kOpening) || r.is(kInvoice);
}

// The walk of the rows: every row but the totals (and, `dropEmpty`, the
// all-zero openings of invoice cards); false on a broken sequence.
bool walk(RowWalk& w, const Levels& l, bool dropEmpty) {
  std::vector<CardSpan> cards;
  // Nothing has been filled in at this point, so after a false the caller must not print from the
  // walk.
  if (!cardSpans(w.rows, &cards)) return false;
  for (const CardSpan& c : cards) {
    Balances card;
    const CardRow& first = w.rows[c.first];
    // The label is stored under the same key that the card's footer is later looked up by. The
    // first row speaks for the whole card, since its rows share the grouping key.
    w.labels[groupKey(l, keyValuesOf(first))] = cardLabel(l, keyValuesOf(first));
    for (std::size_t i = c.first; i < c.totals; ++i) {
      const CardRow& r = w.rows[i];
      // The skip comes before the adds and the two push_backs, so a dropped opening leaves no gap
      // between `printed` and `running`. It applies only when the last level is 'F'; a card
      // grouped last by partner, for example, keeps its zero opening.
      if (dropEmpty && l.last() == 'F' && r.is(kOpening) && r.valfac == 0 && r.valpla == 0 &&
          r.dolfac == 0 && r.dolpla == 0)
        continue;
      card.add(r);
      w.all.add(r);
      // One row counts in the balance of each level it belongs to. With levels "A  F" it adds to
      // its account's entry and to its invoice's entry; the level letter in front keeps equal keys
      // of different levels apart.
      for (const std::string& k : levelKeys(l, r)) w.groups[k].add(r);
      w.printed.push_back(i);
      // A copy of the card's balance as it stands after this row. Rows of +100, -40 and -60 store
      // 100, 60 and 0.
      w.running.push_back(card);
    }
  }
  return true;
}

// Ties the job's movement to the walk. Each function holds the shared_ptr, which keeps the rows
// alive after the job builder has returned, and `before` rewinds, so printing the same job again
// starts from the first row.
void moveBy(output::JobSpec& spec, const std::shared_ptr<RowWalk>& w) {
  spec.before = [w](output::PrintJob&) { w->at = 0; };
  spec.skip = [w](output::PrintJob&) { ++w->at; };
  spec.whileFn = [w](output::PrintJob&) { return w->at < w->printed.size(); };
}

std::string numberKind(const CardRow& r) {
  // Number "000123" with kind "R" gives "000123-R", exactly 8 characters; a blank kind leaves the
  // dash, "000123-", padded to 8.
  return padRight(rtrimBlanks(r.nr) + "-" + rtrimBlanks(r.tipfact), 8);
}

}  // namespace

output::JobSpec documentsJob(Runtime& rt, const RowList& l, const std::vector<CardRow>& rows) {
  auto w = std::make_shared<RowWalk>();
  w->rows = rows;
  // With false, zero openings are listed too. The result is only acted on once columns, titles and
  // margins are set, so the error job starts from a spec that already has them.
  const bool sound = walk(*w, l.levels, false);
  const bool c = l.side == Side::Customers;
  output::JobSpec spec;
  spec.code = c ? "FACF" : "FURF";
  spec.name = c ? "Facturi clienti/incasari" : "Facturi furnizori/plati";
  // The explicit reference return type matters: without it the lambda would copy a whole CardRow
  // for each cell.
  auto R = [w]() -> const CardRow& { return w->row(); };
  auto& cols = spec.columns;
  cols.push_back(cardColumn(
      {"Tip", "doc."}, [R] { return Value::chr(padRight(R().tipdoc, 5)); }, "", 5));
  cols.push_back(cardColumn(
      {c ? "Factura" : "Receptie"}, [R] { return Value::chr(numberKind(R())); }, "", 8));
  cols.push_back(cardColumn(
      {"Partener"},
      [R] { return Value::chr(padRight(R().tippart, 1) + "-" + padRight(R().partener, 7)); }, "",
      9));
  // Opening and invoice rows show the invoice's journal, the others the journal of the payment
  // row.
  cols.push_back(cardColumn(
      {"Jurnal"}, [R] { return Value::chr(padRight(invoiceRow(R()) ? R().jur : R().jurip, 5)); },
      "", 6));
  cols.push_back(cardColumn(
      {"  Data"}, [R] { return entity::listDate(R().data); }, "", 8));
  cols.push_back(cardColumn(
      {"Document"}, [R] { return Value::chr(padRight(R().nrdoc, 20)); }, "", 20));
  cols.push_back(cardColumn(
      {"Data doc."}, [R] { return entity::listDate(R().datadoc); }, "", 9));
  cols.push_back(cardColumn(
      {"Comanda"}, [R] { return Value::chr(padRight(R().nrcmd, 12)); }, "", 12));
  cols.push_back(cardColumn(
      {"Cont"}, [R] { return Value::chr(padRight(R().cont, 11)); }, "", 11));
  std::vector<std::size_t> summed;
  auto amount = [&](std::vector<std::string> caption, double CardRow::*field) {
    // The index is taken before the push, so it is the position of the column about to be added.
    // Rate columns do not register here and therefore get no total.
    summed.push_back(cols.size());
    // The inner function captures R and the member pointer by value, because it runs after
    // documentsJob and its locals are gone.
    cols.push_back(cardColumn(
        std::move(caption), [R, field] { return money(R().*field); }, kMoneyOrBlank));
  };
  auto rate = [&](std::vector<std::string> caption, double CardRow::*field) {
    cols.push_back(cardColumn(
        std::move(caption), [R, field] { return Value::num(R().*field, 9, 6); }, kRate));
  };
  if (l.currency) {
    cols.push_back(cardColumn(
        {"Mon"}, [R] { return Value::chr(padRight(R().moneda, 3)); }, "", 3));
    rate({"Curs"}, &CardRow::curs);
    amount({"Facturat", "valuta"}, &CardRow::dolfac);
    amount({c ? "Incasat" : "Platit", "valuta"}, &CardRow::dolpla);
  }
  // Three layouts result: lei only has 12 columns, currency on A4 has 13 with no lei amounts, and
  // currency on the wide page has 18 with lei amounts and rate differences.
  if (!(l.currency && l.a4)) {
    amount({"Facturat", "lei"}, &CardRow::valfac);
    if (!l.currency) amount({"din care", "TVA"}, &CardRow::valtva);
    amount({c ? "Incasat" : "Platit", "lei"}, &CardRow::valpla);
  }
  if (l.currency && !l.a4) {
    rate({"Curs", c ? "incasare" : "plata"}, &CardRow::difcurs);
    amount({"Dif.curs", "favorabile"}, &CardRow::diffav);
    amount({"Dif.curs", "nefavorabile"}, &CardRow::difnef);
  }
  entity::evenHeadings(cols);
  // Built only now because it needs one entry per column, and the number of columns depends on the
  // layout. Entries left empty mean no total under that column.
  std::vector<std::optional<TotalCell::Kind>> sums(cols.size());
  for (std::size_t i : summed) sums[i] = TotalCell::Number;
  auto width = std::make_shared<int>(static_cast<int>(entity::columnEnd(cols, cols.size() - 1)));
  spec.titles = entity::listTitles(
      rt, {c ? "Lista facturi clienti/incasari" : "Lista facturi furnizori/plati", l.selection},
      l.filter, width);
  spec.leftOdd = spec.leftEven = l.currency && !l.a4 ? 6 : 10;
  if (!sound) return errorJob(std::move(spec));
  levelGroups(rt, spec, R, l.levels, 4, sums, width);
  moveBy(spec, w);
  return spec;
}

output::JobSpec cardsJob(Runtime& rt, const RowList& l, const std::vector<CardRow>& rows) {
  auto w = std::make_shared<RowWalk>();
  w->rows = rows;
  const bool sound = walk(*w, l.levels, true);
  const bool c = l.side == Side::Customers;
  // Lei columns are left out only for currency cards on A4, where the width goes to the currency
  // amounts.
  const bool lei = !(l.currency && l.a4);
  output::JobSpec spec;
  spec.code = c ? "FISEC" : "FISEF";
  spec.name = c ? "Fise clienti" : "Fise furnizor";
  auto R = [w]() -> const CardRow& { return w->row(); };
  auto B = [w]() -> const Balances& { return w->balance(); };
  auto& cols = spec.columns;
  cols.push_back(cardColumn(
      {"Tip", "doc."}, [R] { return Value::chr(padRight(R().tipdoc, 5)); }, "", 5));
  cols.push_back(cardColumn(
      {c ? "Factura" : "Receptie"}, [R] { return Value::chr(numberKind(R())); }, "", 8));
  cols.push_back(cardColumn(
      {"Jurnal"}, [R] { return Value::chr(padRight(invoiceRow(R()) ? R().jur : R().jurip, 5)); },
      "", 6));
  if (l.currency)
    cols.push_back(cardColumn(
        {"Numar"}, [R] { return Value::chr(padRight(invoiceRow(R()) ? R().nr : R().nrfila, 6)); },
        "", 6));
  cols.push_back(cardColumn(
      {"  Data"}, [R] { return entity::listDate(R().data); }, "", 8));
  cols.push_back(cardColumn(
      {"Document"}, [R] { return Value::chr(padRight(R().nrdoc, 20)); }, "", 20));
  // Only opening and invoice rows show a due date; the others pass an empty Date.
  cols.push_back(cardColumn(
      {"Scadenta"}, [R] { return entity::listDate(invoiceRow(R()) ? R().datascad : Date{}); }, "",
      8));
  auto amount = [&](std::vector<std::string> caption, double CardRow::*field) {
    cols.push_back(cardColumn(
        std::move(caption), [R, field] { return money(R().*field); }, kMoneyOrBlank));
  };
  auto running = [&](std::vector<std::string> caption, double Balances::*field) {
    cols.push_back(cardColumn(
        std::move(caption), [B, field] { return money(B().*field); }, kMoney));
    // The position of the balance column just added, which the footers need to place their own
    // balance under it.
    return cols.size() - 1;
  };
  // Marks a column the chosen layout lacks: the largest size_t, which no column index reaches.
  const std::size_t none = static_cast<std::size_t>(-1);
  std::size_t rateCol = none, currencyCol = none, leiCol = none, vatCol = none;
  if (l.currency) {
    rateCol = cols.size();
    cols.push_back(cardColumn(
        {"Curs"}, [R] { return Value::num(R().curs, 9, 6); }, kRate));
    amount({"Facturat", "valuta"}, &CardRow::dolfac);
    amount({c ? "Incasat" : "Platit", "valuta"}, &CardRow::dolpla);
    currencyCol = running({"Sold", "valuta"}, &Balances::currency);
  }
  if (lei) {
    amount({"Facturat", "lei"}, &CardRow::valfac);
    amount({c ? "Incasat" : "Platit", "lei"}, &CardRow::valpla);
    leiCol = running({"Sold", "lei"}, &Balances::lei);
  }
  if (l.vat) {
    amount({"TVA", "neexigibil"}, &CardRow::valtva);
    amount({"TVA", "exigibil"}, &CardRow::inctva);
    vatCol = running({"Sold TVA", "neexigibil"}, &Balances::vat);
  }
  if (l.currency && !l.a4) {
    cols.push_back(cardColumn(
        {"Curs", c ? "incasare" : "plata"}, [R] { return Value::num(R().difcurs, 9, 6); }, kRate));
    amount({"Dif.curs", "favorabile"}, &CardRow::diffav);
    amount({"Dif.curs", "nefavorabile"}, &CardRow::difnef);
  }
  entity::evenHeadings(cols);
  // All entries stay empty: the footers of this list come from the callback below and print
  // balances, not column sums.
  const std::vector<std::optional<TotalCell::Kind>> sums(cols.size());
  auto width = std::make_shared<int>(static_cast<int>(entity::columnEnd(cols, cols.size() - 1)));
  spec.titles = entity::listTitles(rt, {spec.name, l.selection}, l.filter, width);
  spec.leftOdd = spec.leftEven = !l.currency ? 10 : l.a4 ? 9 : 5;
  if (!sound) return errorJob(std::move(spec));
  // A footer: its label and the balances under their columns (the closing
  // rate on the currency screen).
  auto placed = [cols, rateCol, currencyCol, leiCol, vatCol](const std::string& label,
                                                             const Balances& b) {
    // Holds only the columns this layout has, from left to right. `placed` keeps its own copy of
    // cols because the original belongs to the local spec, while the footers run during printing.
    std::vector<std::pair<std::size_t, Value>> v;
    if (rateCol != static_cast<std::size_t>(-1))
      v.emplace_back(rateCol,
                     Value::num(b.currency == 0 ? 0 : roundDecimal(b.lei / b.currency, 6), 9, 6));
    if (currencyCol != static_cast<std::size_t>(-1)) v.emplace_back(currencyCol, money(b.currency));
    if (leiCol != static_cast<std::size_t>(-1)) v.emplace_back(leiCol, money(b.lei));
    if (vatCol != static_cast<std::size_t>(-1)) v.emplace_back(vatCol, money(b.vat));
    return placedLine(label, cols, v);
  };
  // Finds the index of the last used level, whose footer closes a card: "A E " gives 2, "E   "
  // gives 0. It stops at 0 even if every level is blank.
  int last = 3;
  while (last > 0 && l.levels.at[last] == ' ') --last;
  const Levels levels = l.levels;
  levelGroups(rt, spec, R, l.levels, 4, sums, width,
              [w, placed, last, levels](int level, const std::string& key,
                                        const std::string& value) -> std::optional<std::string> {
                const char letter = levels.at[level];
                // The key is put together as walk stored it, level letter first. A key that is not
                // in the map yields zero balances.
                const Balances& b = w->groups[std::string(1, letter) + key];
                // The last level prints the card's label; the levels above it print their own text
                // and the group's value.
                if (level == last) return placed(" Total: " + w->labels[key], b);
                return placed(levelTotalText(letter) + value, b);
              });
  // Must follow levelGroups, which fills spec.groups. The first footer of the first group is
  // replaced so that it shows the balance of all printed rows; the test guards front() against an
  // empty list.
  if (!spec.groups.empty() && !spec.groups.front().footers.empty())
    spec.groups.front().footers.front() = [w, placed](const Value&) {
      return std::optional<std::string>(placed(" TOTAL:", w->all));
    };
  moveBy(spec, w);
  return spec;
}

namespace {

bool rowList(entity::BrowseList& b, Side side, bool cards, bool vat) {
  std::optional<ListRun> r = listRun(b, side, false);
  // Without a run there is nothing to print, and false goes back to the caller.
  if (!r) return false;
  RowList l;
  l.side = side;
  l.levels = r->levels;
  l.vat = vat;
  l.currency = r->currency;
  l.a4 = r->a4;
  l.selection = r->selectionText;
  l.filter = r->filter;
  // `vat` affects the cards only; documentsJob does not read it and chooses its VAT column by the
  // currency flag.
  output::PrintJob job =
      output::newPrint(cards ? cardsJob(b.rt, l, r->rows) : documentsJob(b.rt, l, r->rows));
  return b.print(job);
}

}  // namespace

void registerCardRowLists(Registry& reg) {
  // Registers two callables per side, four in all. They run long after this loop, so side and name
  // are captured by value.
  for (const Side side : {Side::Customers, Side::Suppliers}) {
    const std::string p = side == Side::Customers ? "FACF" : "FURF";
    const std::string print = p + "_PRINT", cards = p + "_FISA";
    reg.addCallable(print, [side, print](Runtime& rt, Args&) {
      runCardList(rt, print, side,
                  [side](entity::BrowseList& b) { return rowList(b, side, false, false); });
      // The callable answers true whether or not a list was printed.
      return Value::logical(true);
    });
    reg.addCallable(cards, [side, cards](Runtime& rt, Args& a) {
      // The flag is read from the first argument before the run starts, then travels by value into
      // the list function.
      const bool vat = vatListFlag(a[0]);
      runCardList(rt, cards, side,
                  [side, vat](entity::BrowseList& b) { return rowList(b, side, true, vat); });
      return Value::logical(true);
    });
  }
}

}  // namespace qv::accounts
