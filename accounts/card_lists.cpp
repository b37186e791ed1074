// The lists of the account cards. See card_lists.h.
//
// Layer: accounts.
#include "accounts/card_lists.h"

#include <map>

#include "accounts/card_list_parts.h"
#include "core/by_name.h"
#include "entity/record/run_tables.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"
#include "ui/form/form.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::accounts {
namespace {

using output::TotalCell;

// A printed row and its penalty.
struct Line {
  // Index into Walk::rows, not a copy of the row, so that vector must keep its order once the
  // lines are built.
  std::size_t row = 0;
  Penalty p;
};
// State shared by the columns, group keys, footers and walk callbacks of the penalty job. The rows
// are the whole extraction, the lines only the rows that bear a penalty, and `at` counts lines,
// not rows.
struct Walk {
  std::vector<CardRow> rows;
  std::vector<Line> lines;
  std::size_t at = 0;
  std::map<std::string, double> balances;  // group key -> debits - credits
  const CardRow& row() const {
    // Past the last line an empty row is returned instead of indexing out of range, so a column or
    // group key may still be evaluated once the walk has ended.
    static const CardRow none;
    return at < lines.size() ? rows[lines[at].row] : none;
  }
  const Penalty& penalty() const {
    static const Penalty none;
    return at < lines.size() ? lines[at].p : none;
  }
};

std::string amountText(double v) {
  return trimBlanks(formatNumber(roundDecimal(v, 2), 15, 2));
}

}  // namespace

