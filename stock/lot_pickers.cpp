// The lot pickers. See lot_pickers.h.
//
// Layer: stock.
#include "stock/lot_pickers.h"

#include <vector>

#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/station.h"
#include "platform/term/keys.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"
#include "stock/receipt_data.h"
#include "ui/browse/browse.h"
#include "ui/browse/filter_match.h"
#include "ui/toolkit/optionbox.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::stock {
namespace {

// Brought to at most two characters, because it becomes part of the temporary file names: station
// "7" works with LOTECH7.DBF. Stations whose ids differ in those characters do not share files.
std::string station() {
  std::string s = h_StatId();
  s.resize(2, ' ');
  return trimBlanks(s);
}

// The last entry with the alias "tmp" that is not removed wins. The result ends in a slash, ready
// for a file name to be added; with no such entry it is empty and the names carry no directory.
std::string tempDir(Runtime& rt) {
  std::string dir;
  for (const CatalogueEntry& e : coreState(rt).registry)
    if (!e.removed && e.alias == "tmp") dir = e.dir;
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}

// The order key of a stock or a price: non-negative values first, largest
// first; then the negative ones, smallest first.
std::string orderedKey(const std::string& field, int width, int dec) {
  // An index sorts upwards as text, so the value is subtracted from the largest number that fits.
  // For width 12 and 3 decimals that is 99999999.999: a stock of 10 gives A99999989.999 and comes
  // before 5, with A99999994.999. Negative values are added instead, so -10 gives B99999989.999
  // and comes before -5; the letter keeps them all after the others.
  const std::string top = std::string(static_cast<std::size_t>(width - dec - 1), '9') + "." +
                          std::string(static_cast<std::size_t>(dec), '9');
  const std::string w = std::to_string(width), d = std::to_string(dec);
  return "IIF(" + field + ">=0,\"A\"+STR(" + top + "-" + field + "," + w + "," + d +
         "),\"B\"+STR(" + top + "+" + field + "," + w + "," + d + "))";
}

// The items of the equivalence group of `item` (itself first when alone).
std::vector<std::string> equivalents(table::Table& items, const std::string& item) {
  std::vector<std::string> codes;
  (void)items.setOrder(1);
  // An item not in the list is still returned, so its lots can be looked for under the code as
  // given.
  if (!items.seek(Value::chr(item), table::SeekMode::Exact).ok() || !items.found()) return {item};
  const std::string group = text(items, col::COD_ECH);
  // This test has to come before the walk: a blank group would match every other item without one.
  if (trimBlanks(group).empty()) return {text(items, col::COD)};
  (void)items.setOrder(5);
  // Order 5 keeps the items of one group together, so the walk starts at the first and stops at
  // the first different group. The table is left in this order; buildCech sets it back.
  for ((void)items.seek(Value::chr(group), table::SeekMode::Soft);
       !items.eof() && text(items, col::COD_ECH) == group; (void)items.skip(1))
    if (!items.deleted()) codes.push_back(text(items, col::COD));
  return codes;
}

// Moves the receipts table to order 1 and onto the receipt sought. A missing table, a receipt not
// found or a deleted one all count as not validated; a V anywhere in the state is enough.
bool validated(table::Table* receipts, const std::string& nrtran) {
  if (!receipts) return false;
  (void)receipts->setOrder(1);
  return receipts->seek(Value::chr(nrtran), table::SeekMode::Exact).ok() && receipts->found() &&
         !receipts->deleted() && text(*receipts, col::STARE).find('V') != std::string::npos;
}

// The mark column's filter: the mark itself ("*" the available lots, " "
// the others); a lone "*" is no wildcard here.
bool markMatch(const Value& v, const std::string& f) {
  // Compares the start of the cell with the filter character by character, so an empty filter lets
  // every row through.
  return v.isText() && v.str().compare(0, f.size(), f) == 0;
}

// A browse with Enter (a pick) and Esc as its exit keys, popped up; the
// record picked, 0 for none.
std::uint32_t pickFrom(ui::Toolkit& tk, const ui::WindowRef& w) {
  // Table records are numbered from 1, which leaves 0 free to mean that nothing was picked.
  return pickedFrom(tk, w) ? ui::browseInfo(*w).record : 0;
}

// cech in the temporary directory, filled and indexed; its files.
struct Cech {
  std::string dbf, ntx1, ntx2;
};

// Gathers the lots in memory first, then writes them to a new table and indexes it. Returns false
// at the first step that fails. The file names are set before anything can fail, so eraseCech can
// clean up after a partial build as well.
bool buildCech(Runtime& rt, const std::string& item, Cech* files) {
  auto& areas = coreState(rt).areas;
  Env& env = areas.env();
  const std::string dir = tempDir(rt), ws = station();
  files->dbf = dir + "LOTECH" + ws + ".DBF";
  files->ntx1 = dir + "LOTE1" + ws + ".NTX";
  files->ntx2 = dir + "LOTE2" + ws + ".NTX";
  // The widths of GEST (4) and CODMAT (15) are also those of the start key in hlpLotme; changing
  // one without the other would make its seek miss.
  table::Structure fields = {{"CODMAT", 'C', 15, 0, 0}, {"DENUM", 'C', 30, 0, 0},
                             {"UM", 'C', 3, 0, 0},      {"GEST", 'C', 4, 0, 0},
                             {"NRTRAN", 'C', 6, 0, 0},  {"STOC", 'N', 12, 3, 0},
                             {"PLIV", 'N', 12, 2, 0},   {"PVIN", 'N', 12, 2, 0}};
  if (!table::normalizeStructure(fields).ok()) return false;
  // Files may remain from a run that did not reach eraseCech. The result is ignored because
  // usually there is nothing to remove.
  for (const std::string& f : {files->dbf, files->ntx1, files->ntx2}) (void)env.remove(f);
  if (!table::Table::create(env, files->dbf, fields).ok()) return false;
  table::Table* items = area(rt, "nomm");
  table::Table* lots = area(rt, "lotm");
  table::Table* receipts = area(rt, "tran");
  if (!items || !lots) return false;
  // The loops below change order and record in both tables, which the caller may be showing, so
  // both are noted here and put back once the rows are gathered.
  const int itemOrder = items->order(), lotOrder = lots->order();
  const std::uint32_t itemAt = items->recNo(), lotAt = lots->recNo();
  struct Row {
    std::string code, name, unit, gest, nrtran;
    double stock, pliv, pvin;
  };
  std::vector<Row> rows;
  for (const std::string& code : equivalents(*items, item)) {
    (void)items->setOrder(1);
    // Each code is sought again for its name and unit, in order 1, since equivalents may have left
    // the table in order 5. An unknown item keeps its lots in the list with an empty name and
    // unit.
    const bool known = items->seek(Value::chr(code), table::SeekMode::Exact).ok() && items->found();
    const std::string name = known ? text(*items, col::DENUM) : "",
                      unit = known ? text(*items, col::UM) : "";
    (void)lots->setOrder(3);
    // Order 3 keeps the lots of an item together. The field comes back at its full 15 characters,
    // so the code is padded to the same length before the comparison; unpadded, a short code would
    // stop the walk at once.
    for ((void)lots->seek(Value::chr(code), table::SeekMode::Soft);
         !lots->eof() && text(*lots, col::CODMAT) == padRight(code, 15); (void)lots->skip(1)) {
      if (lots->deleted()) continue;
      const double stock = roundDecimal(num(*lots, col::STOCI) - num(*lots, col::IESIRI), 3);
      // Only a stock of exactly 0 is dropped, which the rounding above makes a dependable test.
      // Negative stocks stay, and the index key places them after the positive ones.
      if (stock == 0 || !validated(receipts, text(*lots, col::NRTRAN))) continue;
      rows.push_back({code, name, unit, text(*lots, col::GEST), text(*lots, col::NRTRAN), stock,
                      num(*lots, col::PLIV), num(*lots, col::PVIN)});
    }
  }
  (void)items->setOrder(itemOrder);
  (void)items->goTo(itemAt);
  (void)lots->setOrder(lotOrder);
  (void)lots->goTo(lotAt);
  const int caller = areas.current();
  // A free area is selected before opening, so that cech does not take the place of a table
  // already open in the caller's area.
  areas.select(areas.firstFree());
  bool ok = areas.use(files->dbf, "cech", {.exclusive = true, .readOnly = false}).ok();
  table::Table* cech = ok ? areas.table() : nullptr;
  // The first failed write stops the filling. When opening failed, cech is null, and this check
  // leaves the loop before it is used.
  for (const Row& r : rows) {
    if (!ok) break;
    ok = cech->append().ok() && put(*cech, col::CODMAT, Value::chr(r.code)) &&
         put(*cech, col::DENUM, Value::chr(r.name)) && put(*cech, col::UM, Value::chr(r.unit)) &&
         put(*cech, col::GEST, Value::chr(r.gest)) &&
         put(*cech, col::NRTRAN, Value::chr(r.nrtran)) && put(*cech, "STOC", Value::num(r.stock)) &&
         put(*cech, col::PLIV, Value::num(r.pliv)) && put(*cech, col::PVIN, Value::num(r.pvin));
  }
  // Both indexes end with the same tail, so within an item the largest stock comes first and, for
  // equal stocks, the highest delivery price. The first puts the warehouse in front, the second
  // starts with the item. They are created after the rows are written and flushed.
  const std::string tail = orderedKey("STOC", 12, 3) + "+" + orderedKey(col::PLIV, 12, 2);
  ok = ok && cech->flush().ok() && cech->createIndex(files->ntx1, "GEST+CODMAT+" + tail).ok() &&
       cech->createIndex(files->ntx2, "CODMAT+" + tail).ok();
  // Done on failure too, so the caller finds its own area selected either way.
  areas.select(caller);
  return ok;
}

// The table is closed before its files are removed, and is skipped when it was never opened, as
// after a build that failed early.
void eraseCech(Runtime& rt, const Cech& files) {
  auto& areas = coreState(rt).areas;
  if (int a = areas.areaOf("cech")) (void)areas.close(a);
  for (const std::string& f : {files.dbf, files.ntx1, files.ntx2}) (void)areas.env().remove(f);
}

}  // namespace

