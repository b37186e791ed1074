// The lists of the stock cards. See stock_card_lists.h.
//
// Layer: stock.
#include "stock/stock_card_lists.h"

#include <cmath>
#include <map>
#include <memory>

#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/dates.h"
#include "core/rounding.h"
#include "entity/entity_lists.h"
#include "entity/record/lookup.h"
#include "platform/value/datefmt.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"
#include "stock/list_columns.h"
#include "stock/receipt_data.h"
#include "stock/stock_card_extract.h"
#include "stock/stock_card_movements.h"
#include "stock/texts.h"
#include "ui/browse/browse.h"
#include "ui/form/form.h"
#include "ui/toolkit/optionbox.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::stock {
namespace {

using output::Column;
using output::TotalCell;

// Turns the stock card rows into printable balances and inventory lists. printCards chooses the
// list by its number, checks that the cards were extracted with the grouping that list needs, asks
// for a date where one is wanted, and has cardLines sum the rows into one CardLine per card.
// balanceJob or inventoryJob then drops the negligible cards and builds the JobSpec. The spec's
// columns, groups and loop functions share one Cursor through a shared_ptr, so the lines outlive
// the function that built them, and each column reads whatever line the cursor stands on.
constexpr char kPricePicture[] = "999999999.99";
constexpr char kValuePicture[] = "9999999999.99";
constexpr char kQuantityPicture[] = "99999999.999";
constexpr const char* kIncoherent = "Eroare de coerenta in Fise de magazie ! Executati Extragere";
constexpr const char* kNoGroupKey = "Cimp sau index GRUPA nedefinit";
constexpr const char* kInventoryByPrice = "Executati Extragere cu pret (fara Nr.rec) !";

// The lines a job walks, one at a time.
struct Cursor {
  // Filled once, before the job runs; afterwards just the position moves.
  std::vector<CardLine> lines;
  std::size_t at = 0;
  const CardLine& line() const {
    static const CardLine none;
    // Past the last line an empty CardLine is returned, because group keys are still evaluated
    // after the final skip, when the closing footers are due. The static object keeps the returned
    // reference valid.
    return at < lines.size() ? lines[at] : none;
  }
};
using CursorRef = std::shared_ptr<Cursor>;

// The three functions share the cursor with the columns. The position is reset in before, not at
// construction, so a spec that is run a second time starts again from the first line.
void walk(output::JobSpec& spec, const CursorRef& c) {
  spec.before = [c](output::PrintJob&) { c->at = 0; };
  spec.skip = [c](output::PrintJob&) { ++c->at; };
  spec.whileFn = [c](output::PrintJob&) { return c->at < c->lines.size(); };
}

std::string accountTitle(Runtime& rt, const std::string& account) {
  if (!area(rt, "cont")) return "???";
  entity::Found f = entity::lookupAlias(rt, "cont", col::CONT, 1, "TITLU", account);
  return f.found && f.name.isText() ? trimBlanks(f.name.str()) : "???";
}

// Amounts are rounded before they become a Value, so that the figure shown and the figure added
// into a total are the same two-decimal number.
Value money(double v) {
  return Value::num(roundAmount(v), 14, 2);
}
Value qty(double v) {
  return Value::num(roundQuantity(v), 14, 3);
}

// Marks the columns to be totalled; the others stay nullopt and get no total. The indexes must be
// below columns, since t[c] is not range checked.
std::vector<std::optional<TotalCell::Kind>> sums(std::size_t columns,
                                                 std::initializer_list<std::size_t> which) {
  std::vector<std::optional<TotalCell::Kind>> t(columns);
  for (std::size_t c : which) t[c] = TotalCell::Number;
  return t;
}

// Builds a group with one footer and, if title is given, one title line. The title gets "
// (continuare)" when it is repeated within the same group. An empty key makes a group that spans
// the whole list.
output::Group footerGroup(output::KeyFn key, std::function<std::string(const Value&)> footer,
                          std::vector<std::optional<TotalCell::Kind>> totals,
                          std::function<std::string(const Value&)> title = {}) {
  std::vector<output::GroupTitleFn> titles;
  if (title)
    titles.push_back([title](bool first, const Value& k) -> std::optional<std::string> {
      return title(k) + (first ? "" : " (continuare)");
    });
  return output::newGroup(std::move(titles),
                          {[footer = std::move(footer)](
                               const Value& k) -> std::optional<std::string> { return footer(k); }},
                          std::move(key), false, std::move(totals));
}

// The last part of a group's key (the parts joined by "|"): what its
// footer names, read from the key because the footer is printed once the
// next line is current.
std::string lastPart(const Value& key) {
  // Without a "|" rfind gives npos, and npos + 1 wraps to 0, so the whole key is taken. "371"
  // gives "371", and "371|01|MARF" gives "MARF".
  const std::string k = key.isText() ? key.str() : std::string();
  return trimBlanks(k.substr(k.rfind('|') + 1));
}

// The groups of the cards as grouped: account, warehouse, item group.
void cardGroups(output::JobSpec& spec, const CursorRef& c, const Grouping& g,
                const std::vector<std::optional<TotalCell::Kind>>& totals) {
  // The groups go from the outermost to the innermost. The grand total is pushed unconditionally
  // and first, and inventoryJob relies on that when it adds its closing lines to groups.front().
  spec.groups.push_back(footerGroup(
      {}, [](const Value&) { return std::string(" TOTAL:"); }, totals));
  if (g.account)
    spec.groups.push_back(footerGroup([c] { return Value::chr(c->line().cont); },
                                      [](const Value& k) { return " TOTAL CONT: " + lastPart(k); },
                                      totals));
  if (g.warehouse)
    spec.groups.push_back(
        footerGroup([c] { return Value::chr(c->line().cont + "|" + c->line().gest); },
                    [](const Value& k) { return " TOTAL GESTIUNEA: " + lastPart(k); }, totals));
  if (g.group)
    spec.groups.push_back(footerGroup(
        [c] { return Value::chr(c->line().cont + "|" + c->line().gest + "|" + c->line().grupa); },
        [](const Value& k) { return " TOTAL GRUPA: " + lastPart(k); }, totals,
        [](const Value& k) { return " GRUPA: " + lastPart(k); }));
}

// Lines summed per account (or per warehouse and group).
std::vector<CardLine> summed(const std::vector<CardLine>& lines, bool byAccount) {
  // The map brings together lines that are not adjacent and leaves the result sorted by key.
  std::map<std::string, CardLine> by;
  for (const CardLine& l : lines) {
    const std::string key = byAccount ? l.cont : l.gest + l.grupa;
    CardLine& s = by[key];
    // These fields are overwritten by each line, so a field outside the key ends up with the last
    // line's value. The synthetic balances print just the fields that are in the key: cont for
    // accounts, gest and grupa for the per-lot cards.
    s.cont = l.cont;
    s.gest = l.gest;
    s.grupa = l.grupa;
    // Rounding after each addition keeps binary fractions from building up over many lines, so the
    // sum stays equal to what adding the printed amounts would give.
    s.v0 = roundAmount(s.v0 + l.v0);
    s.vi = roundAmount(s.vi + l.vi);
    s.ve = roundAmount(s.ve + l.ve);
    s.q0 = roundQuantity(s.q0 + l.q0);
    s.qi = roundQuantity(s.qi + l.qi);
    s.qe = roundQuantity(s.qe + l.qe);
  }
  std::vector<CardLine> out;
  for (auto& [k, l] : by) out.push_back(l);
  return out;
}

}  // namespace