// Works everything out before printing: the spans cut the rows into cards, each card yields its
// penalty lines and adds to the group balances, and the callbacks then only read the shared Walk
// at its current position.
output::JobSpec penaltyJob(Runtime& rt, const PenaltyList& l, std::vector<CardRow> rows) {
  auto w = std::make_shared<Walk>();
  // The rows move in first because the spans and the row numbers of the penalties are indexes into
  // this vector.
  w->rows = std::move(rows);
  output::JobSpec spec;
  const bool c = l.side == Side::Customers;
  spec.code = c ? "PENCLI" : "PENFUR";
  spec.name = c ? "Penalitati clienti" : "Penalitati furnizori";
  std::vector<CardSpan> cards;
  const bool sound = cardSpans(w->rows, &cards);
  // On a broken sequence no line is collected, so whileFn below ends the walk at once and only the
  // structure error added to the titles tells what happened.
  if (sound)
    for (const CardSpan& s : cards) {
      for (const Penalty& p : penalties(w->rows, s, l.run)) w->lines.push_back({p.row, p});
      // The balance takes all rows of the card, also those without a penalty line, but stops
      // before the totals row, which would count the card twice. Each row is added under the key
      // of every level it belongs to: an invoice of 1000 with a payment of 400 leaves 600 both for
      // the invoice and in its partner's sum.
      for (std::size_t i = s.first; i < s.totals; ++i)
        for (const std::string& k : levelKeys(l.levels, w->rows[i]))
          w->balances[k] += w->rows[i].valfac - w->rows[i].valpla;
    }
  // The closures hold the shared pointer by value, so the Walk outlives this function, and each
  // call reads whichever line is current at that moment.
  auto R = [w]() -> const CardRow& { return w->row(); };
  auto P = [w]() -> const Penalty& { return w->penalty(); };
  auto& cols = spec.columns;
  cols.push_back(cardColumn(
      {"Tip", "doc."}, [R] { return Value::chr(padRight(R().tipdoc, 5)); }, "", 5));
  // Both parts lose their trailing blanks before joining, so number 000001 with a blank type
  // prints as "000001-".
  cols.push_back(cardColumn(
      {"Factura"},
      [R] { return Value::chr(padRight(rtrimBlanks(R().nr) + "-" + rtrimBlanks(R().tipfact), 8)); },
      "", 8));
  cols.push_back(cardColumn(
      {"Jurnal"},
      [R] {
        // A movement other than an invoice shows the journal in jurip; invoices and rows that are
        // not movements show jur.
        return Value::chr(padRight(R().movement() && !R().is(kInvoice) ? R().jurip : R().jur, 6));
      },
      "", 6));
  cols.push_back(cardColumn(
      {"  Data"}, [R] { return entity::listDate(R().data); }, "", 8));
  cols.push_back(cardColumn(
      {"Document"}, [R] { return Value::chr(padRight(R().nrdoc, 20)); }, "", 20));
  // On A4 this column is left out unless the run goes by document date, so the positions of the
  // columns after it vary.
  if (!l.a4 || l.run.byDocDate)
    cols.push_back(cardColumn(
        {"Data doc."}, [R] { return entity::listDate(R().datadoc); }, "", 9));
  cols.push_back(cardColumn(
      {"Scadenta"},
      [R] {
        // Only invoice and opening rows show their due date; for other rows an empty date goes
        // through the same formatting.
        return R().is(kInvoice) || R().is(kOpening) ? entity::listDate(R().datascad)
                                                    : entity::listDate(Date{});
      },
      "", 8));
  // Remembered as an index because of the optional column above. The debit column must stay here
  // and the credit column right after it, since the sums below address them as firstAmount and
  // firstAmount + 1.
  const std::size_t firstAmount = cols.size();
  cols.push_back(cardColumn(
      {"    Facturat"}, [R] { return money(R().valfac); }, kMoneyOrBlank));
  cols.push_back(cardColumn(
      {c ? "    Incasat" : "     Platit"}, [R] { return money(R().valpla); }, kMoneyOrBlank));
  cols.push_back(cardColumn(
      {"   Sold ramas"}, [P] { return money(P().remaining); }, kMoney));
  cols.push_back(cardColumn(
      {" Penal./zi"}, [P] { return Value::num(P().perDay, 11, 2); }, "99999999.99"));
  cols.push_back(cardColumn(
      {" Zile"}, [P] { return Value::num(static_cast<double>(P().days), 5, 0); }, "99999"));
  const std::size_t penaltyCol = cols.size();
  cols.push_back(cardColumn(
      {"  Penalitate"}, [P] { return money(P().amount); }, kMoney));
  entity::evenHeadings(cols);
  // Runs parallel to the columns, so it is sized after the last one is added. An empty entry means
  // no total: the remaining balance, the penalty per day and the days are figures of a single line
  // and do not add up.
  std::vector<std::optional<TotalCell::Kind>> sums(cols.size());
  sums[firstAmount] = sums[firstAmount + 1] = sums[penaltyCol] = TotalCell::Number;
  auto width = std::make_shared<int>(static_cast<int>(entity::columnEnd(cols, cols.size() - 1)));
  char head[96];
  std::snprintf(head, sizeof head, "Procent penalitate/zi:%s%%    Data calcularii: %s",
                formatNumber(l.run.percent, 5, 2).c_str(),
                entity::listDate(l.run.when).str().c_str());
  spec.titles = entity::listTitles(rt,
                                   {c ? "Penalitati calculate privind neplata facturilor-clienti"
                                      : "Penalitati calculate privind neplata facturilor-furnizori",
                                    l.selection, head},
                                   l.filter, width);
  // The group with an empty key never changes, so it spans the whole list and carries the grand
  // total. It is added before the level groups, which nest inside it.
  spec.groups.push_back(
      output::newGroup({}, entity::closingFooters(rt, " TOTAL:", 0, width), {}, false, sums));
  if (!sound) {
    spec.titles.push_back([] { return std::optional<std::string>(kStructureError); });
  }
  // The four positions run from the outermost level to the innermost, and a blank is an unused
  // one. For "  EF" the loop adds a partner group at position 2 and an invoice group at position
  // 3.
  for (int i = 0; i < 4; ++i) {
    const char letter = l.levels.at[i];
    if (letter == ' ') continue;
    const char* title = letter == 'A'   ? " Cont"
                        : letter == 'B' ? " Moneda"
                        : letter == 'C' ? " Numar comanda"
                        : letter == 'F' ? " Factura"
                                        : " Partener";
    const char* footer = letter == 'A'   ? " Total cont"
                         : letter == 'B' ? " Total moneda"
                         : letter == 'C' ? " Total numar comanda"
                         : letter == 'F' ? " Total"
                                         : " Total partener";
    // The prefix keeps its blanks, so each letter stays at its own position: "  EF" gives "  E"
    // for the partner and "  EF" for the invoice. With the outer levels in the key, an inner group
    // also breaks when only an outer value changes.
    const std::string levelsUpTo = std::string(l.levels.at, static_cast<std::size_t>(i) + 1);
    // The key has two parts around the last '|': on the left the identity, which must equal a key
    // that levelKeys gave when the balances were summed, on the right the value shown in the
    // heading and footer.
    auto key = [w, levelsUpTo, letter] {
      Levels upTo = Levels::parse(levelsUpTo);
      return Value::chr(std::string(1, letter) + groupKey(upTo, keyValuesOf(w->row())) + "|" +
                        levelValue(letter, w->row()));
    };
    spec.groups.push_back(
        output::newGroup({[title](bool first, const Value& k) -> std::optional<std::string> {
                           const std::string s = k.str();
                           return std::string(title) + ": " + s.substr(s.rfind('|') + 1) +
                                  (first ? "" : " (continuare)");
                         }},
                         {[w, footer](const Value& k) -> std::optional<std::string> {
                           const std::string s = k.str();
                           // Cutting at the last '|' recovers the identity for the lookup. A key
                           // built differently from those of levelKeys would not fail here: the
                           // map would insert it and the footer would show 0.00.
                           const std::string id = s.substr(0, s.rfind('|'));
                           return std::string(footer) + ": " + s.substr(s.rfind('|') + 1) +
                                  "   Sold: " + amountText(w->balances[id]);
                         }},
                         key, false, sums));
  }
  // Rewinds the walk, so the same job can be run from its first line again.
  spec.before = [w](output::PrintJob&) { w->at = 0; };
  spec.skip = [w](output::PrintJob&) { ++w->at; };
  spec.whileFn = [w](output::PrintJob&) { return w->at < w->lines.size(); };
  // On A4 the list starts further left when the document date column is present, as the lines are
  // then wider.
  spec.leftOdd = spec.leftEven = !l.a4 ? 10 : (l.run.byDocDate ? 8 : 9);
  return spec;
}