std::optional<EquivalentPick> hlpLotme(Runtime& rt, int top, int left, int bottom,
                                       const std::string& item, const std::string& gest,
                                       bool returnMode) {
  ui::Toolkit* tk = ui::uiOf(rt);
  std::vector<std::string> opened;
  // The names collected in opened go to closeTables at the end. Without a toolkit nothing is
  // opened, so this early return leaves nothing to close.
  if (!tk || !openTables(rt, {"nomm", "lotm", "tran"}, &opened)) return std::nullopt;
  // An empty item means the one of the lot on which lotm stands, if it stands on any.
  std::string code = item;
  if (code.empty())
    if (table::Table* lots = area(rt, "lotm"); lots && !lots->eof())
      code = text(*lots, col::CODMAT);
  Cech files;
  std::optional<EquivalentPick> pick;
  auto& areas = coreState(rt).areas;
  const int caller = areas.current();
  if (buildCech(rt, code, &files)) {
    table::Table& cech = *area(rt, "cech");
    // On the warehouse + item when a warehouse is given, else on the item.
    const bool byWarehouse = !trimBlanks(gest).empty();
    (void)cech.setOrder(byWarehouse ? 1 : 2);
    // The start key has to match the beginning of the index in use. For warehouse "02" and item
    // "CALC01" it is "02" with two blanks, then the code with nine, 19 characters in all. Without
    // a warehouse the item code alone is sought in the second index.
    const std::string start = byWarehouse ? padRight(gest, 4) + padRight(code, 15) : code;
    // A soft seek stops at the next larger key when there is no exact one. Past the end there is
    // no row to show, so the browse starts from the top.
    if (!cech.seek(Value::chr(start), table::SeekMode::Soft).ok() || cech.eof()) (void)cech.goTop();
    std::vector<ui::FColumn> cols = {
        ui::fieldColumn(cech, "Gest", col::GEST),
        ui::fieldColumn(cech, "  Cod articol  ", col::CODMAT),
        ui::fieldColumn(cech, "Denumire", col::DENUM),
        ui::newFColumn(
            "     Stoc   ", [&cech] { return cech.get(cech.fieldPos("STOC")); }, "99999999.999"),
        ui::newFColumn(
            "Pret livrare", [&cech] { return cech.get(cech.fieldPos(col::PLIV)); },
            "999999999.99")};
    areas.select(areas.areaOf("cech"));
    auto w = ui::newFileWindow(*tk, "", top, left, bottom, std::nullopt,
                               "Articole echivalente cu " + trimBlanks(code), Value(), cols, cech);
    if (const std::uint32_t rec = pickFrom(*tk, w); rec && cech.goTo(rec).ok()) {
      // The three codes are copied out now, because the table they come from is erased a few lines
      // below.
      pick =
          EquivalentPick{text(cech, col::CODMAT), text(cech, col::GEST), text(cech, col::NRTRAN)};
      // Only in this mode is the item code handed back through the toolkit as well, without its
      // trailing blanks; otherwise the caller has just the returned pick.
      if (returnMode) ui::handBack(*tk, rtrimBlanks(pick->item), false);
    }
  }
  // Runs whether or not the build succeeded or a row was picked. The caller's area is selected
  // again only after cech is closed.
  eraseCech(rt, files);
  areas.select(caller);
  closeTables(rt, opened);
  return pick;
}

