// The lists of the lot browses. See lot_lists.h.
//
// Layer: stock.
#include "stock/lot_lists.h"

#include <algorithm>
#include <memory>

#include "core/columns/columns.h"
#include "core/dates.h"
#include "core/rounding.h"
#include "entity/entity_lists.h"
#include "entity/record/lookup.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"
#include "stock/list_columns.h"
#include "stock/lot_browse.h"
#include "stock/receipt_data.h"

namespace qv::stock {
namespace {

using output::Column;
using output::Group;
using output::TotalCell;
using output::ValueFn;

// The pictures fix how wide a number prints. A unit price gets nine whole digits and a value ten,
// since a value is a price times a quantity; quantities keep the three decimals stockOf rounds to.
constexpr char kListPrice[] = "999999999.99";
constexpr char kValue[] = "9999999999.99";
constexpr char kListQuantity[] = "99999999.999";
constexpr char kListPercent[] = "9999";

// The reader keeps a reference to the table and the bare field pointer, so it reads whichever lot
// is current when the cell is printed, not when the column is built. The table must outlive the
// job, and the field name must be a constant or a literal, not a temporary string.
ValueFn textOf(table::Table& t, const char* field) {
  return [&t, field] { return Value::chr(text(t, field)); };
}
// Prices and quantities alike are read with three decimals; the column's picture then decides how
// many are shown.
ValueFn numberOf(table::Table& t, const char* field) {
  return [&t, field] { return Value::num(num(t, field), 14, 3); };
}
ValueFn dateOf(table::Table& t, const char* field) {
  return [&t, field] { return Value::date(date(t, field)); };
}

double stockOf(table::Table& t) {
  return roundDecimal(num(t, col::STOCI) - num(t, col::IESIRI), 3);
}
// ROUND(price x quantity, 2) (guarantee 2).
double valueOf(double price, double quantity) {
  return roundDecimal(price * quantity, 2);
}

// The item of the current lot: its name ("???" when unknown) and unit.
struct Item {
  std::string name, unit;
};
// The unit is read from nomm itself after the lookup, so it relies on the lookup leaving nomm on
// the item found. Each call looks the item up again, so a column that needs both name and unit
// should call this once and keep the result.
Item itemOf(Runtime& rt, table::Table& t) {
  entity::Found f = entity::lookupAlias(rt, "nomm", col::COD, 1, col::DENUM, text(t, col::CODMAT));
  // An unknown item still gives a printable line: the name shows as question marks and the unit is
  // empty.
  if (!f.found) return {"???", ""};
  Item i{trimBlanks(f.name.str()), ""};
  if (table::Table* items = area(rt, "nomm")) i.unit = trimBlanks(text(*items, col::UM));
  return i;
}

// "BAX = 12.000 BUC" of a lot kept in packages; "" without.
std::string packaging(table::Table& t, const Item& item) {
  const std::string unit = trimBlanks(text(t, col::UMAMB));
  if (unit.empty()) return "";
  return unit + " = " + trimBlanks(numberText(num(t, col::FCTCV), "999999.999")) + " " + item.unit;
}

// The item's description: code, name, packaging.
Column itemDescription(Runtime& rt, table::Table& t, int width) {
  return col(
      {"Specificare articol"},
      [&rt, &t, width] {
        // One lookup serves both the name and the packaging. The text is cut and then padded, so
        // the cell has exactly the column's width; the packaging stands last and is therefore the
        // first part lost when a long name fills the cell.
        const Item i = itemOf(rt, t);
        std::string s = trimBlanks(text(t, col::CODMAT)) + " " + i.name;
        const std::string p = packaging(t, i);
        if (!p.empty()) s += " " + p;
        return Value::chr(padRight(s.substr(0, static_cast<std::size_t>(width)),
                                   static_cast<std::size_t>(width)));
      },
      "", static_cast<std::size_t>(width));
}

Column nameColumn(Runtime& rt, table::Table& t) {
  return col(
      {"Denumire articol"},
      [&rt, &t] { return Value::chr(padRight(itemOf(rt, t).name.substr(0, 30), 30)); }, "", 30);
}

// A lot without a packaging unit gives twenty blanks here, so the columns after it stay in line.
Column packagingColumn(Runtime& rt, table::Table& t) {
  return col(
      {"Ambalare"},
      [&rt, &t] { return Value::chr(padRight(packaging(t, itemOf(rt, t)).substr(0, 20), 20)); }, "",
      20);
}

// TVA % = ROUND(H_DIV((PVIN - PLIV) x 100, PLIV), 0) (guarantee 1).
double vatPercent(table::Table& t) {
  // The rate is worked back from the two prices of the lot. With PLIV 1800 and PVIN 2142 the
  // difference is 342, and 34200 / 1800 gives 19.
  return roundDecimal(h_Div((num(t, col::PVIN) - num(t, col::PLIV)) * 100, num(t, col::PLIV)), 0);
}

// ---- Loturi de intrare / de stoc --------------------------------------------

enum LotCol {
  // These positions index both the columns filled in lotsJob and the totals built by totals(), so
  // the two stay matched when a column is moved.
  kLotGest,
  kLotNr,
  kLotItem,
  kLotPach,
  kLotPinr,
  kLotPvin,
  kLotIn,
  kLotOut,
  kLotStock,
  kLotValIn,
  kLotValOut,
  kLotValStock,
  kLotProfit,
  kLotExpiry,
  kLotRemarks,
  // Stays last: its value is the number of columns and sizes both vectors. A column added before
  // it must also be filled in lotsJob.
  kLotCols
};

// One slot per column, and an unset slot means no total there. Values and profit are always
// summed; quantities only on request, which the callers make just for groups holding a single
// item, because adding pieces to kilograms would mean nothing.
std::vector<std::optional<TotalCell::Kind>> totals(bool quantities) {
  std::vector<std::optional<TotalCell::Kind>> t(kLotCols);
  for (int c : {kLotValIn, kLotValOut, kLotValStock, kLotProfit})
    t[static_cast<std::size_t>(c)] = TotalCell::Number;
  if (quantities)
    for (int c : {kLotIn, kLotOut, kLotStock}) t[static_cast<std::size_t>(c)] = TotalCell::Number;
  return t;
}

// A group of the lots with the same key: its title (repeated on a new page
// with " (continuare)") and its footer.
Group lotGroup(std::function<Value()> key, std::function<std::string(const Value&)> title,
               std::string footer, bool quantities) {
  std::vector<output::GroupTitleFn> titles;
  // An empty title function leaves the list of titles empty, so such a group prints its footer
  // only.
  if (title)
    titles.push_back([title](bool first, const Value& k) -> std::optional<std::string> {
      return title(k) + (first ? "" : " (continuare)");
    });
  return output::newGroup(
      std::move(titles),
      {[footer = std::move(footer)](const Value&) -> std::optional<std::string> { return footer; }},
      std::move(key), false, totals(quantities));
}

// The stock flag changes only the code and the name. Columns and groups are the same for both
// lists, and which lots appear depends on what the browse shows.
output::JobSpec lotsJob(Runtime& rt, table::Table& t, bool stock, int order) {
  output::JobSpec spec;
  spec.code = stock ? "LOTS" : "LOTI";
  spec.name = stock ? "Loturi de stoc" : "Loturi de intrare";
  spec.header = {spec.name};
  spec.leftOdd = spec.leftEven = 1;
  // Quantities in, out and in stock are all valued at the same price, PINR. With PINR 1500, 4 in
  // and 1.5 out, the three values are 6000.00, 2250.00 and 3750.00.
  auto pinr = [&t](double q) { return Value::num(valueOf(num(t, col::PINR), q), 14, 2); };
  // Filled by enum position, so the order of the assignments below does not matter, but each
  // position needs one.
  std::vector<Column> c(kLotCols);
  c[kLotGest] = col({"Gest"}, textOf(t, col::GEST));
  c[kLotNr] = col({"Nr.rec"}, textOf(t, col::NRTRAN));
  c[kLotItem] = itemDescription(rt, t, 40);
  c[kLotPach] = col({"PU-", "cumparare"}, numberOf(t, col::PACH), kListPrice);
  c[kLotPinr] = col({"PU-", "inregist."}, numberOf(t, col::PINR), kListPrice);
  c[kLotPvin] = col({"PU-", "vinzare"}, numberOf(t, col::PVIN), kListPrice);
  c[kLotIn] = col({"Cant.-", "intrari"}, numberOf(t, col::STOCI), kListQuantity);
  c[kLotOut] = col({"Cant.-", "iesiri"}, numberOf(t, col::IESIRI), kListQuantity);
  c[kLotStock] = col(
      {"Cant.-", "stoc"}, [&t] { return Value::num(stockOf(t), 14, 3); }, kListQuantity);
  c[kLotValIn] = col(
      {"Val. -", "intrari"}, [&t, pinr] { return pinr(num(t, col::STOCI)); }, kValue);
  c[kLotValOut] = col(
      {"inr. -", "iesiri"}, [&t, pinr] { return pinr(num(t, col::IESIRI)); }, kValue);
  c[kLotValStock] = col(
      {"     -", "stoc"}, [&t, pinr] { return pinr(stockOf(t)); }, kValue);
  c[kLotProfit] = col({"Cistig", "realizat"}, numberOf(t, col::CIST), kListPrice);
  c[kLotExpiry] = col({"Data de", "expirare"}, dateOf(t, col::DATAEXP), "", 10);
  c[kLotRemarks] = col({"Observatii"}, textOf(t, col::OBS), "", 20);
  spec.columns = std::move(c);
  auto field = [&t](const char* f) { return [&t, f] { return Value::chr(text(t, f)); }; };
  // The two fields are joined at their full width, blanks included, so two different pairs cannot
  // run together into the same key.
  auto two = [&t](const char* a, const char* b) {
    return [&t, a, b] { return Value::chr(text(t, a) + text(t, b)); };
  };
  // Groups are added from the outermost inwards. This one has no key, so it never breaks and its
  // footer is the total of the whole list.
  spec.groups.push_back(lotGroup({}, {}, "TOTAL:", false));
  // A group ends when its key changes from one lot to the next, so the groups have to follow the
  // index order the lots are read in; a key that the order does not keep together would give
  // several partial totals. An order other than 1 to 4 gets the grand total alone.
  if (order == 1 || order == 4) {
    spec.groups.push_back(lotGroup(
        field(col::NRTRAN), [](const Value& k) { return "RECEPTIE - " + k.str(); },
        "TOTAL RECEPTIE: ", false));
  } else if (order == 2) {
    spec.groups.push_back(lotGroup(
        field(col::GEST), [](const Value& k) { return "GESTIUNEA: " + k.str(); },
        "TOTAL GESTIUNE:", false));
    // The warehouse is part of the key because one warehouse may end with the same item the next
    // one begins with; on the item alone the two would be added together.
    spec.groups.push_back(lotGroup(two(col::GEST, col::CODMAT), {}, "TOTAL ARTICOL:", true));
  } else if (order == 3) {
    spec.groups.push_back(lotGroup(field(col::CODMAT), {}, "TOTAL ARTICOL:", true));
    // The key here is item and warehouse joined, so the title leaves it aside and reads the
    // warehouse from the current lot.
    spec.groups.push_back(lotGroup(
        two(col::CODMAT, col::GEST),
        [&t](const Value&) { return "Gestiunea: " + text(t, col::GEST); },
        "Total gestiune:", true));
  }
  spec.skip = [&t](output::PrintJob&) { (void)t.skip(1); };
  evenCaptions(spec.columns);
  return spec;
}

// ---- Catalog de preturi, Stocuri ---------------------------------------------

// Gest, item code, name, packaging: the first columns of the short lists.
std::vector<Column> lotHead(Runtime& rt, table::Table& t) {
  return {col({"Gest"}, textOf(t, col::GEST)), col({"  Cod articol  "}, textOf(t, col::CODMAT)),
          nameColumn(rt, t), packagingColumn(rt, t)};
}

// Ends a short list with " TOTAL:" and the count, a dashed line every 5 rows.
void countedWithDashes(output::JobSpec& spec, table::Table& t) {
  // Runs once all columns are in the spec, since the captions and the dashed lines are made from
  // the full set. The row counter is shared with the dashes group, which is how it knows when five
  // rows have passed. The first 5 is the width of the printed count (" TOTAL:    5"), the second
  // the distance between dashed lines.
  evenCaptions(spec.columns);
  auto rows = entity::countRowsPrinted(spec, t, " TOTAL:", 5);
  spec.groups.push_back(entity::dashesEvery(spec.columns, rows, 5));
}

// A short list's job: its code, name and first columns.
output::JobSpec shortList(Runtime& rt, table::Table& t, const char* code, const char* name) {
  // Gives only the common start. The caller adds its own columns after these and then finishes the
  // spec, with countedWithDashes or, in valuesJob, with its own totals.
  output::JobSpec spec;
  spec.code = code;
  spec.name = name;
  spec.header = {spec.name};
  spec.columns = lotHead(rt, t);
  return spec;
}

// PU livrare, TVA %, PU vinzare.
void salePrices(std::vector<Column>& columns, table::Table& t) {
  columns.push_back(col({"PU livrare", "(lei)"}, numberOf(t, col::PLIV), kListPrice));
  columns.push_back(col(
      {"TVA", "%"}, [&t] { return Value::num(vatPercent(t), 4, 0); }, kListPercent));
  columns.push_back(col({"PU vinzare", "(lei)"}, numberOf(t, col::PVIN), kListPrice));
}

output::JobSpec catalogueJob(Runtime& rt, table::Table& t) {
  output::JobSpec spec = shortList(rt, t, "CATALG", "Catalog de preturi");
  salePrices(spec.columns, t);
  countedWithDashes(spec, t);
  return spec;
}

output::JobSpec stockJob(Runtime& rt, table::Table& t) {
  output::JobSpec spec = shortList(rt, t, "STOC", "Stocuri");
  spec.columns.push_back(col(
      {"Stoc"}, [&t] { return Value::num(stockOf(t), 14, 3); }, kListQuantity));
  spec.columns.push_back(col({"Data", "expirare"}, dateOf(t, col::DATAEXP), "", 10));
  spec.columns.push_back(col({"PU ridicata", "(lei)"}, numberOf(t, col::PINI), kListPrice));
  spec.columns.push_back(col(
      {"AdC", "%"},
      [&t] {
        // The markup of the delivery price over PINI: from 1500 to 1800 it is 30000 / 1500 = 20. A
        // zero PINI gives 0 through h_Div.
        return Value::num(
            roundDecimal(h_Div((num(t, col::PLIV) - num(t, col::PINI)) * 100, num(t, col::PINI)),
                         0),
            5, 0);
      },
      kListPercent));
  salePrices(spec.columns, t);
  countedWithDashes(spec, t);
  return spec;
}

// ---- Valori stocuri ----------------------------------------------------------

struct PriceKind {
  const char* field;
  const char* caption;  // "contabil"
  // Each label is 28 characters long, blanks included, so the amounts printed after them line up;
  // a new label must keep that length.
  const char* total;    // " TOTAL valoare contabila:   "
};

output::JobSpec valuesJob(Runtime& rt, table::Table& t, bool full) {
  // Price columns, value columns and total lines are all made from this one list, so a kind added
  // here appears in all three places. The field names are literals, which lets the column readers
  // keep the pointers after this vector is gone.
  const std::vector<PriceKind> kinds =
      full ? std::vector<PriceKind>{{"PACH", "cumparare", " TOTAL valoare cumparare:   "},
                                    {"PINR", "inregistr.", "       valoare inregistrare:"},
                                    {"PLIV", "livrare", "       valoare livrare:     "},
                                    {"PVIN", "vinzare", "       valoare vinzare:     "}}
           : std::vector<PriceKind>{{"PCONT", "contabil", " TOTAL valoare contabila:   "},
                                    {"PLIV", "livrare", "       valoare livrare:     "}};
  output::JobSpec spec = shortList(rt, t, full ? "VSTOC2" : "VSTOC1", "Valori stocuri");
  spec.columns.push_back(col(
      {"Stoc"}, [&t] { return Value::num(stockOf(t), 14, 3); }, kListQuantity));
  // All unit prices come first, then all values in the same order, so the k-th price and the k-th
  // value belong together.
  for (const PriceKind& k : kinds)
    spec.columns.push_back(col({"PU", k.caption}, numberOf(t, k.field), kListPrice));
  for (const PriceKind& k : kinds)
    spec.columns.push_back(col(
        {"Val.", k.caption},
        [&t, f = k.field] { return Value::num(valueOf(num(t, f), stockOf(t)), 14, 2); }, kValue));
  spec.columns.push_back(col({"Data", "expirare"}, dateOf(t, col::DATAEXP), "", 10));
  // The totals: the sums of the values printed (guarantee 2).
  auto sums = std::make_shared<std::vector<double>>(kinds.size(), 0.0);
  // The sums are shared by the closures that reset, add and print them, all of which outlive this
  // function. Clearing them at the start keeps a second run of the same job from adding to the
  // first.
  spec.before = [sums](output::PrintJob&) { std::fill(sums->begin(), sums->end(), 0.0); };
  spec.skip = [&t, sums, kinds](output::PrintJob&) {
    // The lot just printed is added before the table moves; after the skip, the fields would be
    // those of the next lot. For a lot with 4 in, 1.5 out and PLIV 1800, the stock 2.5 adds
    // 4500.00. Rounding at each step keeps the running sum at two decimals.
    for (std::size_t i = 0; i < kinds.size(); ++i)
      (*sums)[i] = roundDecimal((*sums)[i] + valueOf(num(t, kinds[i].field), stockOf(t)), 2);
    (void)t.skip(1);
  };
  std::vector<output::FooterFn> footers;
  // One footer line per kind. Each holds its index and its own copy of the label, and reads the
  // sum only when it is printed, after the last lot has been added.
  for (std::size_t i = 0; i < kinds.size(); ++i)
    footers.push_back([sums, i, label = std::string(kinds[i].total)](const Value&) {
      return std::optional<std::string>(label + numberText((*sums)[i], "9999999999999.99"));
    });
  // Without a key the group spans the whole list, and it has no column totals: the footers above
  // take their place.
  spec.groups.push_back(output::newGroup({}, std::move(footers), {}, false, {}));
  evenCaptions(spec.columns);
  return spec;
}

}  // namespace

// Only lotsJob groups by the order; the other lists ignore it. A number outside 2 to 6 falls
// through to the entry lots, the same as 1.
output::JobSpec lotListJob(Runtime& rt, table::Table& t, int n, int order) {
  switch (n) {
    case 2:
      return catalogueJob(rt, t);
    case 3:
      return stockJob(rt, t);
    case 4:
    case 5:
      return valuesJob(rt, t, n == 5);
    default:
      return lotsJob(rt, t, n == 6, order);
  }
}

// ---- Intrari pe articole -------------------------------------------------------

std::vector<std::uint32_t> monthEntries(Runtime& rt, table::Table& t) {
  const Value month = rt.getVar("DATAVELTO");
  const Date m = month.isDate() ? month.date() : Date{};
  struct Row {
    std::string key;
    std::uint32_t record;
  };
  std::vector<Row> rows;
  table::Table* tran = area(rt, "tran");
  // Without the receipts or a working month there is nothing to choose by, and the result is empty
  // before either table has been moved.
  if (!tran || m.empty()) return {};
  // The seeks below need tran in order 1 and move it, so its order and record are kept and put
  // back at the end. 0 stands for a table past its end, with no record to return to. The lots are
  // not put back here: LOTM_PRINT does that for its browse.
  const int order = tran->order();
  const std::uint32_t at = tran->eof() ? 0 : tran->recNo();
  (void)tran->setOrder(1);
  for ((void)t.goTop(); !t.eof(); (void)t.skip(1)) {
    if (t.deleted()) continue;
    // Lots whose receipt is missing, or whose state is anything but a single V once trimmed, are
    // passed over.
    if (!tran->seek(Value::chr(text(t, col::NRTRAN)), table::SeekMode::Exact).ok() ||
        !tran->found() || trimBlanks(text(*tran, col::STARE)) != "V")
      continue;
    const Date d = date(*tran, col::DATAINT);
    // Year and month must both match: with a working date of 20 March 2024, any day of that March
    // passes, while March 2023 does not.
    if (d.empty() || d.year() != m.year() || d.month() != m.month()) continue;
    // The key sorts as text, so the price is written at a fixed 14 characters; at its natural
    // length 10.00 would come before 9.00. Group and code stand in front at full field width for
    // the same reason.
    rows.push_back(
        {text(t, col::GRUPA) + text(t, col::CODMAT) + str0(num(t, col::PCONT), 14, 2), t.recNo()});
  }
  (void)tran->setOrder(order);
  if (at) (void)tran->goTo(at);
  // Stable, so lots with the same group, item and price keep the order in which the table gave
  // them.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const Row& a, const Row& b) { return a.key < b.key; });
  std::vector<std::uint32_t> out;
  for (const Row& r : rows) out.push_back(r.record);
  return out;
}

output::JobSpec intartJob(Runtime& rt, table::Table& t, std::vector<std::uint32_t> rows) {
  output::JobSpec spec;
  const Value month = rt.getVar("DATAVELTO");
  spec.code = "INTART";
  spec.name = "Intrari pe articole-luna: " + x_LunaAn(month.isDate() ? month.date() : Date{});
  spec.header = {spec.name};
  auto quantity = [&t] { return num(t, col::STOCI); };
  // These readers hold the quantity reader by copy and the table by reference, so they stay valid
  // inside the columns after this function returns, as long as the table does.
  auto registered = [&t, quantity] { return valueOf(num(t, col::PINR), quantity()); };
  auto booked = [&t, quantity] { return valueOf(num(t, col::PCONT), quantity()); };
  spec.columns = {
      col({"  Cod articol  "}, textOf(t, col::CODMAT)),
      nameColumn(rt, t),
      col(
          {col::UM}, [&rt, &t] { return Value::chr(padRight(itemOf(rt, t).unit, 3)); }, "", 3),
      col(
          {"Cantitate"}, [quantity] { return Value::num(quantity(), 14, 3); }, kListQuantity),
      col({"Pret", "inregistrare"}, numberOf(t, col::PINR), kListPrice),
      col(
          {"Valoare", "inregistrare"}, [registered] { return Value::num(registered(), 14, 2); },
          kValue),
      col({"Pret", "contabil"}, numberOf(t, col::PCONT), kListPrice),
      col(
          {"Valoare", "contabila"}, [booked] { return Value::num(booked(), 14, 2); }, kValue),
      col(
          {"Diferenta", "valoare"},
          [registered, booked] {
            // Taken from the two values already rounded, so the line agrees with what is printed
            // beside it: 100 at 3.20 and at 3.50 gives 320.00, 350.00 and 30.00.
            return Value::num(roundDecimal(booked() - registered(), 2), 14, 2);
          },
          kValue)};
  std::vector<std::optional<TotalCell::Kind>> sums(spec.columns.size());
  // Positions in the column list above, counted from 0: registered value, book value and
  // difference. Adding or moving a column means changing these numbers too.
  for (std::size_t c : {5u, 7u, 8u}) sums[c] = TotalCell::Number;
  auto at = std::make_shared<std::size_t>(0);
  // The sorted rows follow no index of the table, so the job walks this list of record numbers. It
  // is shared because the closures below need it after the function ends.
  auto records = std::make_shared<std::vector<std::uint32_t>>(std::move(rows));
  spec.before = [&t, at, records](output::PrintJob&) {
    *at = 0;
    if (!records->empty()) (void)t.goTo(records->front());
  };
  spec.skip = [&t, at, records](output::PrintJob&) {
    // After the last row the position goes one past the list while the table stays on the last
    // lot; the position alone ends the printing.
    if (++*at < records->size()) (void)t.goTo((*records)[*at]);
  };
  // With no rows this is false from the start, so no line is printed for a lot that was not
  // selected.
  spec.whileFn = [at, records](output::PrintJob&) { return *at < records->size(); };
  spec.groups.push_back(output::newGroup(
      {},
      {[](const Value&) { return std::optional<std::string>("TOTAL:"); },
       {},
       {},
       [](const Value&) {
         return std::optional<std::string>("      Intocmit,                      Verificat,");
       }},
      {}, false, sums));
  // The inner group, closed at each change of GRUPA. Its footer takes the code from the key it is
  // given, because the table may already stand on the first lot of the next group. A group missing
  // from grm leaves the name empty and keeps the line.
  spec.groups.push_back(output::newGroup(
      {}, {[&rt](const Value& g) {
        entity::Found f = entity::lookupAlias(rt, "grm", col::COD, 1, col::DENUM, g.str());
        return std::optional<std::string>(" Total grupa:" + g.str() + " - " +
                                          trimBlanks(f.name.isText() ? f.name.str() : ""));
      }},
      [&t] { return Value::chr(text(t, col::GRUPA)); }, false, sums));
  evenCaptions(spec.columns);
  return spec;
}

void registerLotLists(Registry& reg) {
  reg.addCallable("LOTM_PRINT", [](Runtime& rt, Args& a) {
    // An argument that is not a number counts as list 1.
    const int n = a[0].isNum() ? static_cast<int>(a[0].num()) : 1;
    if (n == 7)
      return Value::logical(
          entity::printOverBrowse(rt, "lotm", "LOTM_PRINT", [&rt](table::Table& t) {
            // Gathering the rows runs the table to its end, so its record is noted first and
            // restored before the job is built.
            const std::uint32_t start = t.eof() ? 0 : t.recNo();
            std::vector<std::uint32_t> rows = monthEntries(rt, t);
            if (start) (void)t.goTo(start);
            return intartJob(rt, t, std::move(rows));
          }));
    // The order is read when the list is built, so the groups follow the index the browse is using
    // at that moment.
    return Value::logical(entity::printOverBrowse(
        rt, "lotm", "LOTM_PRINT",
        [&rt, n](table::Table& t) { return lotListJob(rt, t, n, t.order()); }));
  });
}

}  // namespace qv::stock