namespace {

// A line of the balance or age list: the first row of what it sums (for
// its descriptive columns) and the summed slots and brackets.
struct SumLine {
  CardRow first;
  // As the columns below use them: 1 to 4 are opening, debits, credits and closing in lei, 5 and 6
  // the part unpaid at the due date and the VAT, 7 to 10 the four currency figures, 11 and 12 the
  // rate differences, 15 to 18 the VAT on collection.
  Slots slots;
  std::vector<double> brackets;
  std::string group;  // the key of the groups above it
};
struct SumWalk {
  std::vector<SumLine> lines;
  std::size_t at = 0;
  const SumLine& line() const {
    static const SumLine none;
    return at < lines.size() ? lines[at] : none;
  }
};

// The descriptive columns of a line described by `letter` (and the invoice
// date and due date for "F").
void describe(std::vector<output::Column>& cols, const std::shared_ptr<SumWalk>& w,
              const Levels& levels, char letter, bool dueDate) {
  // Descriptive columns read the first row of the line, so they are right only for what all cards
  // of the line share; that is why the choice of columns follows the level the lines stand for.
  auto F = [w]() -> const CardRow& { return w->line().first; };
  if (letter == 'D' || letter == 'E') {
    cols.push_back(cardColumn(
        {"Partener"},
        [F] { return Value::chr(padRight(F().tippart, 1) + "-" + padRight(F().partener, 7)); }, "",
        9));
    cols.push_back(cardColumn(
        {"Denumire"}, [F] { return Value::chr(padRight(F().denumire, 30)); }, "", 30));
  }
  if (letter == 'F') {
    cols.push_back(cardColumn(
        {"Factura"},
        [F] {
          return Value::chr(padRight(rtrimBlanks(F().nr) + "-" + rtrimBlanks(F().tipfact), 8));
        },
        "", 8));
    // The age list shows the due date, the balance list the journal and invoice date. Both dates
    // come from the slots, where sumLines puts those of the line's first card.
    if (!dueDate) {
      cols.push_back(cardColumn(
          {"Jurnal"}, [F] { return Value::chr(padRight(F().jur, 6)); }, "", 6));
      cols.push_back(cardColumn(
          {"Data fact."}, [w] { return entity::listDate(w->line().slots.invoiceDate); }, "", 10));
    } else {
      cols.push_back(cardColumn(
          {"Scadenta"}, [w] { return entity::listDate(w->line().slots.dueDate); }, "", 8));
    }
  }
  // On invoice lines the currency, order and account are shown only if they are levels too: "A  F"
  // adds the account column, "  EF" none of the three.
  if (letter == 'B' || (levels.has('B') && letter == 'F'))
    cols.push_back(cardColumn(
        {"Mon"}, [F] { return Value::chr(padRight(F().moneda, 3)); }, "", 3));
  if (letter == 'C' || (levels.has('C') && letter == 'F'))
    cols.push_back(cardColumn(
        {"Comanda"}, [F] { return Value::chr(padRight(F().nrcmd, 12)); }, "", 12));
  if (letter == 'A' || (levels.has('A') && letter == 'F'))
    cols.push_back(cardColumn(
        {"Cont"}, [F] { return Value::chr(padRight(F().cont, 11)); }, "", 11));
}

// The index of a level's letter, -1 when unused.
int levelIndex(const Levels& l, char letter) {
  // A search for 'D' also accepts 'E', as both are partner levels; a search for 'E' finds only
  // 'E'.
  for (int i = 0; i < 4; ++i)
    if (l.at[i] == letter || (letter == 'D' && l.at[i] == 'E')) return i;
  return -1;
}

// The cards summed into lines: per card, or per group of the level `by`
// (the cards of one group one after the other); false on a broken card.
bool sumLines(const std::vector<CardRow>& rows, const Levels& l, int by, const BalanceList& b,
              bool aged, std::vector<SumLine>* out) {
  // Each card is accumulated, checked, aged if asked and then folded into the line of its group.
  // With "  EF" and `by` at the partner, a card with opening 700 and credit 200 and another with
  // debit 150 give one line: 700 + 150 - 200 = 650. On false, `out` may already hold some lines,
  // so the caller must drop them.
  std::vector<CardSpan> cards;
  if (!cardSpans(rows, &cards)) return false;
  Levels upTo;
  for (int i = 0; i <= by && i < 4; ++i) upTo.at[i] = l.at[i];
  std::string lastKey;
  for (const CardSpan& c : cards) {
    Slots s = accumulate(rows, c, l.last() == 'F');
    // Checked card by card before adding, because the errors of two cards could cancel out in the
    // sum of a group.
    if (!balanced(s)) return false;
    // A fresh copy for each card: age fills in the amounts, and those of one card must not carry
    // over to the next.
    std::vector<Bracket> brackets = b.brackets;
    if (aged) age(s, b.when, brackets);
    const std::string key = groupKey(upTo, keyValuesOf(rows[c.first]));
    // Only the previous key is compared, so a group whose cards are not adjacent would give
    // several lines. The test for an empty list starts the first line even if its key is an empty
    // string.
    if (out->empty() || key != lastKey) {
      SumLine line;
      line.first = rows[c.first];
      // Sized and zeroed here so that the additions below stay in range.
      line.brackets.assign(brackets.size(), 0);
      line.slots.invoiceDate = s.invoiceDate;
      line.slots.dueDate = s.dueDate;
      out->push_back(std::move(line));
      lastKey = key;
    }
    // Taken only after the push_back above, which may move the lines in memory.
    SumLine& line = out->back();
    // Slots 13 and 14 are not summed, so they must not be used as columns of these lists.
    for (int k = 1; k <= 18; ++k)
      if (k != 13 && k != 14) line.slots[k] += s[k];
    for (std::size_t k = 0; k < brackets.size(); ++k) line.brackets[k] += brackets[k].amount;
  }
  return true;
}

}  // namespace