CardItem cardItem(Runtime& rt, const std::string& code) {
  entity::Found f = entity::lookupAlias(rt, "nomm", col::COD, 1, col::DENUM, code);
  if (!f.found) return {"???", "", false};
  CardItem i{trimBlanks(f.name.str()), "", true};
  // The unit is read from the current record of nomm, so it has to come right after the lookup
  // that positions the area.
  if (table::Table* items = area(rt, "nomm")) i.unit = trimBlanks(text(*items, col::UM));
  return i;
}

// The final figures are computed on demand and not stored, so opening + in - out = final holds
// whatever was summed into the line. For 10 + 10 - 7 the result is 13.
double CardLine::qf() const {
  return roundQuantity(q0 + qi - qe);
}
double CardLine::vf() const {
  return roundAmount(v0 + vi - ve);
}

std::vector<CardLine> cardLines(const std::vector<CardRow>& rows, bool perAccount, Date upTo,
                                std::string* error, const RowFilter& keep) {
  // One pass over the rows, where a card is a run of adjacent rows with the same card() key. Rows
  // out of CHEIE order would split a card into several lines. Example: an opening of 10 at 5.00,
  // an entry of 10 at 7.00, a transfer of 2 at 5.00 and a sale of 5 at 7.00 give qf 10 + 10 - 7 =
  // 13 and vf 50 + 70 - 45 = 75.00.
  std::vector<CardLine> out;
  for (std::size_t i = 0; i < rows.size();) {
    const std::string card = rows[i].card();
    std::size_t j = i;
    while (j < rows.size() && rows[j].card() == card) ++j;
    const CardRow& first = rows[i];
    // Without its opening row a per-account card would show a wrong opening and final balance, so
    // the lines already built are thrown away too and the caller gets an empty list with the error
    // set.
    if (perAccount && first.tip != kOpening) {
      if (error) *error = kIncoherent;
      return {};
    }
    // The identifying fields come from the card's first row; the sums start from zero.
    CardLine l{first.cont.str(),   first.gest.str(),   first.grupa.str(),
               first.codmat.str(), first.nrtran.str(), first.obs.str()};
    for (std::size_t k = i; k < j; ++k) {
      const CardRow& r = rows[k];
      // The total row repeats what the other rows add up to, so counting it would double the card.
      if (r.tip == kTotal) continue;
      // A row without a date is kept, and so is one dated on upTo itself. With upTo 7 March, a
      // sale on 8 March is left out and an entry on 5 March counts.
      if (!upTo.empty() && !r.datadoc.empty() && r.datadoc > upTo) continue;
      // The opening is exempt from the filter: the card then shows its full opening with just the
      // chosen entries and exits, for example 50.00 in, a transfer of 10.00 out, 40.00 final.
      if (keep && r.tip != kOpening && !keep(r)) continue;
      // Per-account rows carry their own values. For per-lot cards the value is worked out from
      // quantity and unit price, and rounded row by row.
      const double vi = perAccount ? r.vali : roundAmount(r.canti * r.pustoc);
      const double ve = perAccount ? r.vale : roundAmount(r.cante * r.pustoc);
      if (perAccount && r.tip == kOpening) {
        l.q0 = roundQuantity(l.q0 + r.canti);
        l.v0 = roundAmount(l.v0 + vi);
        l.price0 = r.pustoc;
        // The opening goes to q0 and v0 alone; falling through would count it again as an entry.
        continue;
      }
      l.qi = roundQuantity(l.qi + r.canti);
      l.vi = roundAmount(l.vi + vi);
      l.qe = roundQuantity(l.qe + r.cante);
      l.ve = roundAmount(l.ve + ve);
      // Per-lot cards have no opening to take a price from, so the first row with a non-zero price
      // supplies it.
      if (!perAccount && l.price0 == 0) l.price0 = r.pustoc;
    }
    // A card whose rows were all left out still yields a line of zeros. The jobs drop it by their
    // own skip rule.
    out.push_back(l);
    i = j;
  }
  return out;
}