// A condition in xF_FiltLot2 replaces the built-in one when it is text and not blank. The built-in
// one marks a lot with 0 in, or with stock left: 10 in and 4 out is marked, 10 in and 10 out is
// not. The expression reads the current record of lotm, so that table must be open and on the lot
// in question.
std::string availabilityMark(Runtime& rt) {
  Value filter = rt.hasVar("xF_FiltLot2") ? rt.getVar("xF_FiltLot2") : Value();
  const std::string expr = filter.isText() && !trimBlanks(filter.str()).empty()
                               ? filter.str()
                               : "lotm->STOCI=0.OR.lotm->STOCI-lotm->IESIRI>0";
  Value v = rt.eval(expr);
  // A result that is not logical counts as not available.
  return v.isLogical() && v.logical() ? "*" : " ";
}

std::optional<EquivalentPick> hlpLotmf(Runtime& rt, int top, int left, int bottom,
                                       const std::string& item, const std::string& priceKind) {
  ui::Toolkit* tk = ui::uiOf(rt);
  std::vector<std::string> opened;
  if (!tk || !openTables(rt, {"lotm", "tran"}, &opened)) return std::nullopt;
  auto& areas = coreState(rt).areas;
  const int caller = areas.current();
  table::Table& lots = *area(rt, "lotm");
  table::Table* receipts = area(rt, "tran");
  const int order = lots.order();
  (void)lots.setOrder(3);
  // Starts at the first lot of the item or, if there is none, at the next code; past the last code
  // it starts from the top.
  if (!lots.seek(Value::chr(item), table::SeekMode::Soft).ok() || lots.eof()) (void)lots.goTop();
  auto field = [&lots](const char* name) { return lots.get(lots.fieldPos(name)); };
  auto state = [&lots, receipts] { return receiptState(lots, receipts); };
  // A "v" in the price kind, in either case, chooses the sale price; anything else shows the
  // delivery price.
  const bool sale = lowerAscii(priceKind).find('v') != std::string::npos;
  // A code of 15 characters fills the whole field, so the item is taken as already settled: the
  // list then adds expiry and remarks, and nothing is handed back below. A shorter text is treated
  // as the beginning of a code still to be chosen.
  const bool full = item.size() >= 15;
  // Three columns come with a matcher and a starting filter: the item typed, state V and the mark
  // "*". Together they open the browse on the available lots of validated receipts.
  std::vector<ui::FColumn> cols = {
      ui::newFColumn(
          "  Cod articol  ", [field] { return field(col::CODMAT); }, "", "", ui::hFcar, item, 3),
      ui::newFColumn("St", state, "", "", ui::hFcar, "V"),
      ui::newFColumn("Gest", [field] { return field(col::GEST); }),
      ui::newFColumn("Nr.rec", [field] { return field(col::NRTRAN); }),
      ui::newFColumn(
          "D", [&rt] { return Value::chr(availabilityMark(rt)); }, "", "", markMatch, "*"),
      ui::newFColumn(
          "     Stoc   ",
          [&lots] {
            return Value::num(roundDecimal(num(lots, col::STOCI) - num(lots, col::IESIRI), 3), 12,
                              3);
          },
          "99999999.999"),
      ui::newFColumn(
          sale ? "Pret vanzare" : "Pret livrare",
          [field, sale] { return field(sale ? col::PVIN : col::PLIV); }, "999999999.99")};
  // Index 4 is the mark column "D", counted from 0, and F1 on it explains the mark. A column
  // inserted before it would move this help to another one.
  cols[4].f1 = [&rt](ui::Toolkit&, ui::FColumn&) { xHlotdisp(rt); };
  if (full) {
    cols.push_back(ui::newFColumn("Data exp", [field] { return field(col::DATAEXP); }));
    cols.push_back(ui::newFColumn("Observatii", [field] { return field(col::OBS); }));
  }
  areas.select(areas.areaOf("lotm"));
  auto w = ui::newFileWindow(*tk, "", top, left, bottom, std::nullopt, std::nullopt, Value(), cols,
                             lots, 6);
  std::optional<EquivalentPick> pick;
  if (const std::uint32_t rec = pickFrom(*tk, w); rec && lots.goTo(rec).ok()) {
    pick = EquivalentPick{text(lots, col::CODMAT), text(lots, col::GEST), text(lots, col::NRTRAN)};
    if (!full) {
      // The warehouse goes back first, then the item, each without trailing blanks.
      ui::handBack(*tk, rtrimBlanks(pick->gest), false);
      ui::handBack(*tk, rtrimBlanks(pick->item), true);
    }
  }
  (void)lots.setOrder(order);
  areas.select(caller);
  closeTables(rt, opened);
  return pick;
}

