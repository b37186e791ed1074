// The exit lots' lists. See sales_lists_exits.h.
//
// Layer: invoicing.
#include "invoicing/sales_lists_exits.h"

#include <algorithm>
#include <cstdio>

#include "core/access.h"
#include "core/by_name.h"
#include "core/columns/columns.h"
#include "core/dates.h"
#include "entity/record/run_tables.h"
#include "invoicing/invoice_loaders.h"
#include "invoicing/invoice_print.h"
#include "invoicing/invoice_rules.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"

namespace qv::invoicing {
namespace {

using entity::listColumn;
using output::Column;
using rundata::date;
using rundata::num;
using rundata::text;

// Seven digits before the point for quantities, with three decimals; eight for prices and ten for
// values, with two.
constexpr char kQuantity[] = "9999999.999";
constexpr char kPrice[] = "99999999.99";
constexpr char kValue[] = "9999999999.99";

// Looks `key` up in table `alias` on `order`; the table's order and record
// come back.
bool lookUp(Runtime& rt, const char* alias, int order, const std::string& key,
            const std::function<void(table::Table&)>& read) {
  table::Table* t = rundata::area(rt, alias);
  // A closed table counts as not found, and `read` is not called.
  if (!t) return false;
  const int was = t->order();
  const std::uint32_t at = t->eof() ? 0 : t->recNo();
  (void)t->setOrder(order);
  const bool found = t->seek(Value::chr(key), table::SeekMode::Exact).ok() && t->found();
  // `read` runs while the table stands on the match, so it must copy out what it needs. Without a
  // match it does not run and the caller's variables keep their earlier values.
  if (found) read(*t);
  (void)t->setOrder(was);
  // Skipped when the table was at end of file, where no record was saved.
  if (at) (void)t->goTo(at);
  return found;
}

// Year first and zero-filled, as in "2024.03". The month printCentres asks for and the one
// exitRows compares both come from here, so equal months are equal texts.
std::string monthOf(Date d) {
  char b[16];
  std::snprintf(b, sizeof b, "%04d.%02d", d.year(), d.month());
  return b;
}

}  // namespace

// Reads from the record where facr stands to its end, in the current order, and leaves it there:
// positioning before and restoring after are the callers' task. The values are copied into
// ExitRow, so the print jobs take their lines from memory and do not move facr. An empty `month`
// takes every row; otherwise the document must have the state V and a date in that month.
std::vector<ExitRow> exitRows(Runtime& rt, table::Table& facr, const std::string& month) {
  std::vector<ExitRow> out;
  for (; !facr.eof(); (void)facr.skip(1)) {
    ExitRow r;
    r.type = text(facr, col::TIP);
    r.number = text(facr, col::NRFAC);
    r.item = text(facr, col::CODMAT);
    r.warehouse = text(facr, col::GEST);
    r.receipt = text(facr, col::NRTRAN);
    r.group = text(facr, col::GRUPA);
    r.centre = text(facr, col::CENT);
    r.quantity = num(facr, col::CANT);
    r.bookPrice = num(facr, col::PUCONT);
    r.deliveryPrice = num(facr, col::PULIV);
    // The product is rounded once, here. The lists print this value and their totals add it up, so
    // a total does not drift from its lines by the rounding.
    r.bookValue = roundAmount(r.quantity * r.bookPrice);
    r.deliveryValue = roundAmount(r.quantity * r.deliveryPrice);
    std::string state, partner;
    (void)lookUp(rt, "fac", 1, r.type + r.number, [&](table::Table& f) {
      r.date = date(f, col::DATAFAC);
      state = text(f, col::STARE);
      partner = text(f, col::TIPBENEF) + text(f, col::CODBENEF);
    });
    // Without a document the state stays empty, so the row drops out when a month is asked for;
    // with no month it stays in the list. The skip to the next record sits in the loop's header,
    // so `continue` still advances.
    if (!month.empty() && (!hasLetter(state, 'V') || r.date.empty() || monthOf(r.date) != month))
      continue;
    r.client = entity::partnerOf(rt, partner).name;
    (void)lookUp(rt, "nomm", 1, r.item, [&](table::Table& n) {
      r.name = trimBlanks(text(n, col::DENUM));
      r.unit = text(n, col::UM);
    });
    (void)lookUp(rt, "lotm", 1, r.receipt + r.item + r.warehouse, [&](table::Table& l) {
      // Without a lot the packaging stays empty and centreListJob prints the unit alone.
      r.factor = num(l, col::FCTCV);
      r.packaging = packagingQuantity(r.quantity, r.factor, trimBlanks(text(l, col::UMAMB)));
    });
    out.push_back(std::move(r));
  }
  return out;
}

// The list's groups need rows of equal key to stand together, or a group would be headed and
// totalled more than once. Order 3 is therefore sorted by warehouse and item, order 5 by group;
// the other orders keep the sequence read from the table. The sort is stable, so rows with equal
// keys stay in that sequence too.
std::vector<ExitRow> exitRowsInOrder(Runtime& rt, table::Table& facr, int order) {
  const int was = facr.order();
  // Reading starts at this record and not at the top, unlike in printCentres. It is saved because
  // exitRows runs facr to its end.
  const std::uint32_t at = facr.eof() ? 0 : facr.recNo();
  std::vector<ExitRow> rows = exitRows(rt, facr);
  (void)facr.setOrder(was);
  if (at) (void)facr.goTo(at);
  if (order == 3 || order == 5)
    std::stable_sort(rows.begin(), rows.end(), [order](const ExitRow& a, const ExitRow& b) {
      // The same keys as the groups of exitListJob; a change in one must be made in the other.
      return order == 3 ? a.warehouse + a.item < b.warehouse + b.item : a.group < b.group;
    });
  return rows;
}

// ---- FACR_PRINT -------------------------------------------------------------------------

namespace {

// A group over the rows by `key`, headed and footed as given; the footer's
// amounts are the sums marked in `sums`.
output::Group rowGroup(std::function<Value()> key, std::function<std::string(const Value&)> heading,
                       std::string footer,
                       std::vector<std::optional<output::TotalCell::Kind>> sums) {
  // The heading is built from the group's key, while the footer ignores the key and is a fixed
  // text. `sums` is matched to the columns by position, so it needs one entry per column.
  return output::newGroup(
      {[heading](bool, const Value& k) -> std::optional<std::string> { return heading(k); }},
      {[footer](const Value&) { return std::optional<std::string>(footer); }}, std::move(key),
      false, std::move(sums));
}

}  // namespace

output::JobSpec exitListJob(Runtime& rt, int order, std::shared_ptr<std::vector<ExitRow>> rows,
                            const std::string& filter) {
  // The list runs over `rows`, not over a table. `order` chooses columns and groups: 3 gives
  // warehouses with items inside, 5 gives groups, any other gives items. The rows must already be
  // in the matching sequence, as exitRowsInOrder leaves them.
  output::JobSpec spec;
  spec.code = "FACRL";
  spec.name = "Loturi de iesire";
  spec.header = {spec.name};
  spec.leftOdd = spec.leftEven = 7;
  // The index is shared by the column lambdas, the group keys, skip and whileFn: one step in skip
  // moves them all. It is held by shared_ptr because the job runs after this function has
  // returned.
  auto at = std::make_shared<std::size_t>(0);
  // Does not check the index; it is valid only while whileFn holds.
  auto cur = [rows, at]() -> const ExitRow& { return (*rows)[*at]; };
  auto chr = [cur](std::string ExitRow::*f, std::size_t w) {
    return [cur, f, w] { return Value::chr(fitRight(cur().*f, w)); };
  };
  auto amount = [cur](double ExitRow::*f, int dec) {
    return [cur, f, dec] { return Value::num(cur().*f, 15, dec); };
  };
  std::vector<Column> cols;
  const bool byGroup = order == 5;
  // At order 3 the warehouse stands in the group's heading instead of a column.
  if (order != 3) cols.push_back(listColumn({"Gest"}, {chr(&ExitRow::warehouse, 4)}));
  cols.push_back(listColumn({"Nr.rec"}, {chr(&ExitRow::receipt, 6)}));
  if (byGroup) cols.push_back(listColumn({"Articol"}, {chr(&ExitRow::item, 15)}, "", 15));
  cols.push_back(listColumn({"Nr.doc"}, {chr(&ExitRow::number, 6)}));
  cols.push_back(listColumn({"Data doc"}, {[cur] { return entity::listDate(cur().date); }}, "", 8));
  cols.push_back(listColumn({"Client"}, {chr(&ExitRow::client, 25)}, "", 25));
  cols.push_back(listColumn({"Cantitate"}, {amount(&ExitRow::quantity, 3)}, kQuantity));
  cols.push_back(listColumn({col::UM}, {chr(&ExitRow::unit, 3)}));
  // Must be taken right here, when quantity and unit are the last two columns. The position varies
  // with the order: 4 at order 3, 6 at order 5, 5 otherwise.
  const std::size_t firstAmount = cols.size() - 2;
  // The list by group leaves out the book price and value and shows only the delivery ones.
  if (!byGroup) {
    cols.push_back(listColumn({"Pret cont."}, {amount(&ExitRow::bookPrice, 2)}, kPrice));
    cols.push_back(listColumn({"Valoare cont."}, {amount(&ExitRow::bookValue, 2)}, kValue));
  }
  cols.push_back(listColumn({"Pret livr."}, {amount(&ExitRow::deliveryPrice, 2)}, kPrice));
  cols.push_back(listColumn({"Valoare livr."}, {amount(&ExitRow::deliveryValue, 2)}, kValue));
  // Sized after the last column is pushed, so that each column has its entry; the entries left
  // empty get no total.
  std::vector<std::optional<output::TotalCell::Kind>> sums(cols.size());
  sums[firstAmount] = output::TotalCell::Number;  // the quantity
  // Starts past quantity and unit and finds the value columns by their heading, so prices are not
  // added up. At order 1 the positions 7 to 10 are price, value, price, value, and 8 and 10 are
  // summed. A heading renamed without "Valoare" would lose its total.
  for (std::size_t i = firstAmount + 2; i < cols.size(); ++i)
    if (cols[i].caption.front().find("Valoare") != std::string::npos)
      sums[i] = output::TotalCell::Number;
  auto width = std::make_shared<int>(static_cast<int>(entity::columnEnd(cols, cols.size() - 1)));
  spec.titles = entity::listTitles(rt, {"", spec.name}, filter, width);
  // The group without a key comes first, as the outermost, and carries the total of the whole
  // list.
  spec.groups.push_back(
      output::newGroup({}, entity::closingFooters(rt, " TOTAL:", 0, width), {}, false, sums));
  // The key holds only the item's code, so the name is searched in the rows. The loop runs to the
  // end and the last match stays; rows of one item share the name, as it was read from nomm by
  // that code.
  auto itemHeading = [rows](const Value& k) {
    const std::string item = k.str();
    std::string name;
    for (const ExitRow& r : *rows)
      if (r.item == item) name = r.name;
    return "ARTICOL: " + rtrimBlanks(item) + " --> " + name;
  };
  std::vector<std::optional<output::TotalCell::Kind>> itemSums = sums;
  if (byGroup) {
    spec.groups.push_back(rowGroup([cur] { return Value::chr(cur().group); },
                                   [](const Value& k) { return "GRUPA: " + rtrimBlanks(k.str()); },
                                   "TOTAL GRUPA:", sums));
  } else if (order == 3) {
    spec.groups.push_back(
        rowGroup([cur] { return Value::chr(cur().warehouse); },
                 [](const Value& k) { return " GESTIUNEA: " + rtrimBlanks(k.str()); },
                 " TOTAL GESTIUNE:", sums));
    // The warehouse is part of the key so that an item closing one warehouse and opening the next
    // still starts a new group. The heading cuts it off again by length: "0001ABC" gives "ABC".
    // This holds only while the warehouse code takes exactly four characters.
    spec.groups.push_back(rowGroup(
        [cur] { return Value::chr(cur().warehouse + cur().item); },
        [itemHeading](const Value& k) { return itemHeading(Value::chr(k.str().substr(4))); },
        "TOTAL ARTICOL:", itemSums));
  } else {
    spec.groups.push_back(rowGroup([cur] { return Value::chr(cur().item); }, itemHeading,
                                   "TOTAL ARTICOL:", itemSums));
  }
  spec.skip = [at](output::PrintJob&) { ++*at; };
  // The end of the rows ends the list; with no rows this is false from the start.
  spec.whileFn = [rows, at](output::PrintJob&) { return *at < rows->size(); };
  // Moved only now, because the sums and the width above were worked out from `cols`.
  spec.columns = std::move(cols);
  return spec;
}

// ---- FACR_IES ------------------------------------------------------------------------------

output::JobSpec centreListJob(Runtime& rt, int layout, const std::string& month,
                              std::shared_ptr<std::vector<ExitRow>> rows,
                              const std::string& filter) {
  // `month` is only the wording for the title; the rows were already limited to the month by
  // exitRows. They must come sorted by the groups of `layout`, as printCentres sorts them.
  output::JobSpec spec;
  spec.code = "IESCEN";
  spec.name = "Iesiri pe centre";
  spec.header = {spec.name};
  spec.leftOdd = spec.leftEven = 7;
  auto at = std::make_shared<std::size_t>(0);
  auto cur = [rows, at]() -> const ExitRow& { return (*rows)[*at]; };
  auto chr = [cur](std::string ExitRow::*f, std::size_t w) {
    return [cur, f, w] { return Value::chr(fitRight(cur().*f, w)); };
  };
  std::vector<Column> cols;
  cols.push_back(listColumn({"Articol"}, {chr(&ExitRow::item, 15)}, "", 15));
  cols.push_back(listColumn({"Denumire"}, {chr(&ExitRow::name, 25)}, "", 25));
  cols.push_back(listColumn({"Client"}, {chr(&ExitRow::client, 20)}, "", 20));
  cols.push_back(listColumn({"Gest"}, {chr(&ExitRow::warehouse, 4)}));
  cols.push_back(listColumn({"Nr.rec"}, {chr(&ExitRow::receipt, 6)}));
  cols.push_back(
      listColumn({col::UM}, {[cur] {
                   // The packaging follows the unit only with a factor other than 0 and a
                   // packaging text: unit "KG" and packaging "4 SAC" print "KG 4 SAC", with factor
                   // 0 just "KG".
                   const ExitRow& r = cur();
                   const std::string u = rtrimBlanks(r.unit);
                   return Value::chr(fitRight(
                       r.factor != 0 && !r.packaging.empty() ? u + " " + r.packaging : u, 20));
                 }},
                 "", 20));
  cols.push_back(
      listColumn({"Cantitate"}, {[cur] { return Value::num(cur().quantity, 15, 3); }}, kQuantity));
  cols.push_back(
      listColumn({"Pret cont."}, {[cur] { return Value::num(cur().bookPrice, 15, 2); }}, kPrice));
  cols.push_back(listColumn({"Valoare cont."},
                            {[cur] { return Value::num(cur().bookValue, 15, 2); }}, kValue));
  std::vector<std::optional<output::TotalCell::Kind>> sums(cols.size());
  // Positions counted from 0: 6 is the quantity, 8 the book value, and the price at 7 is not
  // summed. A column inserted before them shifts these numbers.
  sums[6] = sums[8] = output::TotalCell::Number;
  auto width = std::make_shared<int>(static_cast<int>(entity::columnEnd(cols, cols.size() - 1)));
  spec.titles =
      entity::listTitles(rt, {"", "Iesiri pe centre de cheltuieli-luna: " + month}, filter, width);
  spec.groups.push_back(
      output::newGroup({}, entity::closingFooters(rt, " TOTAL:", 0, width), {}, false, sums));
  // The centre's heading is built while the job prints, after this function has returned, so it
  // keeps a pointer to the runtime, which must outlive the job.
  Runtime* r = &rt;
  auto centre = rowGroup(
      [cur] { return Value::chr(cur().centre); },
      [r](const Value& k) {
        // The dictionary key is the twelve-character prefix followed by the centre's code. The
        // second element is passed by reference and is where the name is read from after the call.
        std::vector<Value> a{Value::chr(padRight("Centru chelt", 12) + k.str()), Value()};
        std::optional<Value> found = rundata::callWithRefs(*r, "VF_DICT", a);
        // The name counts only if the call gave a logical true and a text. In any other case, also
        // when the call gave no result, the heading shows the code alone.
        const std::string name = found && found->isLogical() && found->logical() && a[1].isText()
                                     ? trimBlanks(a[1].str())
                                     : "";
        return " Centru: " + rtrimBlanks(k.str()) + (name.empty() ? "" : " " + name);
      },
      " Total centru:", sums);
  auto group = rowGroup([cur] { return Value::chr(cur().group); },
                        [](const Value& k) { return " Grupa: " + rtrimBlanks(k.str()); },
                        " Total grupa:", sums);
  // The group pushed first encloses the second: layout 1 puts centres inside groups, any other
  // value groups inside centres. The sort in printCentres joins its keys in the same sequence, and
  // the two must change together.
  if (layout == 1) {
    spec.groups.push_back(std::move(group));
    spec.groups.push_back(std::move(centre));
  } else {
    spec.groups.push_back(std::move(centre));
    spec.groups.push_back(std::move(group));
  }
  spec.skip = [at](output::PrintJob&) { ++*at; };
  spec.whileFn = [rows, at](output::PrintJob&) { return *at < rows->size(); };
  spec.columns = std::move(cols);
  return spec;
}

// ---- Registration -----------------------------------------------------------------------

namespace {

bool printExits(entity::BrowseList& c) {
  // The browse's order decides both the sequence of the rows and the shape of the list, so one
  // value is given to both calls.
  const int order = c.table.order();
  auto rows = std::make_shared<std::vector<ExitRow>>(exitRowsInOrder(c.rt, c.table, order));
  output::PrintJob job = output::newPrint(exitListJob(c.rt, order, rows, c.filter));
  return c.print(job);
}

bool printCentres(entity::BrowseList& c, int layout) {
  const Value working = c.rt.getVar("DATAVELTO");
  // Without a working date there is no month to list; it returns before facr is moved.
  if (!working.isDate() || working.date().empty()) return false;
  const std::string month = monthOf(working.date());
  const int order = c.table.order();
  // Saved before goTop, since the list covers the month over the whole browse and not from the
  // current row; order and record are back before printing starts.
  const std::uint32_t at = c.table.eof() ? 0 : c.table.recNo();
  (void)c.table.goTop();
  auto rows = std::make_shared<std::vector<ExitRow>>(exitRows(c.rt, c.table, month));
  (void)c.table.setOrder(order);
  if (at) (void)c.table.goTo(at);
  std::stable_sort(rows->begin(), rows->end(), [layout](const ExitRow& a, const ExitRow& b) {
    const std::string ka = layout == 1 ? a.group + a.centre : a.centre + a.group;
    const std::string kb = layout == 1 ? b.group + b.centre : b.centre + b.group;
    // The item closes the key, so rows inside the inner group come by item; the stable sort leaves
    // equal ones as they were read.
    return ka + a.item < kb + b.item;
  });
  output::PrintJob job = output::newPrint(
      centreListJob(c.rt, layout, h_Dtoc(working.date(), "l..l aaaa"), rows, c.filter));
  return c.print(job);
}

}  // namespace

void registerExitLists(Registry& reg) {
  reg.addCallable("FACR_PRINT", [](Runtime& rt, Args&) {
    // closeTables runs whether or not openTables succeeded, so a partial opening is undone; the
    // answer is true in either case.
    std::vector<std::string> opened;
    if (rundata::openTables(rt, {"fac", "nomm", "lotm"}, &opened))
      (void)entity::listOverBrowse(rt, "FACR_PRINT", "facr", printExits);
    rundata::closeTables(rt, opened);
    return Value::logical(true);
  });
  reg.addCallable("FACR_IES", [](Runtime& rt, Args& a) {
    // An argument that is not a number means layout 1.
    const int layout = a[0].isNum() ? static_cast<int>(a[0].num()) : 1;
    std::vector<std::string> opened;
    if (rundata::openTables(rt, {"fac", "nomm", "lotm"}, &opened))
      (void)entity::listOverBrowse(rt, "FACR_IES", "facr", [layout](entity::BrowseList& c) {
        return printCentres(c, layout);
      });
    rundata::closeTables(rt, opened);
    return Value::logical(true);
  });
  // The user list reports of the family "FACRU" over facr, with tran and
  // csch open and the document's formula variables private to the run.
  reg.addCallable("FACR_REPO", [](Runtime& rt, Args&) {
    // This report does not go through listOverBrowse, so it sets up its own frame and access test.
    // The frame lasts until the function returns, and X_OPER is declared in it.
    Runtime::Frame frame(rt, "FACR_REPO");
    rt.declarePrivate("X_OPER", Value::chr("P"));
    // A refusal returns before any table is opened, so nothing has to be closed.
    if (!x_AccesTest(rt, "P")) return Value::logical(true);
    std::vector<std::string> opened;
    if (rundata::openTables(rt, {"tran", "csch"}, &opened)) {
      // Has to come before X_REPO, so that the variables exist when the report's formulas run.
      declareInvoiceVars(rt);
      (void)callByName(
          rt, "X_REPO",
          {Value::chr("facr"), Value::chr("FACRU"), Value::chr("Loturi iesire (uti.)")});
    }
    rundata::closeTables(rt, opened);
    return Value::logical(true);
  });
}

}  // namespace qv::invoicing
