// qv_browse_demo: a browse over an article table with a form to change a
// record, on the real terminal, driven by the end-to-end run under tmux.
//
// Layer: ui (test program). `qv_browse_demo <dir>` makes <dir>/ARTICOLE.DBF
// (CODE, NAME, PRICE, NB_UPD; index ARTCOD.NTX on CODE) when it is absent,
// then browses it: typed filters under Cod (index range), Denumire and Pret;
// Enter opens the highlighted article in a form (name required, price in
// 0.01..99999.99); Ctrl-W or Enter on the last field saves it under the
// update counter; Esc ends the program.
#include <cstdio>
#include <memory>
#include <string>

#include "platform/os/env.h"
#include "platform/table/table.h"
#include "platform/term/keys.h"
#include "ui/browse/browse.h"
#include "ui/demo/demo_terminal.h"
#include "ui/form/form.h"
#include "ui/form/record_save.h"
#include "ui/toolkit/toolkit.h"

namespace {

using namespace qv;

// Builds a small article table with its index if the table cannot be opened, then browses it on
// the terminal until the browse window ends. One Table object, opened in main, serves the columns,
// the Enter action and the save, so it is declared before the windows that refer to it and closed
// after the browse returns. Enter copies the highlighted record into shared values, lets a form
// edit those copies, and writes them back through saveRecord only if the form ends with logical
// true.
table::FieldDesc field(const char* name, char type, int width, int dec = 0) {
  table::FieldDesc f;
  f.name = name;
  f.type = type;
  f.width = width;
  f.dec = dec;
  return f;
}

// Creates the file, then opens it through a second call to fill it. The handle is local, so it is
// released on return, before main opens the table for the browse.
bool makeTable(const std::string& path, const std::string& index) {
  if (!table::Table::create(Env::posix(), path,
                            {field("CODE", 'C', 6), field("NAME", 'C', 24),
                             field("PRICE", 'N', 10, 2), field("NB_UPD", 'N', 3)})
           .ok())
    return false;
  std::unique_ptr<table::Table> t;
  if (!table::Table::open(Env::posix(), path, {true, false}, &table::fieldKeyCompiler(), &t).ok())
    return false;
  const char* names[] = {"Surub M6",  "Surub M8",  "Piulita M6", "Piulita M8",  "Saiba 6",
                         "Saiba 8",   "Diblu 6",   "Diblu 8",    "Cui 50",      "Cui 80",
                         "Holzsurub", "Balama 60", "Lacat mic",  "Lacat mare",  "Cheie fixa",
                         "Patent",    "Clesti",    "Ciocan",     "Surubelnita", "Banda izol."};
  int i = 0;
  for (const char* n : names) {
    char code[8];
    // The counter is raised before use, so the rows run from A001 at 1.5 * 1 = 1.50 to A020 at 1.5
    // * 20 = 30.00.
    std::snprintf(code, sizeof code, "A%03d", ++i);
    if (!t->append().ok()) return false;
    t->put(1, Value::chr(code));
    t->put(2, Value::chr(n));
    t->put(3, Value::num(1.5 * i, 10, 2));
    t->put(4, Value::num(0, 3, 0));
  }
  // The index is built after the appends, over rows that already hold their codes; the flush runs
  // only if that succeeded.
  return t->createIndex(index, "CODE").ok() && t->flush().ok();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "Folosire: qv_browse_demo <catalog>\n");
    return 1;
  }
  std::string dir = std::string(argv[1]) + "/";
  std::string path = dir + "ARTICOLE.DBF", index = dir + "ARTCOD.NTX";
  {
    std::unique_ptr<table::Table> probe;
    // makeTable runs only when the open fails, and the message appears only if it fails as well.
    // The braces drop the probe handle before the table is opened again below.
    if (!table::Table::open(Env::posix(), path, {false, true}, &table::fieldKeyCompiler(), &probe)
             .ok() &&
        !makeTable(path, index)) {
      std::fprintf(stderr, "Tabela demonstrativa nu poate fi creata in %s\n", dir.c_str());
      return 1;
    }
  }
  std::unique_ptr<table::Table> t;
  // openIndex is reached only after a successful open, so t is set by then.
  if (!table::Table::open(Env::posix(), path, {false, false}, &table::fieldKeyCompiler(), &t)
           .ok() ||
      !t->openIndex(index).ok()) {
    std::fprintf(stderr, "Tabela %s nu poate fi deschisa\n", path.c_str());
    return 1;
  }
  // The order is chosen before goTop, because which record comes first depends on it.
  t->setOrder(1);
  t->goTop();

  // The screen is opened after the table, so the error messages above still reach an ordinary
  // terminal. On null the reason has already been printed.
  auto screen = demo::openDemoTerminal("qVELTO - articole");
  if (!screen) return 3;
  ui::Toolkit& tk = screen->tk;

  table::Table& tab = *t;
  std::vector<ui::FColumn> cols{
      ui::fieldColumn(tab, " Cod  ", "CODE", ui::hFcar, 1),
      ui::fieldColumn(tab, "Denumire                ", "NAME", ui::hFname),
      ui::newFColumn(
          "      Pret", [&tab] { return tab.get(3); }, "9999999.99", "", ui::hFnum)};
  auto browse = ui::newFileWindow(tk, "", 2, 10, 21, std::nullopt, std::string("Articole"), Value(),
                                  std::move(cols), tab);
  ui::KeyAction edit = [&tab](ui::Toolkit& k, const ui::KeyCall& call) {
    if (!call.window) return Value();
    // Record 0 means there is no record to edit; the action then ends without opening a form.
    std::uint32_t rec = ui::browseInfo(*call.window).record;
    if (!rec || !tab.goTo(rec).ok()) return Value();
    // These are copies held by shared pointers: the form edits them, and abandoning it leaves the
    // record as it was.
    auto code = std::make_shared<Value>(tab.get(1));
    auto name = std::make_shared<Value>(tab.get(2));
    auto price = std::make_shared<Value>(tab.get(3));
    // Read together with the fields, before the form opens, so that the counter belongs to the
    // values being edited.
    double counter = tab.get(4).num();
    auto gCode = ui::newGet("CODE", ui::bindValue(code), 1, 12);
    auto gName = ui::newGet("NAME", ui::bindValue(name), 2, 12);
    gName->postValidate = [](ui::Get& g, bool) { return ui::valName(g.varGet()); };
    auto gPrice = ui::newGet("PRICE", ui::bindValue(price), 3, 12, "9999999.99");
    gPrice->postValidate = [](ui::Get& g, bool) {
      return ui::valRange(Value::num(0.01), Value::num(99999.99), g.varGet());
    };
    auto form = ui::newGetWindow(k, "", 8, 18, 14, 62, std::string("Modificare articol"), Value(),
                                 {ui::sayItem(1, 1, "Cod:"), gCode, ui::sayItem(2, 1, "Denumire:"),
                                  gName, ui::sayItem(3, 1, "Pret:"), gPrice});
    ui::setGetStatus(k, gCode.get(), ui::kGetLocked, true);
    ui::setGetStatus(k, gName.get(), ui::kGetValid, true);
    ui::setGetStatus(k, gPrice.get(), ui::kGetValid, true);
    Value ran = k.popupWindow(form);
    if (ran.isLogical() && ran.logical()) {
      ui::RecordSave save;
      save.record = rec;
      save.counterRead = counter;
      // Only name and price are written. The references captured here stay valid because
      // saveRecord is called within this same block.
      save.write = [&](table::Table& tt) {
        return tt.put(2, *name).ok() && tt.put(3, *price).ok();
      };
      if (ui::saveRecord(&k, tab, save) == ui::SaveResult::Saved) k.mesHlp("Articol salvat");
    }
    // Runs after a save, a refused save and an abandoned form alike.
    ui::hfRefrCurrent(k, *call.window);
    return Value();
  };
  tk.setFuncKey(browse.get(), ui::Key{key::Enter, "ENTER      - Modificare  ", edit});
  tk.mesHlp("Enter-modificare, ESC-iesire");
  tk.popupWindow(browse);
  t->close();
  // The terminal is restored first so that the closing line lands on the normal screen.
  screen->terminal.restore();
  std::printf("Program terminat.\n");
  return 0;
}
