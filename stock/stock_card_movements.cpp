// The movements and cards of the per-lot stock cards. See
// stock_card_movements.h.
//
// Layer: stock.
#include "stock/stock_card_movements.h"

#include <algorithm>
#include <map>
#include <memory>

#include "core/columns/columns.h"
#include "core/dates.h"
#include "entity/entity_lists.h"
#include "platform/value/datefmt.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"
#include "stock/list_columns.h"
#include "stock/receipt_data.h"
#include "stock/stock_card_lists.h"
#include "stock/stock_card_texts.h"
#include "ui/form/form.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::stock {
namespace {

using output::TotalCell;

// Lists the movements of each per-lot card from a chosen month on, with running stock and balance.
// printMovements reads the rows and asks for the month, then movementsJob copies the rows into a
// shared MovementsCursor and has buildLines sort them and turn them into lines and card headings.
// Columns and groups read the current line through the cursor while the job prints. The lines
// point into the cursor's own rows, so these must not be sorted, added to or removed once the
// lines are built.
constexpr char kPrice[] = "999999999.99";
constexpr char kValue[] = "9999999999.99";
constexpr char kQuantity[] = "99999999.999";

double r2(double v) {
  return roundDecimal(v, 2);
}
double r3(double v) {
  return roundDecimal(v, 3);
}

// The card of a row: item, warehouse, receipt, STR(price, 15, 2).
std::string cardOf(const CardRow& r) {
  // Each part has a fixed width, so keys compare part by part. The price is right-aligned, which
  // puts 5.00 before 10.00, and prices equal to two decimals fall on the same card.
  return padRight(r.codmat, 15) + padRight(r.gest, 4) + padRight(r.nrtran, 6) +
         formatNumber(r.pustoc, 15, 2);
}

// Within one day the entries come before the exits, so the running stock does not dip below zero
// just because of the order of rows.
int kindOrder(std::string_view tip) {
  return tip == kOpening ? 0 : tip == kEntry ? 1 : 2;
}

// A printed line: a row, or the card's stock brought forward (no row).
struct Line {
  std::string card, month;  // group keys; month ends "|" + its name
  // Points into MovementsCursor::rows. Null marks the line brought forward, whose in and out
  // columns print blank.
  const CardRow* row = nullptr;
  Date date;
  // The first four are the row's own figures; stock and balance are the card's running figures
  // after that row.
  double qi = 0, qe = 0, vi = 0, ve = 0, stock = 0, balance = 0;
};

struct MovementsCursor {
  std::vector<CardRow> rows;  // what the lines point into
  std::vector<Line> lines;
  // Keyed by the same card text that serves as group key, because the title function is given the
  // key and not the line.
  std::map<std::string, std::vector<std::string>> headings;  // per card
  std::size_t at = 0;
  const Line& line() const {
    static const Line none;
    return at < lines.size() ? lines[at] : none;
  }
};

// Exit value of a row (guarantee 2).
double exitValue(const CardRow& r) {
  // An exit without quantity whose nrjur starts with "MVI" carries an amount in its price field,
  // taken with the opposite sign: a price of 12.50 gives an exit value of -12.50, so the balance
  // rises by 12.50. The product below would give 0.
  if (r.tip == kExit && r.cante == 0 && r.nrjur.compare(0, 3, "MVI") == 0) return r2(-r.pustoc);
  return r2(r.cante * r.pustoc);
}

// The card comes first so that a new card also starts a new month group. The year and month digits
// tell the months apart, and the text after "|" is what the subtotal prints.
std::string monthKey(const std::string& card, Date d) {
  char b[16];
  std::snprintf(b, sizeof b, "%04d%02d", d.year(), d.month());
  return card + b + "|" + x_LunaAn(d);
}

std::string title(const CardRow& r, const CardItem& item) {
  std::string s;
  if (!trimBlanks(r.gest).empty()) s = "Gestiunea: " + r.gest + "   ";
  return s + "Articolul:  " + trimBlanks(r.codmat) + " - " + item.name;
}

std::string priceLine(const CardRow& r, const CardItem& item) {
  std::string s;
  if (!trimBlanks(r.nrtran).empty()) s = "Lot : " + r.nrtran + "   ";
  return s + "Pret : " + trimBlanks(numberText(r.pustoc, kPrice)) + " lei/" + item.unit;
}

// The lines of the list from the rows; false when an item is missing.
bool buildLines(Runtime& rt, MovementsCursor& c, const MovementsList& list) {
  // Buckets a card's rows together in date order, which both the grouping below and the running
  // stock depend on. The stable sort keeps rows of the same card, day and kind in the order they
  // were read.
  std::stable_sort(c.rows.begin(), c.rows.end(), [](const CardRow& a, const CardRow& b) {
    const std::string ka = cardOf(a), kb = cardOf(b);
    if (ka != kb) return ka < kb;
    if (a.datadoc != b.datadoc) return a.datadoc < b.datadoc;
    return kindOrder(a.tip) < kindOrder(b.tip);
  });
  // One item can have many cards, by warehouse, receipt or price, so each code is looked up once.
  std::map<std::string, CardItem> items;
  for (std::size_t i = 0; i < c.rows.size();) {
    const std::string card = cardOf(c.rows[i]);
    std::size_t j = i;
    while (j < c.rows.size() && cardOf(c.rows[j]) == card) ++j;
    const CardRow& first = c.rows[i];
    const std::string codmat = first.codmat.str();
    auto it = items.find(codmat);
    if (it == items.end()) it = items.emplace(codmat, cardItem(rt, codmat)).first;
    // Leaves the lines of the earlier cards in the cursor; movementsJob clears them.
    if (!it->second.found) return false;
    // What came before the month, then the rows from it on.
    Line open{card, monthKey(card, list.from), nullptr, Date{}};
    std::vector<Line> moves;
    // Both run over all the card's rows, including those before the month, so the first printed
    // movement already continues from the stock brought forward.
    double stock = 0, balance = 0;
    for (std::size_t k = i; k < j; ++k) {
      const CardRow& r = c.rows[k];
      if (r.tip == kTotal) continue;
      const double vi = r2(r.canti * r.pustoc), ve = exitValue(r);
      stock = r3(stock + r.canti - r.cante);
      balance = r2(balance + vi - ve);
      // The last row before the month leaves its running figures in open. With March chosen, an
      // entry of 10 at 5.00 in February gives 10 and 50.00 brought forward, and an exit of 2 on 8
      // March then shows 8 and 40.00.
      if (r.datadoc < list.from) {
        open.stock = stock;
        open.balance = balance;
        continue;
      }
      moves.push_back({card, monthKey(card, r.datadoc), &r, r.datadoc, r.canti, r.cante, vi, ve,
                       stock, balance});
    }
    i = j;
    if (moves.empty() && open.stock == 0 && open.balance == 0) continue;  // guarantee 4
    c.headings[card] = {title(first, it->second), priceLine(first, it->second)};
    // Printed first even when it is zero. It carries the key of the starting month, so under
    // monthly subtotals it belongs to that month although it has no row.
    c.lines.push_back(open);
    for (Line& m : moves) c.lines.push_back(std::move(m));
  }
  return true;
}

// A group with its title lines (repeated " (continuare)") and one footer.
output::Group group(output::KeyFn key, std::function<std::vector<std::string>(const Value&)> titles,
                    std::function<std::string(const Value&)> footer,
                    std::vector<std::optional<TotalCell::Kind>> totals, bool eject) {
  std::vector<output::GroupTitleFn> t;
  // At most two title lines, and none when titles is empty. The count is fixed here because the
  // texts are known only once the key is, so a missing line returns nullopt at print time.
  for (std::size_t i = 0; titles && i < 2; ++i)
    t.push_back([titles, i](bool first, const Value& k) -> std::optional<std::string> {
      const std::vector<std::string> lines = titles(k);
      if (i >= lines.size()) return std::nullopt;
      // Only the first title line is marked as continued; the second is repeated unchanged.
      return lines[i] + (first || i > 0 ? "" : " (continuare)");
    });
  return output::newGroup(
      std::move(t), {[footer = std::move(footer)](const Value& k) -> std::optional<std::string> {
        return footer(k);
      }},
      std::move(key), eject, std::move(totals));
}

std::string textOf(const Value& v) {
  return v.isText() ? v.str() : std::string();
}

}  // namespace