output::JobSpec balanceJob(Runtime& rt, std::vector<CardLine> lines, BalanceKind kind,
                           const Grouping& g, const std::string& period, double tolerance,
                           bool quantities) {
  // The skip rule of the balances (guarantee 2).
  std::vector<CardLine> kept;
  // Quantities are tested exactly after rounding, values against the tolerance, and one figure
  // over its limit is enough to keep the card. With tolerance 0.10, a card without quantities and
  // with 0.05 in v0 is dropped, while one with 0.20 stays.
  for (const CardLine& l : lines)
    if (roundQuantity(l.q0) != 0 || roundQuantity(l.qi) != 0 || roundQuantity(l.qe) != 0 ||
        std::fabs(l.v0) > tolerance || std::fabs(l.vi) > tolerance || std::fabs(l.ve) > tolerance)
      kept.push_back(l);
  const bool synthetic = kind == BalanceKind::Synthetic || kind == BalanceKind::LotSynthetic;
  // Summing comes after the skip rule, so an account's line is the sum of just those cards the
  // analytic balance would print.
  if (synthetic) kept = summed(kept, kind == BalanceKind::Synthetic);
  auto c = std::make_shared<Cursor>();
  c->lines = std::move(kept);
  output::JobSpec spec;
  const bool perLot = kind == BalanceKind::LotAnalytic || kind == BalanceKind::LotSynthetic;
  spec.code = perLot ? (synthetic ? "BALSM" : "BALAM") : "BALA";
  spec.name = std::string(synthetic ? "Balanta sintetica" : "Balanta analitica") +
              (period.empty() ? "" : ": " + period);
  spec.header = {spec.name};
  spec.leftOdd = spec.leftEven = 1;
  auto L = [c] { return c->line(); };
  if (synthetic) {
    if (kind == BalanceKind::Synthetic) {
      spec.columns.push_back(col(
          {"  Simbol cont  "}, [L] { return Value::chr(L().cont); }, "", 15));
      // rt is captured by reference, as the title is looked up while the list prints; the runtime
      // must outlive the job. Cutting and padding to 40 keeps the column width fixed.
      spec.columns.push_back(col(
          {"Denumire cont"},
          [&rt, L] { return Value::chr(padRight(accountTitle(rt, L().cont).substr(0, 40), 40)); },
          "", 40));
    } else {
      spec.columns.push_back(col(
          {"Gest"}, [L] { return Value::chr(L().gest); }, "", 4));
      spec.columns.push_back(col(
          {"Grupa "}, [L] { return Value::chr(L().grupa); }, "", 6));
    }
    spec.columns.push_back(col(
        {"  Sold prec. "}, [L] { return money(L().v0); }, kValuePicture));
    spec.columns.push_back(col(
        {"  Val. debit "}, [L] { return money(L().vi); }, kValuePicture));
    spec.columns.push_back(col(
        {" Val. credit "}, [L] { return money(L().ve); }, kValuePicture));
    spec.columns.push_back(col(
        {"  Sold final "}, [L] { return money(L().vf()); }, kValuePicture));
    // Both synthetic layouts have two text columns followed by four amounts, which is why the same
    // indexes 2 to 5 are totalled in either case.
    spec.groups.push_back(footerGroup(
        {}, [](const Value&) { return std::string(" TOTAL:"); }, sums(6, {2, 3, 4, 5})));
    walk(spec, c);
    evenCaptions(spec.columns);
    return spec;
  }
  const bool byPrice = g.item == 'P';
  auto finalPrice = [L, byPrice] {
    return byPrice ? roundAmount(h_Div(L().vf(), L().qf())) : L().price0;
  };
  spec.columns.push_back(col(
      {"  Cod articol  "}, [L] { return Value::chr(L().codmat); }, "", 15));
  spec.columns.push_back(col(
      {"Denumire articol"},
      [&rt, L] { return Value::chr(padRight(cardItem(rt, L().codmat).name.substr(0, 30), 30)); },
      "", 30));
  spec.columns.push_back(col(
      {col::UM}, [&rt, L] { return Value::chr(padRight(cardItem(rt, L().codmat).unit, 3)); }, "",
      3));
  std::vector<std::size_t> totals;
  if (kind == BalanceKind::AnalyticA4) {
    const std::size_t base = spec.columns.size();
    // Adds one column that prints the value on its first line and the quantity on its second.
    // Without quantities the caption is cut to its first line, so caption, values and pictures
    // keep the same number of lines.
    auto two = [&](std::vector<std::string> caption, std::function<double()> v,
                   std::function<double()> q) {
      if (!quantities) caption.resize(1);
      std::vector<output::ValueFn> values{[v] { return money(v()); }};
      std::vector<std::optional<std::string>> pictures{std::string(kValuePicture)};
      if (quantities) {
        values.push_back([q] { return qty(q()); });
        // The leading blank widens the 12-character quantity picture to the 13 of the value
        // picture, so both lines of the column are equally wide.
        pictures.push_back(std::string(" ") + kQuantityPicture);
      }
      spec.columns.push_back(
          output::newColumnLines(std::move(caption), std::move(values), std::move(pictures)));
    };
    two(
        {"   Sold prec.", "     Stoc    "}, [L] { return L().v0; }, [L] { return L().q0; });
    two(
        {"     Intrari", "             "}, [L] { return L().vi; }, [L] { return L().qi; });
    two(
        {"      Iesiri", "             "}, [L] { return L().ve; }, [L] { return L().qe; });
    two(
        {"   Sold final", "  Stoc final "}, [L] { return L().vf(); }, [L] { return L().qf(); });
    for (Column& k : spec.columns)
      for (std::string& cap : k.caption) cap += " ";
    totals = {base, base + 1, base + 2, base + 3};
  } else {
    if (!perLot)
      spec.columns.push_back(col(
          {"Observatii"}, [L] { return Value::chr(L().obs); }, "", 20));
    // The columns by name; the quantities only when asked.
    auto add = [&](std::vector<std::string> caption, output::ValueFn v, const char* picture,
                   bool quantity, bool total) {
      if (quantity && !quantities) return;
      // The index is taken before the column is pushed, so it is right whichever columns were left
      // out. With Observatii present, the totalled columns are 6, 8, 10 and 13 with quantities,
      // and 5, 6, 7 and 9 without.
      if (total) totals.push_back(spec.columns.size());
      spec.columns.push_back(col(std::move(caption), std::move(v), picture));
    };
    add(
        {"Stoc", "initial"}, [L] { return qty(L().q0); }, kQuantityPicture, true, false);
    add(
        {"PU", "initial"}, [L] { return money(L().price0); }, kPricePicture, false, false);
    add(
        {"Sold", "initial"}, [L] { return money(L().v0); }, kValuePicture, false, true);
    add(
        {"Cantitate", "intrari"}, [L] { return qty(L().qi); }, kQuantityPicture, true, false);
    add(
        {"Valoare", "intrari"}, [L] { return money(L().vi); }, kValuePicture, false, true);
    add(
        {"Cantitate", "iesiri"}, [L] { return qty(L().qe); }, kQuantityPicture, true, false);
    add(
        {"Valoare", "iesiri"}, [L] { return money(L().ve); }, kValuePicture, false, true);
    add(
        {"Stoc", "final"}, [L] { return qty(L().qf()); }, kQuantityPicture, true, false);
    add(
        {"PU", "final"}, [finalPrice] { return money(finalPrice()); }, kPricePicture, false, false);
    add(
        {"Sold", "final"}, [L] { return money(L().vf()); }, kValuePicture, false, true);
  }
  // Sized only now, when the number of columns is final.
  std::vector<std::optional<TotalCell::Kind>> t(spec.columns.size());
  for (std::size_t k : totals) t[k] = TotalCell::Number;
  Grouping groups = g;
  // The per-lot balance has a fixed grouping of its own in place of the caller's.
  if (perLot) groups = Grouping{false, true, false, ' '};
  cardGroups(spec, c, groups, t);
  walk(spec, c);
  evenCaptions(spec.columns);
  return spec;
}

