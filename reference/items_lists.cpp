// The lists of the item catalogue.
//
// Layer: reference. See items_lists.h.
#include "reference/items_lists.h"

#include "entity/entity_lists.h"

#include <memory>

#include "core/access.h"
#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/textutil.h"
#include "entity/entity_lists.h"
#include "entity/record/buffer.h"
#include "entity/record/lookup.h"
#include "output/listdriver.h"
#include "output/listdriver_browse.h"
#include "platform/formula/registry.h"
#include "reference/lookups.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::reference {
namespace {

// Builds and prints the item catalogue and the two price catalogues from one table. NOMM_PRINT
// passes the list number to printItems, which checks access, fixes the rows to be printed and asks
// itemListJob for the columns, groups and count; the output layer then walks the table and calls
// the column functions for each row. Those functions hold a reference to the table and read its
// current row, so the table has to stay open until the run ends.
constexpr char kWrapAt[] = " ,;:-";
constexpr int kListGroupOrder = 3;

using output::Column;
using output::ValueFn;

// The position is looked up once, the value at each call, so the same function gives a new result
// as the table moves. A column the table lacks prints as empty text and does not stop the list.
ValueFn fieldOf(table::Table& t, const char* name) {
  int pos = t.fieldPos(name);
  return [&t, pos] { return pos ? t.get(pos) : Value::chr(""); };
}

// One value function under a heading of one or more lines. Without a picture the list of pictures
// stays empty.
Column col(std::vector<std::string> caption, ValueFn value, const char* picture = nullptr) {
  std::vector<std::optional<std::string>> pictures;
  if (picture) pictures.push_back(std::string(picture));
  return output::newColumnLines(std::move(caption), {std::move(value)}, std::move(pictures));
}

// Name and description, wrapped in the column's width.
Column nameColumn(table::Table& t, std::vector<std::string> caption) {
  int den = t.fieldPos(col::DENUM), descr = t.fieldPos(col::DESCR);
  ValueFn value = [&t, den, descr] {
    std::string s = den ? trimBlanks(t.get(den).str()) : "";
    // Both parts are trimmed before joining, so the field's padding does not use up wrapped lines:
    // a name "Surub" and a description "M8" give "Surub M8".
    if (descr) s += " " + trimBlanks(t.get(descr).str());
    return Value::chr(s);
  };
  return output::newColumnLines(std::move(caption), {value}, {}, std::string(kWrapAt));
}

// The currency price's heading and picture follow the width of its field.
Column currencyPrice(table::Table& t) {
  int pos = t.fieldPos(col::PVINV);
  int width = 12, dec = 3;
  // The 12 and 3 set above stand only when the field is missing; otherwise its real size is used.
  if (pos) {
    width = t.fields()[static_cast<std::size_t>(pos - 1)].width;
    dec = t.fields()[static_cast<std::size_t>(pos - 1)].dec;
  }
  // The decimal point takes one place: width 12 with 3 decimals gives eight nines, a point and
  // three nines, 12 characters in all. Without decimals the whole width is digits.
  std::string picture(static_cast<std::size_t>(dec ? width - dec - 1 : width), '9');
  if (dec) picture += "." + std::string(static_cast<std::size_t>(dec), '9');
  std::vector<std::string> caption;
  // The tests run from wide to narrow, so the order matters: width 12 gets the full heading, 9
  // gets "P.liv", 6 gets the two short lines and 4 gets "Pret".
  if (width >= 12)
    caption = {"Pret livrare", "(Moneda)"};
  else if (width >= 8)
    caption = {"P.liv"};
  else if (width >= 5)
    caption = {"P.liv", "(Mon)"};
  else
    caption = {"Pret"};
  auto c = col(caption, fieldOf(t, col::PVINV));
  // Set after col() because the picture is built at run time, while col() takes its picture as a
  // literal or null.
  c.pictures = {std::string("@Z ") + picture};
  return c;
}

}  // namespace

