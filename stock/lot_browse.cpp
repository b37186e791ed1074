// The lot browses. See lot_browse.h.
//
// Layer: stock.
#include "stock/lot_browse.h"

#include <cmath>

#include "core/by_name.h"
#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/rounding.h"
#include "entity/codes_help.h"
#include "entity/record/def_builders.h"
#include "entity/record/lookup.h"
#include "entity/register_entity.h"
#include "entity/screen_parts.h"
#include "entity/screens.h"
#include "output/listdriver_browse.h"
#include "platform/term/keys.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"
#include "stock/lot_lists.h"
#include "stock/lot_pickers.h"
#include "stock/lot_window.h"
#include "stock/receipt_data.h"
#include "ui/browse/browse.h"
#include "ui/list/listwin.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::stock {
namespace {

// ---- Columns -------------------------------------------------------------
// Every column a window set shows; the sets list them by these names.
enum Col {
  // These values are indexes into the vector that columns() fills, so their order is free but
  // kColumns must stay last as the count. A new name also needs its entry in columns(), or a set
  // that lists it shows a default column.
  kState,
  kJournal,
  kGest,
  kItem,
  kType,
  kNumber,
  kDate,
  kBook,
  kIn,
  kItemName,
  kRemarks,
  kSupplier,
  kLocality,
  kPurchase,
  kGroup,
  kAccount,
  kOrder,
  kCentre,
  kName,
  kStock,
  kExpiry,
  kDelivery,
  kKind,
  kMethod,
  kGestType,
  kColumns
};

constexpr char kPrice[] = "9999999.99";
// Ten characters with three decimals, the same size as the number the stock column computes.
constexpr char kQuantity[] = "999999.999";

// A field of the lot's receipt; tran comes back to the record and order it
// had (guarantee 2). NIL when the receipt is missing.
Value receiptValue(Runtime& rt, table::Table& lot, const char* field) {
  table::Table* tran = area(rt, "tran");
  if (!tran || !tran->fieldPos(field)) return Value();
  const std::string number = text(lot, col::NRTRAN);
  // While tran already stands on the lot's receipt, nothing moves. This spares the seek when
  // several columns of one row ask for receipt fields.
  if (!tran->eof() && text(*tran, col::NRTRAN) == number) return tran->get(tran->fieldPos(field));
  const int order = tran->order();
  // Record 0 stands for the end of the table, which has no record to go back to by number.
  const std::uint32_t at = tran->eof() ? 0 : tran->recNo();
  (void)tran->setOrder(1);
  Value v;
  if (tran->seek(Value::chr(number), table::SeekMode::Exact).ok() && tran->found())
    v = tran->get(tran->fieldPos(field));
  (void)tran->setOrder(order);
  // The order is set back first, so that goBottom and skip work in the caller's order. Going past
  // the last record brings back the end-of-table state that 0 recorded.
  if (at) {
    (void)tran->goTo(at);
  } else {
    (void)tran->goBottom();
    (void)tran->skip(1);
  }
  return v;
}

// A value that is not text, such as the NIL of a missing receipt, becomes blanks: width 5 gives
// five of them, so the column keeps its width.
Value padded(const Value& v, int width) {
  return Value::chr(
      padRight(v.isText() ? v.str() : std::string(), static_cast<std::size_t>(width)));
}

entity::BrowseColumn computed(const std::string& heading,
                              std::function<Value(Runtime&, table::Table&)> data,
                              const std::string& picture = "") {
  // The column is built with an empty field name, since its values come from the function set on
  // the next line.
  entity::BrowseColumn c = entity::columnOf(heading, "", 0, "", false, picture);
  c.data = std::move(data);
  return c;
}

entity::BrowseColumn fromReceipt(const std::string& heading, const char* field, int width) {
  // The lambda keeps the pointer and not a copy of the text, so the field name must live as long
  // as the column. The col:: constants used here do.
  return computed(heading, [field, width](Runtime& rt, table::Table& t) {
    return padded(receiptValue(rt, t, field), width);
  });
}

// The name of the lot's item (30 blanks for an unknown one).
Value itemName(Runtime& rt, table::Table& lot) {
  return padded(
      entity::lookupAlias(rt, "nomm", col::COD, 1, col::DENUM, text(lot, col::CODMAT)).name, 30);
}

// The locality of the lot's supplier: a firm's or a person's.
Value supplierLocality(Runtime& rt, table::Table& lot) {
  const std::string kind = trimBlanks(receiptValue(rt, lot, col::TIPFURN).str());
  const Value code = receiptValue(rt, lot, col::FURNIZOR);
  Value name;
  // The supplier's kind picks the table and its key: F looks in firm by COD, P in per by MARCA.
  // Another kind, a missing receipt or a table that is not open leaves the name NIL, and padded
  // turns that into 20 blanks.
  if (code.isText() && (kind == "F" || kind == "P")) {
    const char* alias = kind == "F" ? "firm" : "per";
    const char* key = kind == "F" ? col::COD : col::MARCA;
    if (area(rt, alias))
      name = entity::lookupAlias(rt, alias, key, 1, col::LOCALITATE, code.str()).name;
  }
  return padded(name, 20);
}

std::vector<entity::BrowseColumn> columns() {
  using entity::columnOf;
  // The vector has its full size from the start, so each column is assigned by its Col name and
  // the order of the lines below does not matter.
  std::vector<entity::BrowseColumn> c(kColumns);
  c[kState] = computed("St", [](Runtime& rt, table::Table& t) {
    return padded(receiptValue(rt, t, col::STARE), 2);
  });
  c[kState].filter = "V";
  c[kJournal] = fromReceipt("Jurn.", col::NRJUR, 5);
  c[kGest] = columnOf("Gest", col::GEST, 2);
  c[kItem] = columnOf("  Cod articol  ", col::CODMAT, 3);
  c[kType] = fromReceipt("T.doc", col::TIPDCM, 5);
  c[kNumber] = columnOf("Nr.rec", col::NRTRAN, 1);
  c[kDate] = computed("Data rec", [](Runtime& rt, table::Table& t) {
    const Value v = receiptValue(rt, t, col::DATAINT);
    // A missing receipt gives an empty date instead of NIL, so the column holds dates on every
    // row.
    return v.isDate() ? v : Value::date(Date{});
  });
  c[kBook] = columnOf("Pret cont.", col::PCONT, 0, "", false, kPrice);
  c[kIn] = columnOf("  Intrat  ", col::STOCI, 0, "", false, kQuantity);
  c[kItemName] = computed("Denumire articol              ", &itemName);
  c[kRemarks] = columnOf("Observatii      ", col::OBS);
  c[kSupplier] = computed("Furnizor ", [](Runtime& rt, table::Table& t) {
    const Value kind = receiptValue(rt, t, col::TIPFURN);
    const Value code = receiptValue(rt, t, col::FURNIZOR);
    // Without a receipt the kind is NIL and the cell is blank. Otherwise kind and code are joined:
    // F and 12 show as F-12, filled to nine characters.
    if (!kind.isText()) return Value::chr(std::string(9, ' '));
    return padded(Value::chr(kind.str() + "-" + code.str()), 9);
  });
  c[kLocality] = computed("Localitate          ", &supplierLocality);
  c[kPurchase] = columnOf("Pret cump.", col::PACH, 0, "", false, kPrice);
  c[kGroup] = columnOf("Grupa ", col::GRUPA);
  c[kAccount] = columnOf("Cont stoc  ", col::CONT);
  c[kOrder] = fromReceipt("Nr.comanda  ", col::NRCMD, 12);
  c[kCentre] = columnOf("Centru     ", col::CENTLOT);
  c[kName] = computed("Denumire                      ", &itemName);
  c[kStock] = computed(
      "   Stoc   ",
      [](Runtime&, table::Table& t) {
        // The stock is what came in less what went out: 10 in and 4.5 out leave 5.5. Rounding to
        // three decimals removes the tiny remainders that binary subtraction leaves, so a used-up
        // lot shows zero.
        return Value::num(roundDecimal(num(t, col::STOCI) - num(t, col::IESIRI), 3), 10, 3);
      },
      kQuantity);
  c[kExpiry] = columnOf("Data exp", col::DATAEXP);
  c[kDelivery] = columnOf("Pret livr.", col::PLIV, 0, "", false, kPrice);
  c[kKind] = columnOf("Prv", col::TIP);
  c[kKind].helpRun = entity::codesOffered(
      {"I - din import", "C - din comert/de la producator/de la executant intern",
       "P - din productie proprie", "S - servicii, lucrari proprii"},
      1);
  c[kMethod] = columnOf("MetS", col::METSTOC);
  c[kMethod].helpRun =
      entity::codesOffered({"     - pret fix", "CMPL - cost mediu ponderat lunar"}, 4);
  // TIPGEST is read from the lot itself, unlike the T.doc column, whose type comes from the
  // receipt.
  c[kGestType] = columnOf("Tip", col::TIPGEST);
  return c;
}

// The supplementary fields' sets: Jurn., T.doc, Nr.rec, Data rec, Gest, Cod
// articol, Denumire, Observatii (and the stock); while they do not fit, T.doc,
// Data rec, Observatii, Denumire and Jurn. are dropped in that order.
entity::Layout supplementary(const std::string& caption, bool withStock) {
  // The last list holds positions in this set's own column list, not Col values: 1 is T.doc, 3 the
  // date, 7 the remarks, 6 the name and 0 the journal. Changing the columns means changing these
  // numbers with them.
  entity::Layout l{caption,
                   {kJournal, kType, kNumber, kDate, kGest, kItem, kName, kRemarks},
                   true,
                   {1, 3, 7, 6, 0}};
  // The stock goes to the end, at position 8, so the drop positions above stay right.
  if (withStock) l.columns.push_back(kStock);
  return l;
}

std::vector<entity::Layout> receiptLayouts() {
  return {
      {"1. Loturi de intrare", {kState, kJournal, kGest, kItem, kType, kNumber, kDate, kBook, kIn}},
      {"2. Loturi-denumiri", {kState, kGest, kItemName, kBook, kIn, kRemarks}},
      {"3. Loturi-furnizori",
       {kState, kJournal, kGest, kItem, kNumber, kDate, kSupplier, kPurchase, kIn}},
      {"4. Loturi-furnizori-localitate",
       {kState, kItem, kNumber, kSupplier, kLocality, kPurchase, kIn}},
      {"5. Loturi-conturi", {kGest, kItem, kGroup, kAccount, kType, kNumber, kDate, kBook}},
      {"6. Loturi-comenzi", {kState, kGest, kItem, kOrder, kNumber, kDate, kPurchase, kIn}},
      {"7. Loturi-centre", {kState, kGest, kItem, kCentre, kNumber, kDate, kPurchase, kIn}},
      supplementary("8. Campuri suplimentare", false),
  };
}

std::vector<entity::Layout> stockLayouts(bool simple) {
  // The simple-invoicing edition shows the delivery price for the book price.
  const int price = simple ? kDelivery : kBook;
  std::vector<entity::Layout> l = {
      {"1. Loturi de stoc ", {kState, kGest, kItem, kNumber, price, kStock, kExpiry, kRemarks}},
      {"2. Loturi-denumiri", {kState, kGest, kName, price, kStock, kRemarks}},
  };
  // The simple edition has just the first two sets; the others go on to number 6.
  if (simple) return l;
  l.push_back({"3. Loturi-livrare ",
               {kState, kGest, kItem, kNumber, kDelivery, kStock, kExpiry, kRemarks}});
  l.push_back({"4. Contabilitate  ",
               {kState, kGest, kItem, kGroup, kKind, kMethod, kGestType, kAccount, kBook, kStock}});
  l.push_back(
      {"5. Centre         ", {kState, kGest, kItem, kNumber, kDelivery, kStock, kExpiry, kCentre}});
  l.push_back(supplementary("6. Campuri suplimentare", true));
  return l;
}

// ---- Operations ------------------------------------------------------------

// Hides the receipt form's variables of an outer screen (guarantee 1): the
// browse's lots belong to many receipts.
struct BrowseFrame {
  // The frame is made before the constructor's body declares the names, so they belong to it. They
  // go when it ends, and the outer screen's variables are visible again.
  Runtime::Frame frame;
  explicit BrowseFrame(Runtime& rt) : frame(rt, "LOTM_ALL") {
    for (const char* v : {"TRAN_NRTRAN", "TRAN_NB_UPD", "TRAN_FL"}) rt.declarePrivate(v);
  }
};

bool edition(Runtime& rt, const char* hook) {
  return callByNameTrue(rt, hook);
}

// The lot's views: "" the lot, "a" its item, "r" its receipt.
bool viewOf(Runtime& rt, const entity::EntityDef& def, const std::string& arg) {
  // The receipt is brought along first, because the "r" view works on the current record of tran.
  followLotReceipt(rt);
  if (arg == "a") {
    viewLotItem(rt);
  } else if (arg == "r") {
    table::Table* tran = area(rt, "tran");
    // A lot without a receipt, or an OP_TRAN call that gives no result, ends in a beep. The
    // function still returns true.
    if (!tran || tran->eof() || !callByName(rt, "OP_TRAN", {Value::chr("V")}))
      ui::uiOf(rt)->beepErr();
  } else {
    (void)lotView(rt, entity::currentBrowse(rt, def));
  }
  return true;
}

// The lots the browse shows, as the table's filter while `run` runs
// (guarantee 3).
std::function<void(Runtime&)> overBrowse(const entity::EntityDef* def, const char* name) {
  return [def, name](Runtime& rt) {
    // The scope lives to the end of the lambda, so the filter covers the whole run of the named
    // callable and is released after it.
    output::ListTableScope shown(rt, entity::currentBrowse(rt, *def), true);
    (void)callByName(rt, name);
  };
}

// The record operations of the dispatcher on the current lot (or, for an
// add and a delete of all, the receipt on tran).
void operation(Runtime& rt, const entity::EntityDef& def, const std::string& op) {
  // Adding and deleting all come before the check for a current lot, so they also work when the
  // browse is empty. Case matters: "d" deletes all, "D" the current lot.
  if (op == "A") {
    (void)lotAdd(rt);
    return;
  }
  if (op == "d") {
    (void)lotDeleteAll(rt);
    return;
  }
  table::Table* t = area(rt, "lotm");
  if (op == "V" || op == "E" || op == "D") {
    // Viewing, editing and deleting need a lot under the cursor; at the end of the table they do
    // nothing.
    if (!t || t->eof()) return;
    followLotReceipt(rt);
    if (op == "V")
      (void)lotView(rt);
    else if (op == "E")
      (void)lotEdit(rt);
    else
      (void)lotDelete(rt);
    return;
  }
  // Every other operation goes to the general browse, inside a frame that hides the receipt form's
  // variables.
  BrowseFrame frame(rt);
  (void)entity::allEntity(rt, def, op);
}

entity::EntityRef makeEntity(LotMode mode) {
  auto d = std::make_shared<entity::EntityDef>();
  const bool receipts = mode == LotMode::Receipts;
  d->alias = "lotm";
  d->title = "Loturi de intrare/stoc";
  d->prefix = "LOTM";
  d->keyField = col::NRTRAN;
  d->nameField = col::CODMAT;
  d->formTitle = "LOT DE INTRARE/STOC";
  d->noun = "lot";
  d->opens = {"lotm", "nomm", "tran", "um", "grm",  "tjur",
              "tdoc", "dict", "csch", "cf", "funi", "icm"};
  // These tables may be absent, so code that reads them checks first, as supplierLocality does
  // with area().
  d->opensIfCatalogued = {"gest", "firm", "loc", "tari", "jud", "per", "u3", "f5", "cont"};
  d->columns = columns();
  d->layouts = receipts ? receiptLayouts() : stockLayouts(mode == LotMode::Simple);
  const std::string title = receipts ? "Loturi de intrare" : "Loturi de stoc";
  d->browseTitleOf = [title](Runtime&) { return title; };
  d->pickColumns = {kNumber, kItem, kGest, kStock};
  // The simple-invoicing edition: the lots of the workstation's warehouses.
  d->afterOpen = [mode](Runtime& rt) {
    // The filter is set only where the hook is registered; otherwise the simple edition shows the
    // lots of every warehouse.
    if (mode == LotMode::Simple && rt.registry().find("H_GESTALLOWED")) {
      table::Table* t = area(rt, "lotm");
      t->setFilter(
          [&rt, t] {
            // The hook is asked for each record the filter tests, with that lot's own warehouse.
            // The lambda holds rt by reference and t by pointer, so both must outlive the filter.
            return callByNameTrue(rt, "H_GESTALLOWED", {Value::chr(text(*t, col::GEST))});
          },
          "H_GESTALLOWED(GEST)");
      (void)t->goTop();
    }
    return true;
  };
  // The callbacks below are stored in the definition and point back to it with a plain pointer. A
  // shared pointer there would make the definition own itself, and it would never be freed.
  const entity::EntityDef* self = d.get();
  // In edition O the view is one command: the lot.
  auto notOperator = [](Runtime& rt) { return !edition(rt, "X_QBRANO"); };
  d->viewModes = {{"Lot de intrare", "", notOperator},
                  {"Vizualizare articol", "a", notOperator},
                  {"Receptie/document intrare", "r", notOperator}};
  d->viewOther = [self](Runtime& rt, const std::string& arg) { return viewOf(rt, *self, arg); };
  d->editOther = [](Runtime& rt, const std::string&) -> std::optional<bool> {
    followLotReceipt(rt);
    return lotEdit(rt, true);
  };
  d->operation = [self](Runtime& rt, const std::string& op, const std::string&) {
    operation(rt, *self, op);
  };
  entity::MenuCaptions& m = d->menu;
  m.add = m.remove = "";
  if (receipts) {
    m.layouts = " Fereastra ";
    m.view = " Vizualizare ";
    m.edit = "";
    m.lists = " Listare selectiva ";
    m.back = " ESC-revenire ";
    d->lists = {{"Loturi de intrare", "", "", {}, "LOTM_PRINT", 1},
                {"Intrari pe articole", "", "", {}, "LOTM_PRINT", 7},
                {"Liste utilizator ", "", "", {}, "LOTM_REPO", 0},
                {"Export in Excel  ", "", "", {}, "X_XLS", 0}};
    // The receipts browse ends here, without the transfer, the recalculations and the F3 key that
    // the stock browses get.
    return d;
  }
  m.layouts = "Fereastra";
  m.view = " Vizualizare ";
  m.edit = "Modificare";
  m.lists = "Listare sel";
  m.back = "Revenire";
  entity::MenuEntry transfer{"Transfer", "LOTM_TRANSF", {}, true};
  entity::MenuEntry fixes;
  fixes.beforeLists = true;
  // Browses by cost offer only the price recalculation; the others also get LOTM_CONT for groups
  // and accounts.
  if (mode == LotMode::StockByCost) {
    fixes.caption = "Modificare sel";
    fixes.entries = {{"Recalculare preturi", "LOTM_MODPVIN"}};
    fixes.actions = {overBrowse(self, "LOTM_MODPVIN")};
  } else {
    fixes.caption = "Modificari sel";
    fixes.entries = {{"Recalculare selectiva preturi", "LOTM_MODPVIN"},
                     {"Modificare grupe+conturi de stoc", "LOTM_CONT"}};
    // The actions stand in the same order as the entries above, so an entry added to one list
    // needs its partner in the other.
    fixes.actions = {overBrowse(self, "LOTM_MODPVIN"), overBrowse(self, "LOTM_CONT")};
  }
  d->extraMenu = {transfer, fixes};
  d->lists = {{"Catalog preturi ", "", "", {}, "LOTM_PRINT", 2},
              {"Stocuri         ", "", "", {}, "LOTM_PRINT", 3},
              {"Valori stocuri/1", "", "", {}, "LOTM_PRINT", 4},
              {"Valori stocuri/2", "", "", {}, "LOTM_PRINT", 5},
              {"Loturi de stoc  ", "", "", {}, "LOTM_PRINT", 6},
              {"Liste utilizator", "", "", {}, "LOTM_REPO", 0},
              {"Export in Excel  ", "", "", {}, "X_XLS", 0}};
  // F3: the lots of the item's equivalent items.
  d->browseKeys = {{key::F3, "F3         - Articole echivalente", [](Runtime& rt, ui::Window&) {
                      table::Table* t = area(rt, "lotm");
                      // With no current lot there is no item to look up, and the key returns false
                      // without opening anything.
                      if (!t || t->eof()) return false;
                      ui::Toolkit& tk = *ui::uiOf(rt);
                      (void)hlpLotme(rt, 3, 2, tk.maxRow() - 2, text(*t, col::CODMAT), "", false);
                      return true;
                    }}};
  return d;
}

// The mode of the run (X_INTSTOC) and the edition: the definition to use.
struct LotEntities {
  // The four definitions are built once and kept here, so the reference that of() returns stays
  // valid as long as this object.
  entity::EntityRef receipts = makeEntity(LotMode::Receipts);
  entity::EntityRef stock = makeEntity(LotMode::Stock);
  entity::EntityRef byCost = makeEntity(LotMode::StockByCost);
  entity::EntityRef simple = makeEntity(LotMode::Simple);