output::JobSpec balanceJob(Runtime& rt, const BalanceList& l, const std::vector<CardRow>& rows) {
  auto w = std::make_shared<SumWalk>();
  output::JobSpec spec;
  const bool c = l.side == Side::Customers;
  spec.code = c ? "BALC" : "BALF";
  spec.name = c ? "Balanta clienti" : "Balanta furnizori";
  const int last = levelIndex(l.levels, l.levels.last());
  const bool sound = sumLines(rows, l.levels, last, l, false, &w->lines);
  // Makes the reader of one slot: S(4) gives a closure that returns the closing balance in lei of
  // the line current when it is called.
  auto S = [w](int k) { return [w, k] { return money(w->line().slots[k]); }; };
  auto& cols = spec.columns;
  describe(cols, w, l.levels, l.levels.last(), false);
  const std::size_t firstAmount = cols.size();
  if (l.currency) {
    cols.push_back(cardColumn({"Sold initial", "valuta"}, S(7), kMoney));
    cols.push_back(cardColumn({"Debit", "valuta"}, S(8), kMoney));
    cols.push_back(cardColumn({"Credit", "valuta"}, S(9), kMoney));
    cols.push_back(cardColumn({"Sold final", "valuta"}, S(10), kMoney));
    if (!l.a4)
      cols.push_back(cardColumn(
          {"Curs", "final"},
          [w] {
            // The closing rate is derived from the sums: 497.50 lei over 100.00 in currency gives
            // 4.975000. A zero currency balance gives 0 instead of a division by zero.
            const Slots& s = w->line().slots;
            return Value::num(s[10] == 0 ? 0 : roundDecimal(s[4] / s[10], 6), 12, 6);
          },
          "99999.999999"));
  }
  cols.push_back(cardColumn({"Sold initial", "lei"}, S(1), kMoney));
  cols.push_back(cardColumn({"Debit", "lei"}, S(2), kMoney));
  cols.push_back(cardColumn({"Credit", "lei"}, S(3), kMoney));
  cols.push_back(cardColumn({"Sold final", "lei"}, S(4), kMoney));
  if (l.vat) {
    cols.push_back(cardColumn({"TVA neexig.", "initial"}, S(15), kMoney));
    cols.push_back(cardColumn({"TVA neexig.", "in perioada"}, S(16), kMoney));
    cols.push_back(cardColumn({"TVA exigib.", "in perioada"}, S(17), kMoney));
    cols.push_back(cardColumn({"TVA neexig.", "final"}, S(18), kMoney));
  }
  if (l.currency && !l.a4) {
    cols.push_back(cardColumn({"Dif.curs", "favorabile"}, S(11), kMoney));
    cols.push_back(cardColumn({"Dif.curs", "nefavorabile"}, S(12), kMoney));
  }
  entity::evenHeadings(cols);
  std::vector<std::optional<TotalCell::Kind>> sums(cols.size());
  for (std::size_t i = firstAmount; i < cols.size(); ++i) sums[i] = TotalCell::Number;
  // The rate is a quotient and has no total. It is the fifth amount column, after the four
  // currency ones, and the condition must stay the same as the one that adds it; otherwise another
  // column loses its total.
  if (l.currency && !l.a4) sums[firstAmount + 4] = std::nullopt;  // the closing rate
  auto width = std::make_shared<int>(static_cast<int>(entity::columnEnd(cols, cols.size() - 1)));
  spec.titles = entity::listTitles(rt, {spec.name, l.selection}, l.filter, width);
  // Leaves before the groups and walk callbacks are set, so lines gathered before the broken card
  // are not printed. The titles must already be in place, as errorJob takes over the spec.
  if (!sound) return errorJob(std::move(spec));
  levelGroups(
      rt, spec, [w]() -> const CardRow& { return w->line().first; }, l.levels, last, sums, width);
  spec.before = [w](output::PrintJob&) { w->at = 0; };
  spec.skip = [w](output::PrintJob&) { ++w->at; };
  spec.whileFn = [w](output::PrintJob&) { return w->at < w->lines.size(); };
  spec.leftOdd = spec.leftEven = l.currency && l.a4 ? 2 : 10;
  return spec;
}