output::JobSpec movementsJob(Runtime& rt, const std::vector<CardRow>& rows,
                             const MovementsList& list, std::string* error) {
  auto c = std::make_shared<MovementsCursor>();
  c->rows = rows;
  output::JobSpec spec;
  spec.code = "LISMS";
  // On a missing item the error is set and the job comes back without lines, so the caller has to
  // test error before printing.
  if (!buildLines(rt, *c, list)) {
    if (error) *error = cardmsg::kNoItems;
    c->lines.clear();
  }
  // The title follows what the rows hold: one row with a receipt makes it a list by lots,
  // otherwise one with a warehouse makes it a list by warehouses.
  bool byLot = false, byWarehouse = false;
  for (const CardRow& r : c->rows) {
    byLot = byLot || !trimBlanks(r.nrtran).empty();
    byWarehouse = byWarehouse || !trimBlanks(r.gest).empty();
  }
  spec.name =
      std::string("Miscari si stocuri pe ") + (byLot         ? "loturi de intrare"
                                               : byWarehouse ? "gestiuni, articole si preturi"
                                                             : "articole si preturi");
  char since[32];
  // The day is printed as 01, so list.from should be the first of a month, as askMonth returns it.
  std::snprintf(since, sizeof since, "Incepind din 01/%02d/%04d", list.from.month(),
                list.from.year());
  spec.header = {spec.name, since};
  spec.leftOdd = spec.leftEven = 1;
  // Returns a reference, so reading a column does not copy the line with its two key strings.
  auto L = [c]() -> const Line& { return c->line(); };
  auto blankOr = [](bool blank, Value v) { return blank ? Value() : v; };
  spec.columns = {
      col(
          {"Data"}, [L] { return L().row ? Value::date(L().date) : Value::chr(""); }, "", 10),
      col(
          {"T.doc"},
          [L] { return Value::chr(L().row ? L().row->coddoc.view() : std::string_view("STOCP")); },
          "", 5),
      col(
          {"Nr.doc"},
          [L] { return Value::chr(L().row ? L().row->nrdoc.view() : std::string_view()); }, "", 6),
      col(
          {"Cantitate", "intrari"},
          [L, blankOr] { return blankOr(!L().row, Value::num(r3(L().qi), 14, 3)); }, kQuantity),
      col(
          {"Cantitate", "iesiri"},
          [L, blankOr] { return blankOr(!L().row, Value::num(r3(L().qe), 14, 3)); }, kQuantity),
      col(
          {"Stoc"}, [L] { return Value::num(L().stock, 14, 3); }, kQuantity),
      col(
          {"Valoare", "intrari"},
          [L, blankOr] { return blankOr(!L().row, Value::num(L().vi, 14, 2)); }, kValue),
      col(
          {"Valoare", "iesiri"},
          [L, blankOr] { return blankOr(!L().row, Value::num(L().ve, 14, 2)); }, kValue),
      col(
          {"Sold"}, [L] { return Value::num(L().balance, 14, 2); }, kValue)};
  evenCaptions(spec.columns);
  std::vector<std::optional<TotalCell::Kind>> movements(spec.columns.size()),
      values(spec.columns.size());
  // Columns 3 and 4 are the quantities in and out, 6 and 7 the values. Stock and balance, 5 and 8,
  // are running figures, and adding them up would mean nothing.
  for (std::size_t k : {3u, 4u, 6u, 7u}) movements[k] = TotalCell::Number;
  // The grand total leaves out quantities, since different items and units cannot be added
  // together.
  for (std::size_t k : {6u, 7u}) values[k] = TotalCell::Number;
  spec.groups.push_back(group(
      {}, {}, [](const Value&) { return std::string(" TOTAL:"); }, values, false));
  // With list.cards set, the group ejects the page, so each card is printed on its own.
  spec.groups.push_back(
      group([L] { return Value::chr(L().card); },
            [c](const Value& k) {
              auto h = c->headings.find(textOf(k));
              return h == c->headings.end() ? std::vector<std::string>{} : h->second;
            },
            [](const Value&) { return std::string(" TOTAL FISA:"); }, movements, list.cards));
  // Pushed last, as the innermost group, so the months close before their card does.
  if (list.monthly)
    spec.groups.push_back(group([L] { return Value::chr(L().month); }, {},
                                [](const Value& k) {
                                  const std::string s = textOf(k);
                                  return " TOTAL " + s.substr(s.rfind('|') + 1);
                                },
                                movements, false));
  spec.before = [c](output::PrintJob&) { c->at = 0; };
  spec.skip = [c](output::PrintJob&) { ++c->at; };
  spec.whileFn = [c](output::PrintJob&) { return c->at < c->lines.size(); };
  return spec;
}

