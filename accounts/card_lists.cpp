// The lists of the account cards. See card_lists.h.
//
// Layer: accounts.
#include "accounts/card_lists.h"

#include <map>

#include "core/params.h"
#include "entity/list_kit.h"
#include "entity/record/run_tables.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"
#include "ui/form/form.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::accounts {
namespace {

using output::TotalCell;

constexpr const char* kLastLevel = "Ultimul criteriu de grupare trebuie sa fie: pe facturi !";
constexpr char kMoney[] = "9999999999.99";
constexpr char kMoneyOrBlank[] = "@Z 9999999999.99";  // zero shown blank

double r2(double v) {
  return roundDecimal(v, 2);
}

// A printed row and its penalty.
struct Line {
  std::size_t row = 0;
  Penalty p;
};
struct Walk {
  std::vector<CardRow> rows;
  std::vector<Line> lines;
  std::size_t at = 0;
  std::map<std::string, double> balances;  // group key -> debits - credits
  const CardRow& row() const {
    static const CardRow none;
    return at < lines.size() ? rows[lines[at].row] : none;
  }
  const Penalty& penalty() const {
    static const Penalty none;
    return at < lines.size() ? lines[at].p : none;
  }
};

// The group keys of a row, level by level (the key parts up to that level).
std::vector<std::string> levelKeys(const Levels& l, const CardRow& r) {
  std::vector<std::string> keys;
  Levels upTo;
  for (int i = 0; i < 4; ++i) {
    upTo.at[i] = l.at[i];
    if (l.at[i] != ' ') keys.push_back(std::string(1, l.at[i]) + groupKey(upTo, keyValuesOf(r)));
  }
  return keys;
}

// A level's value as the group headings show it.
std::string levelValue(char letter, const CardRow& r) {
  switch (letter) {
    case 'A':
      return rtrimBlanks(r.cont);
    case 'B':
      return rtrimBlanks(r.moneda);
    case 'C':
      return rtrimBlanks(r.nrcmd);
    case 'D':
      return padRight(r.tippart, 1) + "-" + rtrimBlanks(r.partener);
    case 'E':
      return padRight(r.tippart, 1) + "-" + rtrimBlanks(r.partener) + " " + rtrimBlanks(r.denumire);
    default:
      return rtrimBlanks(r.nr) + "-" + rtrimBlanks(r.tipfact);
  }
}

std::string amountText(double v) {
  return trimBlanks(formatNumber(r2(v), 15, 2));
}

output::Column column(std::vector<std::string> caption, output::ValueFn v,
                      const std::string& picture = "", std::size_t width = 0) {
  return entity::listColumn(std::move(caption), {std::move(v)}, picture, width);
}

Value money(double v) {
  return Value::num(r2(v), 14, 2);
}

}  // namespace

output::JobSpec penaltyJob(Runtime& rt, const PenaltyList& l, std::vector<CardRow> rows) {
  auto w = std::make_shared<Walk>();
  w->rows = std::move(rows);
  output::JobSpec spec;
  const bool c = l.side == Side::Customers;
  spec.code = c ? "PENCLI" : "PENFUR";
  spec.name = c ? "Penalitati clienti" : "Penalitati furnizori";
  std::vector<CardSpan> cards;
  const bool sound = cardSpans(w->rows, &cards);
  if (sound)
    for (const CardSpan& s : cards) {
      for (const Penalty& p : penalties(w->rows, s, l.run)) w->lines.push_back({p.row, p});
      for (std::size_t i = s.first; i < s.totals; ++i)
        for (const std::string& k : levelKeys(l.levels, w->rows[i]))
          w->balances[k] += w->rows[i].valfac - w->rows[i].valpla;
    }
  auto R = [w]() -> const CardRow& { return w->row(); };
  auto P = [w]() -> const Penalty& { return w->penalty(); };
  auto& cols = spec.columns;
  cols.push_back(column(
      {"Tip", "doc."}, [R] { return Value::chr(padRight(R().tipdoc, 5)); }, "", 5));
  cols.push_back(column(
      {"Factura"},
      [R] { return Value::chr(padRight(rtrimBlanks(R().nr) + "-" + rtrimBlanks(R().tipfact), 8)); },
      "", 8));
  cols.push_back(column(
      {"Jurnal"},
      [R] {
        return Value::chr(padRight(R().movement() && !R().is(kInvoice) ? R().jurip : R().jur, 6));
      },
      "", 6));
  cols.push_back(column(
      {"  Data"}, [R] { return entity::listDate(R().data); }, "", 8));
  cols.push_back(column(
      {"Document"}, [R] { return Value::chr(padRight(R().nrdoc, 20)); }, "", 20));
  if (!l.a4 || l.run.byDocDate)
    cols.push_back(column(
        {"Data doc."}, [R] { return entity::listDate(R().datadoc); }, "", 9));
  cols.push_back(column(
      {"Scadenta"},
      [R] {
        return R().is(kInvoice) || R().is(kOpening) ? entity::listDate(R().datascad)
                                                    : entity::listDate(Date{});
      },
      "", 8));
  const std::size_t firstAmount = cols.size();
  cols.push_back(column(
      {"    Facturat"}, [R] { return money(R().valfac); }, kMoneyOrBlank));
  cols.push_back(column(
      {c ? "    Incasat" : "     Platit"}, [R] { return money(R().valpla); }, kMoneyOrBlank));
  cols.push_back(column(
      {"   Sold ramas"}, [P] { return money(P().remaining); }, kMoney));
  cols.push_back(column(
      {" Penal./zi"}, [P] { return Value::num(P().perDay, 11, 2); }, "99999999.99"));
  cols.push_back(column(
      {" Zile"}, [P] { return Value::num(static_cast<double>(P().days), 5, 0); }, "99999"));
  const std::size_t penaltyCol = cols.size();
  cols.push_back(column(
      {"  Penalitate"}, [P] { return money(P().amount); }, kMoney));
  entity::evenHeadings(cols);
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
  spec.groups.push_back(
      output::newGroup({}, entity::closingFooters(rt, " TOTAL:", 0, width), {}, false, sums));
  if (!sound) {
    spec.titles.push_back([] { return std::optional<std::string>(kStructureError); });
  }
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
    const std::string levelsUpTo = std::string(l.levels.at, static_cast<std::size_t>(i) + 1);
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
                           const std::string id = s.substr(0, s.rfind('|'));
                           return std::string(footer) + ": " + s.substr(s.rfind('|') + 1) +
                                  "   Sold: " + amountText(w->balances[id]);
                         }},
                         key, false, sums));
  }
  spec.before = [w](output::PrintJob&) { w->at = 0; };
  spec.skip = [w](output::PrintJob&) { ++w->at; };
  spec.whileFn = [w](output::PrintJob&) { return w->at < w->lines.size(); };
  spec.leftOdd = spec.leftEven = !l.a4 ? 10 : (l.run.byDocDate ? 8 : 9);
  return spec;
}