// The constant named here must be the one readBrackets asks for on the same side.
std::string noBrackets(Side side) {
  return std::string("Constanta ") + (side == Side::Customers ? "INT-NEINC" : "INT-NEPLA") +
         " lipseste: lista fara intervale de intirziere";
}

output::JobSpec ageJob(Runtime& rt, const BalanceList& l, const std::vector<CardRow>& rows) {
  auto w = std::make_shared<SumWalk>();
  output::JobSpec spec;
  const bool c = l.side == Side::Customers;
  spec.code = c ? "BALRC" : "BALPF";
  spec.name = c ? "Balanta incasari restante" : "Balanta plati restante";
  const int last = levelIndex(l.levels, 'F');
  // The lines: the groups of the level before the invoices, or the invoices.
  int by = last - 1;
  while (by >= 0 && l.levels.at[by] == ' ') --by;
  // Blank positions have been stepped over: "  EF" gives position 2 and partner lines, "A  F"
  // position 0 and account lines. If invoices are the only level, `by` is -1 and the lines are the
  // invoices themselves.
  const char letter = by >= 0 ? l.levels.at[by] : 'F';
  const bool sound = sumLines(rows, l.levels, by >= 0 ? by : last, l, true, &w->lines);
  auto S = [w](int k) { return [w, k] { return money(w->line().slots[k]); }; };
  auto& cols = spec.columns;
  describe(cols, w, l.levels, letter, true);
  const std::size_t firstAmount = cols.size();
  cols.push_back(cardColumn({"Sold initial"}, S(1), kMoney));
  cols.push_back(cardColumn({"Debit"}, S(2), kMoney));
  cols.push_back(cardColumn({"Credit"}, S(3), kMoney));
  cols.push_back(cardColumn({"  Sold final "}, S(4), kMoney));
  if (!l.a4) {
    cols.push_back(cardColumn({"din care", "TVA"}, S(6), kMoney));
    cols.push_back(cardColumn({c ? "Neincasat la" : "Neplatit la", "scadenta"}, S(5), kMoney));
  }
  const std::size_t firstBracket = cols.size();
  for (std::size_t k = 0; k < l.brackets.size(); ++k) {
    // The empty first heading line leaves room for the caption that is later spanned over all
    // bracket columns.
    std::vector<std::string> caption = {""};
    for (const std::string& h : bracketHeading(l.brackets[k])) caption.push_back(h);
    cols.push_back(cardColumn(
        caption,
        [w, k] {
          // The empty line returned past the end has no brackets, hence the bounds check.
          const SumLine& s = w->line();
          return money(k < s.brackets.size() ? s.brackets[k] : 0);
        },
        kMoney, 14));
  }
  entity::evenHeadings(cols);
  // Without brackets the last column would lie before firstBracket and there would be nothing to
  // span.
  if (!l.brackets.empty())
    entity::spanCaption(cols, firstBracket, cols.size() - 1, 0, "din care restante:");
  std::vector<std::optional<TotalCell::Kind>> sums(cols.size());
  for (std::size_t i = firstAmount; i < cols.size(); ++i) sums[i] = TotalCell::Number;
  auto width = std::make_shared<int>(static_cast<int>(entity::columnEnd(cols, cols.size() - 1)));
  std::vector<std::string> lines{spec.name, l.selection};
  // Without the brackets' constant the list says why it has no age columns.
  if (l.brackets.empty()) lines.insert(lines.begin(), noBrackets(l.side));
  spec.titles = entity::listTitles(rt, lines, l.filter, width);
  if (!sound) return errorJob(std::move(spec));
  levelGroups(
      rt, spec, [w]() -> const CardRow& { return w->line().first; }, l.levels, by, sums, width);
  spec.before = [w](output::PrintJob&) { w->at = 0; };
  spec.skip = [w](output::PrintJob&) { ++w->at; };
  spec.whileFn = [w](output::PrintJob&) { return w->at < w->lines.size(); };
  spec.leftOdd = spec.leftEven = 10;
  return spec;
}