namespace {

// "De la anul si luna:", the working month proposed; nullopt when abandoned.
// Without a working month, the month of the earliest row.
std::optional<Date> askMonth(Runtime& rt, const std::vector<CardRow>& rows) {
  ui::Toolkit* tk = ui::uiOf(rt);
  const Value working = rt.getVar("DATAVELTO");
  Date now = working.isDate() ? working.date() : Date{};
  // Fixed before the loop, because now changes inside it: the earliest dated row is looked for
  // only when there is no working month.
  const bool noWorkingMonth = now.empty();
  for (const CardRow& r : rows)
    if (noWorkingMonth && !r.datadoc.empty() && (now.empty() || r.datadoc < now)) now = r.datadoc;
  // With neither a working month nor a dated row there is nothing to propose, and the list is
  // given up without a message.
  if (now.empty()) return std::nullopt;
  if (!tk) return Date::fromYmd(now.year(), now.month(), 1);
  auto year = std::make_shared<Value>(Value::num(now.year(), 4, 0));
  auto month = std::make_shared<Value>(Value::num(now.month(), 2, 0));
  auto gMonth = ui::newGet(col::LUNA, ui::bindValue(month), 1, 28, "99");
  // Refuses a month outside 1 to 12 while the window is still open.
  gMonth->postValidate = [](ui::Get& g, bool) {
    const Value v = g.bufferValue();
    return ui::hValid(v.isNum() && v.num() >= 1 && v.num() <= 12, cardmsg::kBadMonth);
  };
  auto gYear = ui::newGet(col::AN, ui::bindValue(year), 1, 23, "9999");
  auto w = ui::newGetWindow(*tk, "", 8, 20, 13, 60, std::string(""), Value(),
                            {ui::sayItem(1, 2, "De la anul si luna:"), gYear, gMonth});
  const Value ok = tk->popupWindow(w);
  if (!ok.isLogical() || !ok.logical() || !year->isNum() || !month->isNum()) return std::nullopt;
  // Day 1 makes the comparison in buildLines split exactly at the start of the month.
  const Date d = Date::fromYmd(static_cast<int>(year->num()), static_cast<int>(month->num()), 1);
  if (d.empty()) return std::nullopt;
  return d;
}

}  // namespace

bool printMovements(Runtime& rt, int n) {
  const std::vector<CardRow> rows = readCards(rt);
  std::optional<Date> from = askMonth(rt, rows);
  if (!from) return false;
  // Numbers 11 and 13 add the monthly subtotals; 12 and 13 print cards and not a continuous list.
  const MovementsList list{*from, n == 11 || n == 13, n >= 12};
  std::string error;
  const output::JobSpec job = movementsJob(rt, rows, list, &error);
  if (!error.empty()) {
    sayError(rt, error);
    return false;
  }
  // The job is returned by copy, but the copies share one cursor, which before sets back to the
  // first line at each run.
  return entity::printOverBrowse(rt, "lotf", "LOTF_PRINT", [&](table::Table&) { return job; });
}

}  // namespace qv::stock
