// The stock cards' browses. See stock_card_browse.h.
//
// Layer: stock.
#include "stock/stock_card_browse.h"

#include "core/by_name.h"
#include "core/columns/columns.h"
#include "core/rounding.h"
#include "core/textutil.h"
#include "entity/codes_help.h"
#include "entity/record/def_builders.h"
#include "entity/screen_parts.h"
#include "entity/screens.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"
#include "scripts/packages/package_menu.h"
#include "stock/receipt_data.h"
#include "stock/stock_card_extract.h"
#include "stock/stock_card_windows.h"
#include "ui/browse/browse.h"
#include "ui/toolkit/palette.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::stock {
namespace {

// Positions in the list made by columns(), also used as the column numbers in the layouts.
// kColumns must stay last because it sizes that list; a new column goes before it and needs its
// own entry in columns().
enum Col {
  kAccount,
  kGest,
  kGroup,
  kReceipt,
  kItem,
  kType,
  kTransfer,
  kNumber,
  kDate,
  kQty,
  kPrice,
  kColumns
};

std::vector<entity::BrowseColumn> columns() {
  using entity::columnOf;
  // Made at full size and filled by position, so the order of the assignments below does not
  // matter, but a position left out would keep a default column.
  std::vector<entity::BrowseColumn> c(kColumns);
  c[kAccount] = columnOf("    Cont   ", col::CONT);
  c[kGest] = columnOf("Gest", col::GEST);
  c[kGroup] = columnOf("Grupa ", col::GRUPA);
  c[kReceipt] = columnOf("Nr.rec", col::NRTRAN);
  c[kItem] = columnOf("  Cod articol  ", col::CODMAT);
  c[kType] = columnOf("T.doc", col::CODDOC);
  c[kTransfer] = columnOf("Tr", col::TRSF);
  c[kTransfer].helpRun = entity::codesOffered({"D - Da", "N - Nu"}, 1, "Transfer ?");
  c[kNumber] = columnOf("Nr.doc", col::NRDOC);
  c[kDate] = columnOf("Data doc", col::DATADOC);
  // The field name is empty because the value is computed below and not read from one field.
  c[kQty] = columnOf("Cant.Int/Ies", "", 0, "", false, "99999999.999");
  // One signed column for both directions: 10 in and 0 out shows 10.000, 0 in and 2.5 out shows
  // -2.500. Rounding to 3 decimals removes the binary residue of the subtraction and agrees with
  // the picture above.
  c[kQty].data = [](Runtime&, table::Table& t) {
    return Value::num(roundDecimal(num(t, col::CANTI) - num(t, col::CANTE), 3), 12, 3);
  };
  c[kPrice] = columnOf("Pret contab.", col::PUSTOC, 0, "", false, "999999999.99");
  return c;
}

// The per-account cards' columns: account, warehouse and group as grouped.
std::vector<int> accountColumns(const Grouping& g) {
  // Grouping by account and warehouse alone gives those two and the seven fixed columns, nine in
  // all; with the group as well there are ten. The receipt column does not appear in these cards.
  std::vector<int> shown;
  if (g.account) shown.push_back(kAccount);
  if (g.warehouse) shown.push_back(kGest);
  if (g.group) shown.push_back(kGroup);
  for (int c : {kItem, kType, kTransfer, kNumber, kDate, kQty, kPrice}) shown.push_back(c);
  return shown;
}

// After an extraction or a costing the browse starts again from the top,
// under the title of the period now extracted.
void fromTop(Runtime& rt, const entity::EntityDef& def, bool done) {
  ui::Toolkit* tk = ui::uiOf(rt);
  ui::Window* w = entity::currentBrowse(rt, def);
  // After a failed or abandoned run the browse keeps its place and title. There is also nothing to
  // do without a toolkit or an open browse, as when a script calls the operation outside the
  // screen.
  if (!done || !tk || !w) return;
  if (def.browseTitleOf && w->title) {
    w->title = def.browseTitleOf(rt);
    // The width between the two borders: left 0 and right 79 give 78.
    const int inner = w->right - w->left - 1;
    // The new title is kept in the window in any case, but painted here only if the window is
    // already on screen and has room inside. It is cut to the inner width and then centred over
    // all of it, which also wipes a longer old title.
    if (w->state == ui::WindowState::Drawn && inner > 0)
      tk->term().sayAttr(w->top + 1, w->left + 1,
                         h_PadC(w->title->substr(0, static_cast<std::size_t>(inner)), inner),
                         tk->attrOf(ui::kTitle));
  }
  ui::hfHome(*tk, *w);
}

std::string textOf(const Value& v) {
  return v.isText() ? v.str() : std::string();
}

// Builds the definition for both kinds of cards. The grouping g matters only to the per-account
// cards and lotGroupField only to the per-lot ones, where it puts the group in the place of the
// receipt.
entity::EntityRef makeEntity(bool perAccount, const Grouping& g, bool lotGroupField) {
  auto d = std::make_shared<entity::EntityDef>();
  d->alias = "lotf";
  d->title = "Fise de magazie";
  d->prefix = "LOTF";
  d->keyField = col::CHEIE;
  d->nameField = col::CODMAT;
  d->formTitle = "MISCARE";
  d->noun = "miscare";
  d->opens = {"lotf", "nomm", "tran", "lotm", "stat"};
  d->opensIfCatalogued = {"grm", "gest", "tjur", "tdoc", "cont", "firm"};
  d->columns = columns();
  const std::vector<int> shown =
      perAccount ? accountColumns(g) : std::vector<int>{kGest,   lotGroupField ? kGroup : kReceipt,
                                                        kItem,   kType,
                                                        kNumber, kDate,
                                                        kQty,    kPrice};
  // The last column goes first when the screen is too narrow.
  d->layouts = {{"Fise de magazie", shown, false, {static_cast<int>(shown.size()) - 1}}};
  // A new extraction may group otherwise: the columns follow it.
  if (perAccount)
    d->layouts.front().columnsNow = [](Runtime& rt) {
      // The letters are read again from the cards at each call; the g this definition was built
      // with would be out of date after an extraction with another grouping.
      return accountColumns(Grouping::fromLetters(periodOfCards(rt).letters));
    };
  d->layoutsWhen = [](Runtime&, table::Table&) { return false; };
  d->browseTitleOf = [perAccount](Runtime& rt) -> std::string {
    if (!perAccount) return "Fise de magazie";
    // Worked out on each call, which is how fromTop gets the new period after an extraction.
    const CardPeriod p = periodOfCards(rt);
    return "Fise de magazie: " + periodText(p.start, p.end);
  };
  d->viewOther = [](Runtime& rt, const std::string&) { return lotfView(rt); };
  // A plain pointer on purpose: these functions are stored inside the definition, and a shared
  // pointer held there would keep it alive for ever. It is valid as long as the definition itself,
  // so whoever runs the browse must hold on to that.
  const entity::EntityDef* self = d.get();
  d->operation = [self](Runtime& rt, const std::string& op, const std::string&) {
    if (op == "V") {
      (void)lotfView(rt);
      return;
    }
    // Editing, adding and deleting are swallowed without a message, since the rows are produced by
    // the extraction; letters not handled here go on to the template.
    if (op == "E" || op == "A" || op == "D") return;
    (void)entity::allEntity(rt, *self, op);
  };
  d->leaving = [](Runtime& rt) { leaveCards(rt); };
  // The package commands of the cards, after the lists.
  d->openMenu = packages::importExportOnOpen("LOTF");
  entity::MenuCaptions& m = d->menu;
  // Blank captions to go with the operation handler above, which ignores E, A and D.
  m.layouts = m.edit = m.add = m.remove = "";
  m.view = " Vizualizare ";
  m.lists = " Listare ";
  m.back = " Esc-revenire ";
  entity::MenuEntry extract;
  extract.caption = " Extragere ";
  extract.beforeLists = true;
  if (perAccount) {
    // Entries and actions are paired by position: the first runs lotfInc with 1 for the current
    // month, the second with 2 for a chosen period. Both carry the same function name, so
    // reordering one list without the other would swap them.
    extract.entries = {{"Luna curenta", "LOTF_INC"}, {"Perioada    ", "LOTF_INC"}};
    extract.actions = {[self](Runtime& rt) { fromTop(rt, *self, lotfInc(rt, 1)); },
                       [self](Runtime& rt) { fromTop(rt, *self, lotfInc(rt, 2)); }};
    entity::MenuEntry costing;
    costing.caption = " Calcul iesiri ";
    costing.beforeLists = true;
    costing.entries = {{"C.M.P. lunar", "LOTF_CMPL"}};
    costing.actions = {[self](Runtime& rt) { fromTop(rt, *self, lotfCmpl(rt)); }};
    d->extraMenu = {extract, costing};
    // The closing number tells the LOTF_PRINT lists apart. The per-account cards use 1 to 4 and
    // the per-lot cards 10 to 16, so a new list needs a number free in both.
    d->lists = {{"Balanta sintetica    ", "", "", {}, "LOTF_PRINT", 1},
                {"Balanta analitica    ", "", "", {}, "LOTF_PRINT", 2},
                {"Balanta analitica/A4 ", "", "", {}, "LOTF_PRINT", 3},
                {"Lista de inventariere", "", "", {}, "LOTF_PRINT", 4},
                {"Liste utilizator     ", "", "", {}, "LOTF_REPO", 0},
                {"Export in Excel      ", "", "", {}, "X_XLS", 0}};
  } else {
    // The per-lot cards have a single extraction, with no choice of month or period, and no
    // costing entry.
    extract.entries = {{"Extragere", "LOTF_INC"}};
    extract.actions = {[self](Runtime& rt) { fromTop(rt, *self, lotfIncByLot(rt)); }};
    d->extraMenu = {extract};
    d->lists = {{"Miscari-fara defalcare pe luni", "", "", {}, "LOTF_PRINT", 10},
                {"       -cu   defalcare pe luni", "", "", {}, "LOTF_PRINT", 11},
                {"Fise   -fara defalcare pe luni", "", "", {}, "LOTF_PRINT", 12},
                {"       -cu   defalcare pe luni", "", "", {}, "LOTF_PRINT", 13},
                {"Balanta analitica             ", "", "", {}, "LOTF_PRINT", 14},
                {"Balanta sintetica             ", "", "", {}, "LOTF_PRINT", 15},
                {"Lista de inventariere         ", "", "", {}, "LOTF_PRINT", 16},
                {"Liste utilizator              ", "", "", {}, "LOTF_REPO", 0},
                {"Export in Excel               ", "", "", {}, "X_XLS", 0}};
  }
  return d;
}

// The browse of the cards in lotf, opened exclusively for the run.
bool opCards(Runtime& rt, bool perAccount, const std::string& op) {
  if (!openCards(rt)) return false;
  // Read once lotf is open and before the definition is made, because the letters decide its
  // columns.
  const CardPeriod p = periodOfCards(rt);
  // With the field present, letters "DN" show the group, being shorter than three, while a third
  // letter "L" shows the receipt. Without the field the receipt is shown whatever the letters.
  table::Table* t = area(rt, "lotf");
  // Per-lot cards show the group when lotf has the field and the rows no
  // receipt (the code's third letter is not "L").
  const bool groupField =
      t && t->fieldPos(col::GRUPA) != 0 && (p.letters.size() < 3 || p.letters[2] != 'L');
  // Held in a local until the browse ends, as the menu actions point back into this definition.
  entity::EntityRef def = makeEntity(perAccount, Grouping::fromLetters(p.letters), groupField);
  const bool done = entity::opEntity(rt, *def, op, "");
  // Runs whatever the browse returned, so that lotf does not stay open exclusively after it.
  closeTables(rt, {"lotf"});
  return done;
}

}  // namespace