output::JobSpec inventoryJob(Runtime& rt, std::vector<CardLine> lines, const Grouping& g, Date day,
                             double tolerance) {
  std::vector<CardLine> kept;
  // The lines are expected to be summed up to the inventory day already; here day goes into the
  // title alone. A card with no stock left still appears if its remaining value exceeds the
  // tolerance.
  for (const CardLine& l : lines)
    if (l.qf() != 0 || std::fabs(l.vf()) > tolerance) kept.push_back(l);
  auto c = std::make_shared<Cursor>();
  c->lines = std::move(kept);
  output::JobSpec spec;
  spec.code = "INVENTAR";
  spec.name = "Lista de inventariere la data:" + h_Dtoc(day, "zz l..l aaaa");
  spec.header = {spec.name};
  spec.leftOdd = spec.leftEven = 1;
  auto L = [c] { return c->line(); };
  // Numbers the kept lines from 1 and runs on across groups, because it comes from the cursor's
  // position.
  spec.columns.push_back(col(
      {"Nr.", "crt."}, [c] { return Value::num(static_cast<double>(c->at + 1), 5, 0); }, "99999"));
  spec.columns.push_back(col(
      {"Denumire articol"},
      [&rt, L] { return Value::chr(padRight(cardItem(rt, L().codmat).name.substr(0, 30), 30)); },
      "", 30));
  spec.columns.push_back(col(
      {"  Cod articol  "}, [L] { return Value::chr(L().codmat); }, "", 15));
  spec.columns.push_back(col(
      {col::UM}, [&rt, L] { return Value::chr(padRight(cardItem(rt, L().codmat).unit, 3)); }, "",
      3));
  spec.columns.push_back(col(
      {"Cantitate", "scriptica"}, [L] { return qty(L().qf()); }, kQuantityPicture));
  // The counted quantity, the difference, the inventory value and the depreciation print blank at
  // a fixed width; the list supplies the book figures alone.
  spec.columns.push_back(col(
      {"Cantitate", "faptica"}, [] { return Value::chr(""); }, "", 12));
  spec.columns.push_back(col(
      {"Diferenta"}, [] { return Value::chr(""); }, "", 12));
  // The price is the average left on the card, final value over final quantity: 75.00 over 13
  // gives 5.77.
  spec.columns.push_back(col(
      {"Pret", "unitar"}, [L] { return money(roundAmount(h_Div(L().vf(), L().qf()))); },
      kPricePicture));
  spec.columns.push_back(col(
      {"Valoare", "contabila"}, [L] { return money(L().vf()); }, kValuePicture));
  spec.columns.push_back(col(
      {"Valoare", "inventar"}, [] { return Value::chr(""); }, "", 13));
  spec.columns.push_back(col(
      {"Depreciere"}, [] { return Value::chr(""); }, "", 13));
  std::vector<std::optional<TotalCell::Kind>> t(spec.columns.size());
  // Column 8, counted from 0, is the book value. Inserting a column before it means changing this
  // index.
  t[8] = TotalCell::Number;
  cardGroups(spec, c, g, t);
  // An empty line and the signatures follow the grand total, since they are attached to the
  // outermost group.
  spec.groups.front().footers.push_back(
      [](const Value&) { return std::optional<std::string>(""); });
  spec.groups.front().footers.push_back([](const Value&) {
    return std::optional<std::string>("      Comisia de inventariere:               Gestionar,");
  });
  walk(spec, c);
  evenCaptions(spec.columns);
  return spec;
}