  const entity::EntityDef& of(Runtime& rt, const std::string& mode) const {
    if (trimBlanks(mode) == "I") return *receipts;
    if (edition(rt, "X_FSIMPL")) return *simple;
    const Value code = rt.getVar("H_APPLCODE");
    // Code R alone is not enough: if cnts is catalogued, facr must also be open. With cnts
    // catalogued and facr closed, the plain stock browse is used.
    if (code.isText() && trimBlanks(code.str()) == "R" &&
        (!catalogued(rt, "cnts") || area(rt, "facr")))
      return *byCost;
    return *stock;
  }
};

std::string textOf(const Value& v) {
  return v.isText() ? v.str() : std::string();
}

}  // namespace

entity::EntityRef lotBrowseEntity(LotMode mode) {
  // Each call builds a new definition, separate from those that registerLotBrowse keeps.
  return makeEntity(mode);
}

void registerLotBrowse(Registry& reg) {
  // Both callables below hold this pointer, so the definitions live as long as one of them is
  // registered.
  auto lots = std::make_shared<LotEntities>();
  entity::registerEntity(reg, lots->stock);
  // OP_LOTM(cOp, cMode): the mode held in X_INTSTOC while it runs.
  reg.addCallable("OP_LOTM", [lots](Runtime& rt, Args& a) {
    const std::string mode = textOf(a[1]);
    Runtime::Frame frame(rt, "OP_LOTM");
    // The mode is declared inside the new frame, so it ends with this call. A LOTM_ALL started
    // meanwhile reads it and chooses the same definition.
    rt.declarePrivate("X_INTSTOC", Value::chr(mode));
    return Value::logical(entity::opEntity(rt, lots->of(rt, mode), textOf(a[0]), mode));
  });
  reg.addCallable("LOTM_ALL", [lots](Runtime& rt, Args&) {
    BrowseFrame frame(rt);
    // A mode variable that holds no text counts as blank, which leads to one of the stock browses.
    return Value::logical(entity::allEntity(rt, lots->of(rt, textOf(rt.getVar("X_INTSTOC"))), ""));
  });
  registerLotLists(reg);
  // The user list reports of the report-form family "LOTMU".
  reg.addCallable("LOTM_REPO", [](Runtime& rt, Args&) {
    std::optional<Value> r = callByName(
        rt, "X_REPO", {Value::chr("lotm"), Value::chr("LOTMU"), Value::chr("Loturi (utilizator)")});
    // If X_REPO gives no result, the caller gets false.
    return r ? *r : Value::logical(false);
  });
}

}  // namespace qv::stock