namespace {

// The window "PARAMETRII CALCUL PENALITATI": the percent per day; false on Esc.
bool askPercent(Runtime& rt, Side side, Date when, double* percent) {
  ui::Toolkit* tk = ui::uiOf(rt);
  std::vector<Value> args{Value::chr(side == Side::Customers ? "P-PENALIZ-C" : "P-PENALIZ-F"),
                          Value(), Value(), Value::chr("")};
  // COFCT is asked for the proposed percent; no answer or one that is not a number becomes 0.
  const std::optional<Value> proposed = rundata::callWithRefs(rt, "COFCT", args);
  *percent = proposed && proposed->isNum() ? proposed->num() : 0;
  // Without a user interface the proposed percent is taken as it stands and the list goes ahead.
  if (!tk) return true;
  // The value is shared with the entry field, which writes into it, so the percent is read back
  // from here after the window closes.
  auto v = std::make_shared<Value>(Value::num(*percent, 5, 2));
  auto d = std::make_shared<Value>(Value::date(when));
  auto g = ui::newGet("PROCENT", ui::bindValue(v), 1, 25, "99.99");
  auto gd = ui::newGet("DATACALC", ui::bindValue(d), 2, 25);
  // The field can't be entered: the date is shown for information, being fixed by the end of the
  // selected period.
  gd->preValidate = [](ui::Get&) { return false; };
  g->cargo.status = gd->cargo.status = ui::kGetValid;
  std::vector<ui::FormItem> items = {ui::sayItem(1, 2, "Procent penalitate/zi:"),
                                     ui::sayItem(1, 31, "%"), ui::sayItem(2, 2, "Data calcularii:"),
                                     g, gd};
  auto w = ui::newGetWindow(*tk, "", 8, 20, 15, 60, std::string("PARAMETRII CALCUL PENALITATI"),
                            Value(), items);
  const Value ok = tk->popupWindow(w);
  // Anything but a logical true counts as giving up. The proposal is then still in *percent, so
  // callers must go by the result.
  if (!ok.isLogical() || !ok.logical()) return false;
  *percent = v->isNum() ? v->num() : 0;
  return true;
}

// Returns false without printing if the run can't be prepared or the percent window is left. The
// period end serves as the calculation date, both in the window and in the job.
bool penaltyList(entity::BrowseList& b, Side side) {
  std::optional<ListRun> r = listRun(b, side, true);
  if (!r) return false;
  PenaltyList l;
  l.side = side;
  l.levels = r->levels;
  l.run.start = r->selection.start;
  l.run.when = r->selection.end;
  l.run.byDocDate = r->selection.byDocDate;
  if (!askPercent(b.rt, side, r->selection.end, &l.run.percent)) return false;
  l.a4 = r->a4;
  l.selection = r->selectionText;
  l.filter = r->filter;
  // The job keeps the rows for printing, so they are moved into it; r->rows must not be used after
  // this.
  output::PrintJob job = output::newPrint(penaltyJob(b.rt, l, std::move(r->rows)));
  return b.print(job);
}

// The brackets of the age list (at most 9), emptied.
std::vector<Bracket> readBrackets(Runtime& rt, Side side) {
  std::vector<Bracket> out;
  const std::optional<Value> v = callByName(
      rt, "FUNI_CITINT", {Value::chr(side == Side::Customers ? "INT-NEINC" : "INT-NEPLA")});
  if (!v || !v->isArray()) return out;
  for (const Value& row : v->arrayRef()->items) {
    // An entry needs at least three elements, of which the second and third are the bounds.
    // Shorter entries and those after the ninth bracket are skipped, and a bound that is not a
    // number becomes 0.
    if (!row.isArray() || row.arrayRef()->items.size() < 3 || out.size() == 9) continue;
    const auto& i = row.arrayRef()->items;
    out.push_back({i[1].isNum() ? i[1].num() : 0, i[2].isNum() ? i[2].num() : 0});
  }
  return out;
}

// FACF_BALANTA (flag "T") and FACF_BALPLREST.
bool sumList(entity::BrowseList& b, Side side, bool vat, bool age) {
  std::optional<ListRun> r = listRun(b, side, age);
  if (!r) return false;
  BalanceList l;
  l.side = side;
  l.levels = r->levels;
  l.vat = vat;
  l.currency = r->currency;
  l.a4 = r->a4;
  l.when = r->selection.end;
  l.selection = r->selectionText;
  l.filter = r->filter;
  // An empty result is not an error: ageJob then prints the list without age columns and says so
  // in its first title line.
  if (age) l.brackets = readBrackets(b.rt, side);
  // The rows are only lent, unlike in penaltyList, since both jobs copy what they print into their
  // own summed lines.
  output::PrintJob job =
      output::newPrint(age ? ageJob(b.rt, l, r->rows) : balanceJob(b.rt, l, r->rows));
  return b.print(job);
}

}  // namespace