// The caller owns the grouping decision, but list 1 overrides it below. The functions stored in
// the result refer to t and rt, so both must outlive the job made from it.
output::JobSpec itemListJob(Runtime& rt, table::Table& t, int n, bool byGroup) {
  output::JobSpec spec;
  spec.leftOdd = spec.leftEven = 12;
  if (n == 1) {
    spec.code = "NOMM";
    spec.name = "Nomenclator de articole";
    spec.columns = {col({"      Cod      ", "               "}, fieldOf(t, col::COD), "@!"),
                    nameColumn(t, {"       Denumire/descriere     "}),
                    col({" UM"}, fieldOf(t, col::UM)),
                    col({"  Masa neta  "}, fieldOf(t, col::MASAN), "@Z 999999.999999"),
                    col({"Grupa "}, fieldOf(t, col::GRUPA)),
                    col({"Vama ", " (%) "}, fieldOf(t, col::VAMA), "999.9"),
                    col({" Pozitie  "}, fieldOf(t, col::VAMAPOZ)),
                    col({"TVA", "(%)"}, fieldOf(t, col::TVA), "999"),
                    col({"TipTVA"}, fieldOf(t, col::TVAPOZ)),
                    col({"Acciz", " (%) "}, fieldOf(t, col::ACZ), "999"),
                    col({"Poz."}, fieldOf(t, col::ACZPOZ)),
                    col({" Cod produs  ", " taxare inv. "}, fieldOf(t, col::PROD_TXI)),
                    col({" Cod produs  ", "     PF      "}, fieldOf(t, col::PROD_TX0)),
                    col({" CAEN   ", "activit."}, fieldOf(t, col::CAEN_ACT))};
    // List 1 has no group headings, so it falls to the separator branch at the end whatever the
    // caller asked for.
    byGroup = false;
  } else {
    spec.code = n == 2 ? "NOMMCPL" : "NOMMCPV";
    spec.name = "Catalog de preturi";
    spec.columns = {
        col({"      Cod      ", "    articol    "}, fieldOf(t, col::COD)),
        nameColumn(t, {"       Denumire/descriere     ", "            articol           "}),
        col({" UM "}, fieldOf(t, col::UM))};
    // The currency columns go in before the lei price, so list 3 reads currency price, currency,
    // rate, then the same closing columns as list 2.
    if (n == 3) {
      spec.columns.push_back(currencyPrice(t));
      spec.columns.push_back(col({"Mon", "eda"}, fieldOf(t, col::MONEDA)));
      int pvinv = t.fieldPos(col::PVINV), pvin = t.fieldPos(col::PVIN);
      spec.columns.push_back(col(
          {" Curs de ", "  schimb "},
          [&t, pvinv, pvin] {
            // The rate is not stored; it is worked out for each row from the currency price and
            // the lei price. Positions are captured by value because this function runs after
            // itemListJob has returned.
            return Value::num(impliedRate(pvinv ? t.get(pvinv).num() : 0, t.get(pvin).num()), 9, 6);
          },
          "@Z 99999.999"));
    }
    spec.columns.push_back(
        col({"Pret livrare", "    (lei)   "}, fieldOf(t, col::PVIN), "@Z 999999999.99"));
    spec.columns.push_back(col({"TVA", " % "}, fieldOf(t, col::TVA), "999"));
    spec.columns.push_back(
        col({"Pret vinzare", "    (lei)   "}, fieldOf(t, col::PVINA), "@Z 999999999.99"));
  }
  // Done once the column list is complete; a column added after this would miss the separation,
  // and dashesEvery below would not know of it.
  entity::separateColumns(spec.columns);
  spec.header = {spec.name};
  // The rows printed, for the final count and the separator every 5 rows.
  auto rows = entity::countRowsPrinted(spec, t, " TOTAL:", 5);
  if (byGroup) {
    // The group key is read from the current row, so a new heading follows each change of GRUPA.
    // This gives one heading per group only when the rows come sorted by it.
    int grupa = t.fieldPos(col::GRUPA);
    spec.groups.push_back(output::newGroup(
        {[&rt](bool, const Value& key) -> std::optional<std::string> {
          // The group's name is fetched from grm when its heading is made, not for each item.
          entity::Found f = entity::lookupAlias(rt, "grm", col::COD, 1, col::DENUM, key.str());
          return " GRUPA:" + key.str() + " -> " + trimBlanks(f.name.str());
        }},
        {}, [&t, grupa] { return grupa ? t.get(grupa) : Value::chr(""); }, false, {}));
  } else {
    // The same rows counter that serves the total decides when a separator is due.
    spec.groups.push_back(entity::dashesEvery(spec.columns, rows, 5));
  }
  return spec;
}

namespace {

bool printItems(Runtime& rt, int n) {
  // Refused before anything is declared or moved, so a wrong number leaves no trace.
  if (n < 1 || n > 3) return false;
  // The frame holds the private X_OPER declared next, so the caller's own operation letter is back
  // when printing ends.
  Runtime::Frame frame(rt, "NOMM_PRINT");
  rt.declarePrivate("X_OPER", Value::chr("P"));
  ui::Toolkit* tk = ui::uiOf(rt);
  auto& areas = coreState(rt).areas;
  int area = areas.areaOf("nomm");
  // X_OPER is already "P" when access is tested, and a refusal comes before the table is touched.
  if (!tk || !area || !x_AccesTest(rt, "P")) return false;
  ui::WindowRef browse = ui::windowOf(rt.getVar("X_WFILE"));
  entity::AreaScope scope(rt, area);
  // Declared after the area scope and therefore undone before it. It must live until runList
  // returns, since the job works with its selection.
  output::ListTableScope rows(rt, browse.get(), true);
  table::Table& t = *areas.table(area);
  // The order is read here to choose grouping: only order 3 keeps the items of a group together.
  // In any other order the same group could be headed several times, so separators are used.
  output::PrintJob job =
      output::newPrint(itemListJob(rt, t, n, n > 1 && t.order() == kListGroupOrder));
  // The job does not know the table, so it has to be told when the rows run out.
  job.atEnd = [&t] { return t.eof(); };
  output::applySelection(job, rows.selection());
  output::OutputHost host = output::hostFromRuntime(rt);
  return output::runList(*tk, host, job).printed;
}

}  // namespace

void registerItemLists(Registry& reg) {
  reg.addCallable("NOMM_PRINT", [](Runtime& rt, Args& a) {
    // Without a numeric argument the plain catalogue, list 1, is printed. A fraction is cut, so
    // 2.9 means list 2.
    return Value::logical(printItems(rt, a[0].isNum() ? static_cast<int>(a[0].num()) : 1));
  });
  // The user list reports of the report-form family "nomm".
  reg.addCallable("NOMM_REPO", [](Runtime& rt, Args&) {
    // Tested at each call, so where the report function is not registered the answer is a plain
    // false.
    if (!rt.registry().find("X_REPO")) return Value::logical(false);
    std::vector<Value> args{Value::chr("nomm"), Value::chr("NOMMU"),
                            Value::chr("Nomenclator(lista utilizator)")};
    return rt.callFunction("X_REPO", args);
  });
}

}  // namespace qv::reference