namespace {

// The window "PARAMETRII CALCUL PENALITATI": the percent per day; false on Esc.
bool askPercent(Runtime& rt, Side side, Date when, double* percent) {
  ui::Toolkit* tk = ui::uiOf(rt);
  std::vector<Value> args{Value::chr(side == Side::Customers ? "P-PENALIZ-C" : "P-PENALIZ-F"),
                          Value(), Value(), Value::chr("")};
  const std::optional<Value> proposed = rundata::callWithRefs(rt, "COFCT", args);
  *percent = proposed && proposed->isNum() ? proposed->num() : 0;
  if (!tk) return true;
  auto v = std::make_shared<Value>(Value::num(*percent, 5, 2));
  auto d = std::make_shared<Value>(Value::date(when));
  auto g = ui::newGet("PROCENT", ui::bindValue(v), 1, 25, "99.99");
  auto gd = ui::newGet("DATACALC", ui::bindValue(d), 2, 25);
  gd->preValidate = [](ui::Get&) { return false; };
  g->cargo.status = gd->cargo.status = ui::kGetValid;
  std::vector<ui::FormItem> items = {ui::sayItem(1, 2, "Procent penalitate/zi:"),
                                     ui::sayItem(1, 31, "%"), ui::sayItem(2, 2, "Data calcularii:"),
                                     g, gd};
  auto w = ui::newGetWindow(*tk, "", 8, 20, 12, 60, std::string("PARAMETRII CALCUL PENALITATI"),
                            Value(), items);
  const Value ok = tk->popupWindow(w);
  if (!ok.isLogical() || !ok.logical()) return false;
  *percent = v->isNum() ? v->num() : 0;
  return true;
}

bool a4(Runtime& rt, Side side) {
  return cardSetting(rt, side, "LATIME_A4", "DA") == "DA";
}

bool penaltyList(entity::BrowseList& b, Side side) {
  Runtime& rt = b.rt;
  // The rows as the browse shows them (its filter), in CHEIE order.
  std::vector<CardRow> rows = readCards(rt, side);
  if (rows.empty()) return false;
  PenaltyList l;
  l.side = side;
  const Selection s = Selection::parse(rows.front().filtru);
  l.levels = Levels::parse(rows.front().grupare);
  if (l.levels.last() != 'F') {
    rundata::sayError(rt, kLastLevel);
    return false;
  }
  l.run.start = s.start;
  l.run.when = s.end;
  l.run.byDocDate = s.byDocDate;
  if (!askPercent(rt, side, s.end, &l.run.percent)) return false;
  l.a4 = a4(rt, side);
  l.selection = selectionText(s);
  l.filter = b.filter;
  output::PrintJob job = output::newPrint(penaltyJob(rt, l, std::move(rows)));
  return b.print(job);
}

}  // namespace

void registerCardLists(Registry& reg) {
  for (const Side side : {Side::Customers, Side::Suppliers}) {
    const std::string name = side == Side::Customers ? "FACF_PENAL" : "FURF_PENAL";
    reg.addCallable(name, [side, name](Runtime& rt, Args&) {
      (void)entity::listOverBrowse(rt, name.c_str(), cardAlias(side),
                                   [side](entity::BrowseList& b) { return penaltyList(b, side); });
      return Value::logical(true);
    });
  }
}

}  // namespace qv::accounts