void registerCardLists(Registry& reg) {
  for (const Side side : {Side::Customers, Side::Suppliers}) {
    const std::string name = side == Side::Customers ? "FACF_PENAL" : "FURF_PENAL";
    // Side and name are captured by value because the callable runs long after this loop has
    // ended.
    reg.addCallable(name, [side, name](Runtime& rt, Args&) {
      runCardList(rt, name, side, [side](entity::BrowseList& b) { return penaltyList(b, side); });
      // The result is true however the list ended, so it does not tell a caller whether anything
      // was printed.
      return Value::logical(true);
    });
    const std::string p = side == Side::Customers ? "FACF" : "FURF";
    const std::string balance = p + "_BALANTA", age = p + "_BALPLREST";
    reg.addCallable(balance, [side, balance](Runtime& rt, Args& a) {
      // The flag is read from the first argument here, as the list function run later gets only
      // the browse.
      const bool vat = vatListFlag(a[0]);
      runCardList(rt, balance, side,
                  [side, vat](entity::BrowseList& b) { return sumList(b, side, vat, false); });
      return Value::logical(true);
    });
    reg.addCallable(age, [side, age](Runtime& rt, Args&) {
      runCardList(rt, age, side,
                  [side](entity::BrowseList& b) { return sumList(b, side, false, true); });
      return Value::logical(true);
    });
  }
}

}  // namespace qv::accounts