// Makes the definition from given letters without opening lotf. The per-lot form therefore does
// not test for the group field and shows the group column.
entity::EntityRef cardBrowseEntity(bool perAccount, const std::string& letters) {
  return makeEntity(perAccount, Grouping::fromLetters(letters), true);
}

void registerCardBrowse(Registry& reg) {
  reg.addCallable("OP_LOTF1", [](Runtime& rt, Args& a) {
    return Value::logical(opCards(rt, true, textOf(a[0])));
  });
  reg.addCallable("OP_LOTF0", [](Runtime& rt, Args& a) {
    return Value::logical(opCards(rt, false, textOf(a[0])));
  });
  // LOTF_INC(1|2): the per-account extraction; without an argument the
  // per-lot one.
  reg.addCallable("LOTF_INC", [](Runtime& rt, Args& a) {
    if (a[0].isNum()) return Value::logical(lotfInc(rt, static_cast<int>(a[0].num())));
    return Value::logical(lotfIncByLot(rt));
  });
  reg.addCallable("LOTF_CMPL", [](Runtime& rt, Args&) { return Value::logical(lotfCmpl(rt)); });
  // Both names run the same row view that the browse uses for "V".
  reg.addCallable("LOTF1_VIEW", [](Runtime& rt, Args&) { return Value::logical(lotfView(rt)); });
  reg.addCallable("LOTF0_VIEW", [](Runtime& rt, Args&) { return Value::logical(lotfView(rt)); });
  // The user list reports of the report-form family "LOTFU".
  reg.addCallable("LOTF_REPO", [](Runtime& rt, Args&) {
    // X_REPO is looked up by name when called; if no value comes back the result is false,
    // otherwise its own value is passed on unchanged.
    std::optional<Value> r = callByName(
        rt, "X_REPO",
        {Value::chr("lotf"), Value::chr("LOTFU"), Value::chr("Fise magazie (utilizator)")});
    return r ? *r : Value::logical(false);
  });
}

}  // namespace qv::stock