// Gives three blanks both without a receipts table and for a lot whose receipt is not found, so
// the state column always has text to compare. The receipts table is left in order 1 on the
// receipt sought.
Value receiptState(table::Table& lots, table::Table* receipts) {
  if (!receipts) return Value::chr("   ");
  (void)receipts->setOrder(1);
  const bool found =
      receipts->seek(Value::chr(text(lots, col::NRTRAN)), table::SeekMode::Exact).ok() &&
      receipts->found();
  return Value::chr(found ? text(*receipts, col::STARE) : std::string("   "));
}

// The value of the exit key becomes the result of the popup: Enter gives true, Esc false. The keys
// must be set before the window is shown, and any result that is not logical counts as no pick.
bool pickedFrom(ui::Toolkit& tk, const ui::WindowRef& w) {
  tk.setExitKey(w.get(),
                ui::Key{key::Enter, ui::text::kEnterBrowse,
                        [](ui::Toolkit&, const ui::KeyCall&) { return Value::logical(true); }});
  tk.setExitKey(w.get(),
                ui::Key{key::Esc, ui::text::kEscBrowse,
                        [](ui::Toolkit&, const ui::KeyCall&) { return Value::logical(false); }});
  const Value v = tk.popupWindow(w);
  return v.isLogical() && v.logical();
}

// The text describes the built-in condition of availabilityMark, so a change there needs one here.
// The answer is ignored, as the box has a single button, and without a toolkit nothing happens.
void xHlotdisp(Runtime& rt) {
  ui::Toolkit* tk = ui::uiOf(rt);
  if (!tk) return;
  auto w =
      ui::newOptions(*tk, "", std::nullopt, std::nullopt,
                     std::string("LOTURI DISPONIBILE PENTRU VINZARE"), Value::chr(col::HELP),
                     {"Loturile disponibile pentru vinzare sint:", "   - loturile care au stoc > 0",
                      "   - loturile din rapoarte de productie/servicii",
                      "     in care stocul initial = 0", "Aceste loturi sint marcate cu: * "},
                     {" Ok "}, 1);
  (void)tk->popupWindow(w);
}

}  // namespace qv::stock