namespace {

// The inventory's date: asked, the period's end proposed; nullopt when
// abandoned or outside the period (its message shown). The per-lot cards
// have no period: the working month's end is proposed, any day taken.
std::optional<Date> inventoryDate(Runtime& rt, const CardPeriod& p) {
  ui::Toolkit* tk = ui::uiOf(rt);
  Date proposed = p.end;
  if (proposed.empty()) {
    const Value working = rt.getVar("DATAVELTO");
    if (working.isDate() && !working.date().empty()) proposed = h_Ldom(working.date());
  }
  // Without a user interface the proposed date is used unasked. It can be empty when there is
  // neither a period nor a working month, and cardLines then counts all rows.
  if (!tk) return proposed;
  // Shared between the window's field and this function, so the typed date is read back from v
  // once the window closes.
  auto v = std::make_shared<Value>(Value::date(proposed));
  auto w = ui::newGetWindow(
      *tk, "", 8, 20, 13, 60, std::string("LISTA DE INVENTARIERE"), Value(),
      {ui::sayItem(1, 2, "La data:"), ui::newGet("DATAINV", ui::bindValue(v), 1, 11)});
  const Value ok = tk->popupWindow(w);
  if (!ok.isLogical() || !ok.logical() || !v->isDate()) return std::nullopt;
  const Date d = v->date();
  if (d.empty()) return std::nullopt;
  // Both ends of the period are allowed. The check is made only when both are known, which is why
  // the per-lot cards take any day.
  if (!p.start.empty() && !p.end.empty() && (d < p.start || d > p.end)) {
    auto slash = [](Date x) {
      char b[48];
      std::snprintf(b, sizeof b, "%04d/%02d/%02d", x.year(), x.month(), x.dayOfMonth());
      return std::string(b);
    };
    sayError(rt, "Data indicata este in afara intervalului extras (" + slash(p.start) + " - " +
                     slash(p.end) + ")");
    return std::nullopt;
  }
  return d;
}

// The filter typed under the browse's transfer column "Tr" (""
// none) and the browse's own test of a value against it.
struct TransferFilter {
  std::string text;
  ui::MatchFn match;
};
TransferFilter transferFilter(Runtime& rt) {
  ui::WindowRef browse = ui::windowOf(rt.getVar("X_WFILE"));
  std::vector<ui::FColumn>* cols = browse ? ui::browseColumns(*browse) : nullptr;
  // With no browse open there are no columns to read, and the empty result means no filter.
  if (!cols) return {};
  for (const ui::FColumn& c : *cols)
    if (trimBlanks(c.heading.substr(0, c.heading.find(';'))) == "Tr" && c.match)
      return {trimBlanks(c.filter), c.match};
  return {};
}

bool printCards(Runtime& rt, int n) {
  // The movements lists have their own month question and line building, so they branch off before
  // the checks below.
  if (n >= 10 && n <= 13) return printMovements(rt, n);
  const CardPeriod p = periodOfCards(rt);
  const bool perAccount = n < 10;
  const Grouping g = Grouping::fromLetters(p.letters);
  const CardSettings settings = readCardSettings(rt);
  // Cards extracted without the account criterion cannot be summed per account, so the user is
  // told which extraction to run and nothing is printed.
  if (n == 1 && !g.account) {
    ui::Toolkit* tk = ui::uiOf(rt);
    if (tk) {
      auto w =
          ui::newOptions(*tk, "", std::nullopt, std::nullopt, std::string(""), Value::chr("POPUP"),
                         {"Pentru listare Balanta sintetica executati Extragere cu urmatoarele",
                          "CRITERII DE GRUPARE:", "Fise pe conturi [D,N]             : D"},
                         {" Abandon "}, 1);
      (void)tk->popupWindow(w);
    }
    return false;
  }
  // The per-lot cards' code: letter 2 names what GRUPA holds, letter 3 "L"
  // cards per lot.
  const std::string code = p.letters + "   ";
  if (n == 15 && code[1] == ' ') {
    sayError(rt, kNoGroupKey);
    return false;
  }
  if (n == 16 && code[2] == 'L') {
    sayError(rt, kInventoryByPrice);
    return false;
  }
  // Stays empty for lists other than the two inventories, and an empty day makes cardLines count
  // every row whatever its date.
  Date day;
  if (n == 4 || n == 16) {
    std::optional<Date> d = inventoryDate(rt, p);
    if (!d) return false;
    day = *d;
  }
  // Under a transfer filter the entries and exits it lets through, and no
  // quantities (guarantee 4).
  const TransferFilter tf = perAccount ? transferFilter(rt) : TransferFilter{};
  RowFilter keep;
  // tf is copied into the filter, so the browse's test and text stay with it.
  if (!tf.text.empty())
    keep = [tf](const CardRow& r) { return tf.match(Value::chr(r.trsf), tf.text); };
  // Quantities are dropped under filter "D", and under any filter when the cards are per
  // warehouse. Another filter on cards without warehouses still leaves them in.
  const bool quantities = tf.text.empty() || (!g.warehouse && tf.text != "D");
  std::string error;
  // The lines are built and checked before the print dialog opens, so an incoherent card ends in a
  // message and not in a partial list.
  std::vector<CardLine> lines = cardLines(readCards(rt), perAccount, day, &error, keep);
  if (!error.empty()) {
    sayError(rt, error);
    return false;
  }
  const std::string period = perAccount ? periodText(p.start, p.end) : "";
  // The lambda refers to the locals of this function, so it must be called before printCards
  // returns. lines is copied into each job, which leaves it whole if a job is built again.
  return entity::printOverBrowse(rt, "lotf", "LOTF_PRINT", [&](table::Table&) {
    switch (n) {
      case 1:
        return balanceJob(rt, lines, BalanceKind::Synthetic, g, period, settings.balanceTolerance);
      case 3:
        return balanceJob(rt, lines, BalanceKind::AnalyticA4, g, period, settings.balanceTolerance,
                          quantities);
      case 4:
      case 16:
        // The inventory uses settings.tolerance, whereas the balances use
        // settings.balanceTolerance.
        return inventoryJob(rt, lines, g, day, settings.tolerance);
      case 14:
        return balanceJob(rt, lines, BalanceKind::LotAnalytic, g, "", settings.balanceTolerance);
      case 15:
        return balanceJob(rt, lines, BalanceKind::LotSynthetic, g, "", settings.balanceTolerance);
      // Number 2, the wide analytic balance, arrives here.
      default:
        return balanceJob(rt, lines, BalanceKind::Analytic, g, period, settings.balanceTolerance,
                          quantities);
    }
  });
}

}  // namespace

void registerCardLists(Registry& reg) {
  reg.addCallable("LOTF_PRINT", [](Runtime& rt, Args& a) {
    // A call whose argument is not a number prints list 2.
    return Value::logical(printCards(rt, a[0].isNum() ? static_cast<int>(a[0].num()) : 2));
  });
}

}  // namespace qv::stock
