// The main menu as a table (see main_menu.h).
#include "programs/operations/main_menu.h"

#include <algorithm>
#include <cstddef>

#include "core/access.h"
#include "core/by_name.h"
#include "core/register_records.h"
#include "programs/operations/definable_menus.h"
#include "programs/startup/definable_files.h"

namespace qv::operations {

bool MainMenu::run(int entry, int row) const {
  if (entry < 1 || entry > static_cast<int>(actions.size())) return true;
  const auto& items = actions[static_cast<std::size_t>(entry - 1)];
  if (items.empty()) {
    const auto& act = own[static_cast<std::size_t>(entry - 1)];
    return act ? act() : true;
  }
  if (row >= 1 && row <= static_cast<int>(items.size())) items[static_cast<std::size_t>(row - 1)]();
  return true;
}

namespace {

// A row of box-drawing lines only: a separator.
bool isSeparator(const MenuRow& row) {
  return !row.caption.empty() && row.function.empty() &&
         row.caption.find_first_not_of('\xC4') == std::string::npos;
}

}  // namespace

MainMenu buildMainMenu(Runtime& rt, const std::vector<MenuPad>& pads,
                       const std::vector<MenuRow>& rows) {
  MainMenu menu;
  for (const MenuPad& pad : pads) {
    if (pad.ends || !pad.function.empty()) {
      if (!pad.ends && !isRegistered(rt, pad.function)) continue;
      std::function<bool()> act = [] { return false; };
      if (!pad.ends)
        act = [&rt, name = pad.function] {
          std::optional<Value> v = callByName(rt, name);
          return !(v && v->isLogical() && !v->logical());
        };
      menu.bar.push_back(ui::newBCmd(
          pad.caption, [](ui::Toolkit&, ui::Window&) { return Value::logical(false); }));
      menu.actions.emplace_back();
      menu.own.push_back(std::move(act));
      continue;
    }
    // The pad's present rows; a separator stands only between two of them.
    std::vector<const MenuRow*> present;
    for (const MenuRow& row : rows) {
      if (row.pad != pad.caption) continue;
      if (!row.function.empty() && !isRegistered(rt, row.function)) continue;
      if (isSeparator(row) && (present.empty() || isSeparator(*present.back()))) continue;
      present.push_back(&row);
    }
    while (!present.empty() && isSeparator(*present.back())) present.pop_back();
    std::vector<ui::PCmd> items;
    std::vector<std::function<void()>> actions;
    for (const MenuRow* r : present) {
      const MenuRow& row = *r;
      std::string caption = row.caption;
      if (static_cast<int>(caption.size()) < pad.width)
        caption.resize(static_cast<std::size_t>(pad.width), ' ');
      items.push_back(ui::newPCmd(std::move(caption), {}, row.shortcut));
      std::function<void()> run = row.action;
      if (!run) run = [&rt, name = row.function] { callByName(rt, name); };
      actions.push_back([&rt, row, run] {
        if (x_AccesTest(rt, row.op, row.context, gateTableOf(rt, row.alias))) run();
      });
    }
    if (items.empty()) continue;
    menu.bar.push_back(ui::newBCmd(pad.caption, std::move(items)));
    menu.actions.push_back(std::move(actions));
    menu.own.emplace_back();
  }
  return menu;
}

namespace {

// The pull-downs' widths that follow their definable files' names.
struct PadWidths {
  int catalogue, entry, exit, type;
};

// The program's own rows, in their order within each entry. Each row passes
// X_ACCESTEST with its own operation, context and table before it runs: the
// parameter text asks the special password, the commands the developer
// password besides (OP_GCMD). The developer's two rows (the commands, the
// tables) close "Tipuri", after its own rows and a separator.
std::vector<MenuRow> operationsRows(Runtime& rt, const OperationsMenuActions& actions) {
  return {
      {"Contab.", "Contare", 0, "OP_CEXP", {}, "V", "", "cexp"},
      {"Contab.", "Functii de conturi", 0, "OP_CNTS", {}, "V", "", "cnts"},
      {"Contab.", "Luna curenta", 0, "", actions.workingMonth, "E", "", "stat"},
      {"Tipuri", "Jurnale", 0, "OP_TJUR", {}, "V", "", "tjur"},
      {"Tipuri", "Documente", 0, "OP_TDOC", {}, "V", "", "tdoc"},
      {"Tipuri", "Dictionar", 0, "OP_DICT", {}, "V", "", "dict"},
      {"Tipuri", "Parametri", 0, "", actions.parameters, "E", "S_PARAM", "stat"},
      {"Tipuri", "Comenzi si utilitare", 0, "OP_GCMD", {}, "V", "", "gcmd"},
      {"Tipuri", "Tabele", 0, "H_DBFBROWSE", actions.tables, "V", "", ""},
      {"Intrari", "Receptii/Intrari  ", 0, "OP_TRAN", {}, "V", "", "tran"},
      {"Intrari", "Loturi de intrare ", 0, "OP_LOTM",
       [&rt] {
         callByName(rt, "OP_LOTM", {Value::chr(""), Value::chr("I")});
       },
       "V", "", "lotm"},
      {"Intrari", "Fise furnizori    ", 0, "OP_FURF", {}, "V", "", "furf"},
      {"Stocuri", "Loturi de stoc ", 0, "OP_LOTM",
       [&rt] {
         callByName(rt, "OP_LOTM", {Value::chr(""), Value::chr("S")});
       },
       "V", "", "lotm"},
      {"Iesiri", "Facturi/Iesiri  ", 0, "OP_FAC", {}, "V", "", "fac"},
      {"Iesiri", "Loturi de iesire", 0, "OP_FACR",
       [&rt] {
         callByName(rt, "OP_FACR", {Value::chr(""), Value::chr("")});
       },
       "V", "", "facr"},
      {"Iesiri", "Fise clienti    ", 0, "OP_FACF", {}, "V", "", "facf"},
      {"Stocuri", "Fise de magazie", 0, "OP_LOTF1",
       [&rt] { callByName(rt, getLotfv(rt) == 1 ? "OP_LOTF1" : "OP_LOTF0", {}); }, "V", "", "lotf"},
      {"Cataloage", "Nomenclator articole", 0, "OP_NOMM", {}, "V", "", "nomm"},
      {"Cataloage", "Grupe de articole", 0, "OP_GRM", {}, "V", "", "grm"},
      {"Cataloage", "Unitati de masura", 0, "OP_UM", {}, "V", "", "um"},
      {"Cataloage", "Taxe vamale", 0, "OP_VAMA", {}, "V", "", "vama"},
      {"Cataloage", "Cote TVA", 0, "OP_ICM", {}, "V", "", "icm"},
      {"Cataloage", "Accize", 0, "OP_ACC", {}, "V", "", "acc"},
      {"Cataloage", "Cursuri de schimb", 0, "OP_CSCH", {}, "V", "", "csch"},
      {"Cataloage", "Constante si functii", 0, "OP_CF", {}, "V", "", "cf"},
      {"Parti", "Firme", 0, "OP_FIRM", {}, "V", "", "firm"},
      {"Parti", "Persoane", 0, "OP_PER", {}, "V", "", "per"},
      {"Parti", "Gestiuni", 0, "OP_GEST", {}, "V", "", "gest"},
      {"Parti", "Sectii", 0, "OP_SECT", {}, "V", "", "sect"},
      {"Parti", "Localitati", 0, "OP_LOC", {}, "V", "", "loc"},
      {"Parti", "Judete", 0, "OP_JUD", {}, "V", "", "jud"},
      {"Parti", "Tari", 0, "OP_TARI", {}, "V", "", "tari"},
  };
}

MenuRow separator(const std::string& pad, int width) {
  return MenuRow{pad, xLine(width), 0, "", [] {}, "", "", ""};
}

// more after the row captioned caption (at the end when there is none).
void insertAfter(std::vector<MenuRow>& rows, const std::string& caption,
                 std::vector<MenuRow> more) {
  auto at = std::find_if(rows.begin(), rows.end(),
                         [&](const MenuRow& r) { return r.caption == caption; });
  rows.insert(at == rows.end() ? at : at + 1, more.begin(), more.end());
}

// A separator of the pull-down's width before the row captioned caption.
void separatorBefore(std::vector<MenuRow>& rows, const std::string& caption, int width) {
  auto at = std::find_if(rows.begin(), rows.end(),
                         [&](const MenuRow& r) { return r.caption == caption; });
  if (at != rows.end()) rows.insert(at, separator(at->pad, width));
}

// A separator and the files at the end of a pull-down, when any is active.
void insertAtEnd(Runtime& rt, std::vector<MenuRow>& rows, const std::string& pad, int width,
                 const std::vector<std::string>& files) {
  if (!anyActive(rt, files)) return;
  std::vector<MenuRow> more{separator(pad, width)};
  for (const std::string& code : files)
    for (MenuRow& r : definableRows(rt, pad, {code})) more.push_back(std::move(r));
  auto last =
      std::find_if(rows.rbegin(), rows.rend(), [&](const MenuRow& r) { return r.pad == pad; });
  rows.insert(last.base(), more.begin(), more.end());
}

// The suppliers' and customers' item lists close their pull-downs' own
// rows, after a separator, in a program that has them.
void insertClosing(Runtime& rt, std::vector<MenuRow>& rows, const std::string& caption, int width,
                   MenuRow row) {
  if (!isRegistered(rt, row.function)) return;
  insertAfter(rows, caption, {separator(row.pad, width), std::move(row)});
}

// The definable files: X2, then N9, N5, J_ in "Cataloage"; F5 after the
// lots, then F3 at the end of "Intrari"; C5 after the lots, then C3 at the
// end of "Iesiri"; X1, X3, N4, N6
// in "Tipuri".
void placeDefinableRows(Runtime& rt, std::vector<MenuRow>& rows, const PadWidths& w) {
  const std::vector<std::string> catalogueFiles = {"N9", "N5", "J_"};
  std::vector<MenuRow> more = definableRows(rt, "Cataloage", {"X2"});
  if (anyActive(rt, catalogueFiles)) {
    more.push_back(separator("Cataloage", w.catalogue));
    for (const std::string& code : catalogueFiles)
      for (MenuRow& r : definableRows(rt, "Cataloage", {code})) more.push_back(std::move(r));
  }
  insertAfter(rows, "Constante si functii", std::move(more));
  insertClosing(rt, rows, "Fise furnizori    ", w.entry,
                {"Intrari", "Furnizori/articole", 0, "OP_FURN", {}, "V", "", "furn"});
  insertClosing(rt, rows, "Fise clienti    ", w.exit,
                {"Iesiri", "Clienti/articole", 0, "OP_CLIE", {}, "V", "", "clie"});
  insertAfter(rows, "Loturi de intrare ", definableRows(rt, "Intrari", {"F5"}));
  insertAtEnd(rt, rows, "Intrari", w.entry, {"F3"});
  insertAfter(rows, "Loturi de iesire", definableRows(rt, "Iesiri", {"C5"}));
  insertAtEnd(rt, rows, "Iesiri", w.exit, {"C3"});
  // After the dictionary, closed by a separator before "Parametri".
  const std::vector<std::string> typeFiles = {"X1", "X3", "N4", "N6"};
  if (anyActive(rt, typeFiles)) {
    std::vector<MenuRow> files;
    for (const std::string& code : typeFiles)
      for (MenuRow& r : definableRows(rt, "Tipuri", {code})) files.push_back(std::move(r));
    files.push_back(separator("Tipuri", w.type));
    insertAfter(rows, "Dictionar", std::move(files));
  }
}

}  // namespace

MenuPlan operationsMenuPlan(Runtime& rt, const OperationsMenuActions& actions) {
  // The pull-downs with definable files as wide as their longest name.
  const PadWidths w{calcWidth(rt, {"N5", "N9", "J_", "X2"}, 20), calcWidth(rt, {"F3"}, 18),
                    calcWidth(rt, {"C3", "C5"}, 16), calcWidth(rt, {"X1", "X3", "N4", "N6"}, 9)};
  // The bar's entries in their fixed order; one without present rows (or
  // without its registered function) is absent.
  const std::vector<MenuPad> pads = {{"Cataloage", w.catalogue},
                                     {"Intrari", w.entry},
                                     {"Stocuri", 15},
                                     {"Iesiri", w.exit},
                                     {"Incasari/Plati", 0, false, "OP_INC"},
                                     {"Contab.", 21},
                                     {"Parti", 10},
                                     {"Tipuri", w.type},
                                     {"Terminare", 0, true}};
  std::vector<MenuRow> rows = operationsRows(rt, actions);
  // The separators that part the lots from the cards, the stocks' two
  // rows, and the organisation from the places.
  separatorBefore(rows, "Fise furnizori    ", w.entry);
  separatorBefore(rows, "Fise de magazie", 15);
  separatorBefore(rows, "Fise clienti    ", w.exit);
  separatorBefore(rows, "Localitati", 10);
  separatorBefore(rows, "Dictionar", w.type);
  separatorBefore(rows, "Comenzi si utilitare", w.type);
  placeDefinableRows(rt, rows, w);
  return {pads, rows};
}

}  // namespace qv::operations
