// The exit lots' global browse. See sales_lists_exit_browse.h.
//
// Layer: invoicing.
#include "invoicing/sales_lists_exit_browse.h"

#include <optional>

#include "core/by_name.h"
#include "core/columns/columns.h"
#include "core/core_state.h"
#include "entity/record/def_builders.h"
#include "entity/record/run_tables.h"
#include "entity/register_entity.h"
#include "entity/screen_parts.h"
#include "entity/screens.h"
#include "invoicing/invoice_row_buffer.h"
#include "platform/term/keys.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"
#include "ui/toolkit/toolkit.h"

namespace qv::invoicing {
namespace {

using entity::BrowseColumn;
using rundata::num;
using rundata::text;

// A field of the row's document (fac order 1), or of its lot (lotm order
// 1); the table's order and record come back.
Value relatedValue(Runtime& rt, const char* alias, const std::string& key, const char* field) {
  // A closed table or a field it does not have gives an empty Value here, before the table's order
  // or record is touched.
  table::Table* t = rundata::area(rt, alias);
  const int pos = t ? t->fieldPos(field) : 0;
  if (!pos) return Value();
  const int was = t->order();
  // At end of file there is no record to come back to; 0 marks that and skips the goTo at the end.
  const std::uint32_t at = t->eof() ? 0 : t->recNo();
  (void)t->setOrder(1);
  Value out;
  // The field has to be read while the table still stands on the match. A failed seek and a key
  // that is not there both leave the empty Value.
  if (t->seek(Value::chr(key), table::SeekMode::Exact).ok() && t->found()) out = t->get(pos);
  (void)t->setOrder(was);
  // The record goes back after the order, so the table ends on the saved record whatever the
  // change of order did to its position.
  if (at) (void)t->goTo(at);
  return out;
}

// Whatever is not text comes back as an empty string: a closed table, a missing field or record,
// but also a date or a number. Dates therefore go through relatedValue, as the column "Data" does.
std::string related(Runtime& rt, const char* alias, const std::string& key, const char* field) {
  const Value v = relatedValue(rt, alias, key, field);
  return v.isText() ? v.str() : std::string();
}

// The type comes before the number, as fac's order 1 expects. The parts are joined just as text()
// gives them; trimming one here would move the other and the exact seek would miss.
std::string documentKey(table::Table& r) {
  return text(r, col::TIP) + text(r, col::NRFAC);
}

// A column bound to no field of facr: each cell is looked up in fac by the row's document key. The
// text is padded and then cut, so it has exactly `width` characters even without a document: at
// width 3, "V" becomes "V" and two blanks, "ABCD" becomes "ABC". The lambda keeps `field` as a
// bare pointer, which must outlive the column.
BrowseColumn ofDocument(const std::string& heading, const char* field, std::size_t width) {
  BrowseColumn c = entity::columnOf(heading, "", 0, "", false, "");
  c.data = [field, width](Runtime& rt, table::Table& r) {
    return Value::chr(padRight(related(rt, "fac", documentKey(r), field), width).substr(0, width));
  };
  return c;
}

// The empty field name given to columnOf leaves the cell to `data`, which is called with the row's
// table each time a value is needed; `picture` formats numbers.
BrowseColumn computed(const std::string& heading,
                      std::function<Value(Runtime&, table::Table&)> data,
                      const std::string& picture = "") {
  BrowseColumn c = entity::columnOf(heading, "", 0, "", false, picture);
  c.data = std::move(data);
  return c;
}

// Heading, value and default picture share the width 13 (ten digits, the point, two decimals), so
// headings stand over the right edge of their numbers: "Pret cont.", ten characters, gets three
// blanks in front.
BrowseColumn amount(const std::string& heading, std::function<double(table::Table&)> value,
                    const char* picture = "9999999999.99") {
  return computed(
      padLeft(heading, 13),
      [value](Runtime&, table::Table& r) { return Value::num(value(r), 13, 2); }, picture);
}

// Follows a chain: the row gives the document, the document its partner's type and code, the firm
// record its locality, and the locality the county in loc. Only partners of type F are looked up;
// another type, or a row whose document is not found, gives an empty text. A `field` other than
// LOCALITATE gives the county.
std::string placeOf(Runtime& rt, table::Table& r, const char* field) {
  const std::string partner = related(rt, "fac", documentKey(r), col::TIPBENEF);
  const std::string code = related(rt, "fac", documentKey(r), col::CODBENEF);
  if (trimBlanks(partner) != "F" || !rundata::area(rt, "firm")) return "";
  const std::string place = related(rt, "firm", code, col::LOCALITATE);
  if (std::string(field) == col::LOCALITATE) return place;
  return rundata::area(rt, "loc") ? related(rt, "loc", place, col::JUD) : "";
}

std::vector<BrowseColumn> columns() {
  using namespace xcol;
  // The vector is indexed by xcol::Col, because the layouts name their columns by these numbers. A
  // new enumerator must stand before kColumns and be filled in here, or its column stays
  // blank-built.
  std::vector<BrowseColumn> c(kColumns);
  c[kJur] = ofDocument("Jurn.", col::NRJUR, 5);
  c[kType] = entity::columnOf("Tip  ", col::TIP, 1);
  c[kNr] = entity::columnOf("Nr.fac", col::NRFAC);
  c[kDate] = computed("Data    ", [](Runtime& rt, table::Table& r) {
    const Value d = relatedValue(rt, "fac", documentKey(r), col::DATAFAC);
    // A row without a document still gives a date, the empty one, so the column holds a single
    // type.
    return d.isDate() ? d : Value::date(Date{});
  });
  c[kClient] = computed("Client   ", [](Runtime& rt, table::Table& r) {
    return Value::chr(padRight(related(rt, "fac", documentKey(r), col::TIPBENEF) + "-" +
                                   related(rt, "fac", documentKey(r), col::CODBENEF),
                               9));
  });
  c[kLocality] = computed("Localitate ", [](Runtime& rt, table::Table& r) {
    return Value::chr(padRight(placeOf(rt, r, col::LOCALITATE), 11).substr(0, 11));
  });
  c[kCounty] = computed("Jd", [](Runtime& rt, table::Table& r) {
    return Value::chr(padRight(placeOf(rt, r, col::JUD), 2).substr(0, 2));
  });
  c[kState] = ofDocument("St.", col::STARE, 3);
  c[kState].filter = "V";
  // The copy has to follow the filter line, since it takes the "V" along; only the flag set next
  // tells the two columns apart.
  c[kStateHidden] = c[kState];
  c[kStateHidden].flags = "N";
  c[kOrder] = ofDocument("Nr.comanda  ", col::NRCMD, 12);
  c[kDelegate] = ofDocument("Deleg", col::DELEG, 5);
  c[kItem] = entity::columnOf("Articol        ", col::CODMAT, 2);
  c[kName] = computed("Denumire articol        ", [](Runtime& rt, table::Table& r) {
    return Value::chr(
        padRight(related(rt, "nomm", text(r, col::CODMAT), col::DENUM), 24).substr(0, 24));
  });
  c[kWarehouse] = entity::columnOf("Gest", col::GEST);
  c[kReceipt] = entity::columnOf("Nr.rec", col::NRTRAN, 3);
  c[kQuantity] = computed(
      "   Cantitate",
      [](Runtime&, table::Table& r) { return Value::num(num(r, col::CANT), 12, 3); },
      "99999999.999");
  c[kBookPrice] = amount("Pret cont.", [](table::Table& r) { return num(r, col::PUCONT); });
  c[kDeliveryPrice] = amount("Pret livr.", [](table::Table& r) { return num(r, col::PULIV); });
  c[kDeliveryValue] = amount("Valoare livr.", [](table::Table& r) {
    // Each row is rounded by itself: 3.333 at 2.15 is 7.16595 and shows as 7.17.
    return roundDecimal(num(r, col::CANT) * num(r, col::PULIV), 2);
  });
  c[kBookValue] = amount("Valoare cont.", [](table::Table& r) {
    return roundDecimal(num(r, col::CANT) * num(r, col::PUCONT), 2);
  });
  // The lot is sought by receipt, item and warehouse, in this order; the menu's "Lot de intrare"
  // builds the same key.
  c[kAccount] = computed("Cont       ", [](Runtime& rt, table::Table& r) {
    return Value::chr(
        padRight(
            related(rt, "lotm", text(r, col::NRTRAN) + text(r, col::CODMAT) + text(r, col::GEST),
                    col::CONT),
            11)
            .substr(0, 11));
  });
  c[kCentre] = entity::columnOf("Cent", col::CENT);
  c[kLotCentre] = entity::columnOf("Centru lot ", col::CENTLOT);
  c[kObs1] = entity::columnOf("Obs.1                         ", col::OBS1);
  c[kObs1].optional = true;
  return c;
}

// Sets of column numbers into columns(). The digit that opens each caption is also used by
// exitBrowseDefinition for the window title, so it must stay the first character. `delegates`
// changes set 7 alone: its caption and the extra column kDelegate.
std::vector<entity::Layout> layouts(bool delegates) {
  using namespace xcol;
  entity::Layout extra{"9. Campuri suplimentare (St.=V)",
                       {kStateHidden, kType, kNr, kItem, kQuantity},
                       true,
                       {4, 3}};
  return {
      {"1. Loturi de iesire           ",
       {kJur, kType, kNr, kDate, kItem, kWarehouse, kReceipt, kQuantity, kDeliveryPrice, kState}},
      {"2. Facturi-articole           ",
       {kType, kNr, kDate, kClient, kItem, kName, kQuantity, kDeliveryValue, kState}},
      {"3. Articole-clienti     (St.=V)",
       {kStateHidden, kItem, kClient, kLocality, kCounty, kDate, kNr, kQuantity, kDeliveryValue}},
      {"4. Articole-conturi     (St.=V)",
       {kStateHidden, kItem, kAccount, kWarehouse, kReceipt, kQuantity, kBookValue}},
      {"5. Comenzi-articole     (St.=V)",
       {kStateHidden, kOrder, kItem, kName, kQuantity, kDeliveryValue}},
      {"6. Centre lot           (St.=V)",
       {kStateHidden, kLotCentre, kItem, kName, kQuantity, kBookValue}},
      {delegates ? "7. Centre gest-delegati (St.=V)" : "7. Centre gest          (St.=V)",
       delegates
           ? std::vector<int>{kStateHidden, kCentre, kWarehouse, kDelegate, kItem, kQuantity,
                              kBookValue}
           : std::vector<int>{kStateHidden, kCentre, kWarehouse, kItem, kQuantity, kBookValue}},
      {"8. Obs.1                (St.=V)",
       {kStateHidden, kObs1, kItem, kNr, kQuantity, kDeliveryValue}},
      extra,
  };
}

// "Vizualizare": the row itself, then its item, document, lot and receipt
// through their own operations (OP_<E>("V")) with their tables on the
// row's records; a missing one beeps.
bool viewRelated(Runtime& rt, const char* alias, int order, const std::string& key,
                 const char* op) {
  table::Table* t = rundata::area(rt, alias);
  ui::Toolkit* tk = entity::toolkitOf(rt);
  // Both the open table and the registered operation are checked before anything moves, so this
  // early return has nothing to restore.
  if (!t || !rt.registry().find(op)) {
    if (tk) tk->beepErr();
    return false;
  }
  const int was = t->order();
  const std::uint32_t at = t->eof() ? 0 : t->recNo();
  (void)t->setOrder(order);
  // The operation receives just "V" and no key, so it depends on the table standing on the record
  // found. Order and record are put back only after it returns.
  const bool found = t->seek(Value::chr(key), table::SeekMode::Exact).ok() && t->found();
  if (found)
    (void)callByNameRequired(rt, op, {Value::chr("V")});
  else if (tk)
    tk->beepErr();
  (void)t->setOrder(was);
  if (at) (void)t->goTo(at);
  return found;
}

// Entries and actions are paired by position, five of each; an entry added or moved needs its
// action at the same place.
entity::MenuEntry viewMenu(const entity::EntityDef& rows) {
  entity::MenuEntry m;
  m.caption = "Vizualizare";
  m.beforeAdd = true;
  // Null when facr is closed or at its end, as in an empty browse; the four related views then do
  // nothing.
  auto row = [](Runtime& rt) -> table::Table* {
    table::Table* r = rundata::area(rt, "facr");
    return r && !r->eof() ? r : nullptr;
  };
  // Kept by address, not copied, so `rows` must live as long as the menu. FACR_ALL holds its
  // EntityRef until the browse has ended.
  const entity::EntityDef* self = &rows;
  m.entries = {{"Lot de iesire ", ""},
               {"Articol       ", ""},
               {"Document      ", ""},
               {"Lot de intrare", ""},
               {"Receptie      ", ""}};
  // The row is viewed through the rows' own definition, not through the browse's altered copy of
  // it.
  m.actions = {[self](Runtime& rt) {
                 (void)entity::viewEntity(rt, *self, entity::currentBrowse(rt, *self), "");
               },
               [row](Runtime& rt) {
                 if (table::Table* r = row(rt))
                   (void)viewRelated(rt, "nomm", 1, text(*r, col::CODMAT), "OP_NOMM");
               },
               [row](Runtime& rt) {
                 if (table::Table* r = row(rt))
                   (void)viewRelated(rt, "fac", 1, documentKey(*r), "OP_FAC");
               },
               [row](Runtime& rt) {
                 if (table::Table* r = row(rt))
                   (void)viewRelated(
                       rt, "lotm", 1,
                       text(*r, col::NRTRAN) + text(*r, col::CODMAT) + text(*r, col::GEST),
                       "OP_LOTM");
               },
               [row](Runtime& rt) {
                 if (table::Table* r = row(rt))
                   (void)viewRelated(rt, "tran", 1, text(*r, col::NRTRAN), "OP_TRAN");
               }};
  return m;
}

// Offers just the operations registered at this moment. With none of them the entries stay empty
// and exitBrowseDefinition drops the menu.
entity::MenuEntry listMenu(Runtime& rt) {
  entity::MenuEntry m;
  m.caption = " Listare selectiva ";
  auto add = [&](const std::string& caption, const char* name) {
    if (rt.registry().find(name)) m.entries.emplace_back(caption, name);
  };
  add("Loturi de iesire ", "FACR_PRINT");
  add("Liste utilizator ", "FACR_REPO");
  add("Export in Excel  ", "X_XLS");
  return m;
}

}  // namespace

entity::EntityDef exitBrowseDefinition(Runtime& rt, const entity::EntityDef& rows) {
  // Works on a copy: whatever is not set below is inherited from the rows' definition, and `rows`
  // itself stays unchanged.
  entity::EntityDef d = rows;
  d.title = "Loturi de iesire";
  d.opens.push_back("firm");
  d.opensIfCatalogued = {"firm", "loc"};
  d.columns = columns();
  table::Table* fac = rundata::area(rt, "fac");
  // Set 7 gets the delegate when fac has that field, and also when fac is not open; the field
  // counts only if fac was opened before this call, as FACR_ALL does.
  d.layouts = layouts(!fac || fac->fieldPos(col::DELEG));
  // The title takes the caption's first character: "3. Articole-clienti" gives "Loturi de iesire
  // [3]". A title already set is kept.
  for (entity::Layout& l : d.layouts)
    if (l.title.empty()) l.title = "Loturi de iesire [" + trimBlanks(l.caption.substr(0, 1)) + "]";
  d.menu.layouts = "Fereastra";
  d.menu.view = "";
  // The entry depends on the registration because editOther calls FACR_EDIT as a required
  // operation.
  d.menu.edit = rt.registry().find("FACR_EDIT") ? "Modificare" : "";
  // A row is changed only through the rows' own edit: its document's state
  // and flags decide, and the row and its header are saved together.
  d.editOther = [](Runtime& r, const std::string& arg) {
    // Only a logical true counts as saved; a result of any other type is reported as false.
    const Value saved = callByNameRequired(r, "FACR_EDIT", {Value::chr(arg)});
    return std::optional<bool>(saved.isLogical() && saved.logical());
  };
  d.menu.add = "";
  d.menu.create = "";
  d.menu.copy = "";
  d.menu.remove = "";
  d.menu.back = "Esc-revenire";
  d.lists.clear();
  // viewMenu must get `rows` and not `d`: it keeps the address, and `d` is a local of this
  // function.
  d.extraMenu = {viewMenu(rows), listMenu(rt)};
  // The list menu has to stay last in the line above, since back() tests and removes that one.
  if (d.extraMenu.back().entries.empty()) d.extraMenu.pop_back();
  // F3: the lots of the row's item and of its equivalents.
  d.browseKeys = {{key::F3, "F3         - Articole echivalente", [](Runtime& r, ui::Window&) {
                     table::Table* t = rundata::area(r, "facr");
                     ui::Toolkit* tk = entity::toolkitOf(r);
                     // At end of file there is no item to pass on, so the key does nothing and
                     // answers false.
                     if (!t || t->eof() || !tk || !r.registry().find("HLP_LOTME")) return false;
                     (void)callByName(r, "HLP_LOTME",
                                      {Value::num(3), Value::num(2), Value::num(tk->maxRow() - 2),
                                       Value::chr(text(*t, col::CODMAT)), Value::chr(""),
                                       Value::chr(""), Value::logical(false)});
                     return true;
                   }}};
  return d;
}

void registerExitBrowse(Registry& reg) {
  reg.addCallable("FACR_ALL", [](Runtime& rt, Args& a) {
    std::vector<std::string> opened;
    // openTables may fail after opening some of the tables; `opened` names them, and they are
    // closed on this path too.
    if (!rundata::openTables(rt, {"facr", "fac", "nomm", "lotm"}, &opened)) {
      rundata::closeTables(rt, opened);
      return Value::logical(false);
    }
    const entity::EntityRef rows = invoiceRowDefinition();
    // Needs the tables open: the definition looks at fac's fields, and the next line uses facr
    // without testing for null.
    entity::EntityDef d = exitBrowseDefinition(rt, *rows);
    table::Table& t = *rundata::area(rt, "facr");
    const int order = t.order();
    // Saved before the browse moves the table and put back before closeTables, while facr is still
    // open.
    const std::uint32_t at = t.eof() ? 0 : t.recNo();
    // A first argument that is not text is passed on as an empty operation.
    const bool shown = entity::allEntity(rt, d, a[0].isText() ? a[0].str() : "");
    (void)t.setOrder(order);
    if (at) (void)t.goTo(at);
    rundata::closeTables(rt, opened);
    return Value::logical(shown);
  });
}

}  // namespace qv::invoicing
