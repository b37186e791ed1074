// Supplementary fields and touch windows driven from formulas, on the demo
// database and the headless terminal with scripted keys.
#include "ui/bindings/register_supptouch.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>

#include "core/core_state.h"
#include "core/register_core.h"
#include "core/schema.h"
#include "core/schema_build.h"
#include "core/schema_demo.h"
#include "core/startup.h"
#include "core/tables.h"
#include "platform/table/test_util.h"
#include "platform/term/keys.h"
#include "platform/term/virtual_backend.h"
#include "ui/bindings/register_forms.h"
#include "ui/bindings/register_ui.h"
#include "ui/toolkit/testkit.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::ui {
namespace {

namespace fs = std::filesystem;
using table::testing::fld;

struct SuppTouch : ::testing::Test {
  SuppTouch() {
    vb = new term::VirtualBackend(25, 80, true);
    tk = &attachUi(rt, std::make_unique<term::Terminal>(std::unique_ptr<term::Backend>(vb)));
    tk->hooks().fatal = [](int level, const std::string& text) { throw FatalExit(level, text); };
    tk->hooks().idle = [this](std::string_view) {
      if (++waits > 3000) throw std::runtime_error("read loop never ended");
      screens.push_back(screen());
    };
    tk->setColourTable(&colours);
    registerUiFunctions(rt.registry());
    registerFormFunctions(rt.registry());
    rt.clearCache();
    eval("H_LOADCOLORS('/apl', 'CULORI')");
  }
  ~SuppTouch() override {
    std::error_code ec;
    fs::remove_all(db, ec);
  }
  Value eval(std::string_view text) { return rt.eval(text, Reach::Script); }
  std::string screen() const {
    std::string all;
    for (int r = 0; r <= tk->term().maxRow(); ++r) all += tk->term().cells().rowText(r) + "\n";
    return all;
  }
  bool seen(const std::string& text) const {
    for (const auto& s : screens)
      if (s.find(text) != std::string::npos) return true;
    return false;
  }

  // The demo database whose paper types carry the installation's own fields
  // after NB_UPD; the run started on it.
  void startDemo() {
    ASSERT_TRUE(schema::buildDemoDatabase(db).ok());
    schema::TableSchema paps = *schema::findTable("paps");
    fs::remove(schema::tableFile(db, paps));
    fs::remove(schema::indexFile(db, paps, 0));
    for (auto f : {fld("MONEDA", 'C', 3), fld("L_ADRESA", 'L', 1), fld("L_STRADA", 'C', 20),
                   fld("L_ORAS", 'C', 15), fld("OBS", 'M', 10), fld("DATAC", 'D', 8)})
      paps.fields.push_back(f);
    ASSERT_TRUE(schema::createTable(Env::posix(), db, paps).ok());
    std::unique_ptr<table::Table> t;
    ASSERT_TRUE(schema::openForBuild(Env::posix(), db, paps, &t).ok());
    ASSERT_TRUE(schema::appendRow(*t, {{"CODE", Value::chr("A4")},
                                       {"NAME", Value::chr("A4 portret")},
                                       {"MONEDA", Value::chr("RON")},
                                       {"L_ORAS", Value::chr("Cluj")},
                                       {"NB_UPD", Value::num(0)}})
                    .ok());
    ASSERT_TRUE(t->close().ok());
    registerCoreFunctions(rt.registry());
    registerUiFunctions(rt.registry());  // the screen's own over the core's
    registerFormFunctions(rt.registry());
    rt.clearCache();
    rt.declarePublic("H_APPLCODE", Value::chr("M"));
    BeginRequest br;
    br.dataPath = db;
    br.splash = false;
    h_Begin(rt, br);
  }

  Runtime rt;
  term::VirtualBackend* vb;
  Toolkit* tk;
  FixedColourTable colours{standardColourRows()};
  std::string db =
      (fs::temp_directory_path() / ("qv_supptouch_" + std::to_string(getpid()))).string();
  int waits = 0;
  std::vector<std::string> screens;
};

TEST_F(SuppTouch, SupplementaryFieldsDescribedReadWrittenAndIndexed) {
  startDemo();
  ASSERT_TRUE(h_UseAlias(rt, {"paps"}));
  int paps = coreState(rt).areas.current();
  rt.setVar("PAPS_CS", eval("H_CSUPL(60)"));
  // The group opener L_ADRESA and the memo are no supplementary fields.
  EXPECT_EQ(eval("LEN(PAPS_CS)").num(), 4);
  EXPECT_EQ(eval("PAPS_CS[2][5]").str(), "Adresa  :Strada");
  EXPECT_EQ(eval("PAPS_CS[3][5]").str(), "         Oras");
  EXPECT_EQ(eval("PAPS_CS[4][2]").str(), "D");
  EXPECT_EQ(eval("PAPS_CS[4][7]").str(), "@D");
  // MONEDA is the dictionary's rubric "Moneda": codes of 3, upper case.
  EXPECT_EQ(eval("PAPS_CS[1][8]").str(), "Moneda      ");
  EXPECT_TRUE(eval("PAPS_CS[1][9]").logical());
  EXPECT_EQ(eval("PAPS_CS[1][10]").num(), 3);
  EXPECT_EQ(eval("PAPS_CS[1][7]").str(), "!!!");
  EXPECT_EQ(eval("PAPS_CS[2][7]").str(), "@x " + std::string(20, 'X'));
  EXPECT_EQ(coreState(rt).areas.current(), paps);  // the dictionary left no trace

  EXPECT_EQ(eval("H_CSINDEX(PAPS_CS, 'L_ORAS')").num(), 3);
  EXPECT_EQ(eval("H_CSINDEX(PAPS_CS, 'l_oras')").num(), 0);  // exact names only
  EXPECT_TRUE(eval("H_CSVWRITE(PAPS_CS, 'MONEDA', 'EUR')").logical());
  EXPECT_FALSE(eval("H_CSVWRITE(PAPS_CS, 'NUEXISTA', 'x')").logical());
  EXPECT_EQ(eval("H_CSVREAD(PAPS_CS, 'MONEDA')").str(), "EUR");
  EXPECT_TRUE(eval("H_CSVREAD(PAPS_CS, 'NUEXISTA')").isNil());

  // Browse columns: headings after the group label, dates as text.
  rt.setVar("COLS", eval("H_CSFCOL(PAPS_CS)"));
  EXPECT_EQ(eval("LEN(COLS)").num(), 4);
  EXPECT_EQ(eval("ALLTRIM(COLS[2][1])").str(), "Strada");
  EXPECT_EQ(eval("EVAL(COLS[3][2])").str(), "Cluj           ");
  EXPECT_TRUE(eval("EVAL(COLS[3][5], 'Cluj', 'LU')").logical());  // anywhere, any case
  EXPECT_EQ(eval("EVAL(COLS[4][2])").str(), "    .  .  ");
  // By name, and dropped by priority until they fit.
  rt.setVar("SOME", eval("{}"));
  eval("H_CSHCOL(PAPS_CS, {'oras', 'moneda'}, SOME)");
  EXPECT_EQ(eval("LEN(SOME)").num(), 2);
  EXPECT_EQ(eval("ALLTRIM(SOME[2][1])").str(), "Oras");
  eval("AADD(COLS, H_NEWFCOLUMN(SPACE(60), {|| 1}))");
  rt.setVar("PRIO", eval("{3, 1, 2, 0, 0}"));
  eval("H_CSDCOL(COLS, PRIO)");
  EXPECT_EQ(eval("LEN(COLS)").num(), 3);  // Strada then Oras went
  EXPECT_EQ(eval("LEN(PRIO)").num(), 3);
  EXPECT_EQ(eval("ALLTRIM(COLS[1][1])").str(), "Moneda");

  // A table without NB_UPD ends the run.
  ASSERT_TRUE(h_UseAlias(rt, {"tsta"}));
  try {
    eval("H_CSUPL()");
    ADD_FAILURE() << "no end";
  } catch (const FatalExit& e) {
    EXPECT_EQ(e.level, 1);
    EXPECT_EQ(e.text, "structura eronata: Stare jurnale TVA");
  }
}

TEST_F(SuppTouch, SupplementaryFieldsInAFormAreCheckedAgainstTheDictionary) {
  startDemo();
  ASSERT_TRUE(h_UseAlias(rt, {"paps"}));
  rt.setVar("CS", eval("H_CSUPL(60)"));
  rt.setVar("ITEMS", eval("{}"));
  eval("H_CSGETA(1, 1, 3, ITEMS, CS)");
  eval("H_CSGETA(3, 2, {3, 4}, ITEMS, CS)");
  eval("H_CSSAYA(2, 3, ITEMS)");
  EXPECT_EQ(eval("LEN(ITEMS)").num(), 5);
  EXPECT_EQ(eval("ITEMS[1][3]").str(), "Moneda    :");
  EXPECT_EQ(eval("ITEMS[5][3]").str(), "Campuri neafisate:  2");
  EXPECT_EQ(eval("ITEMS[2][3]").num(), 13);  // the field's column
  // A group's labels stand whole, lined up, each field one blank after them.
  rt.setVar("GROUP", eval("{}"));
  eval("H_CSGETA(H_CSINDEX(CS, 'L_STRADA'), 1, 3, GROUP, CS)");
  eval("H_CSGETA(H_CSINDEX(CS, 'L_ORAS'), 2, 3, GROUP, CS)");
  EXPECT_EQ(eval("GROUP[1][3]").str(), "Adresa  :Strada:");
  EXPECT_EQ(eval("GROUP[3][3]").str(), "         Oras  :");
  EXPECT_EQ(eval("GROUP[2][3]").num(), 18);
  EXPECT_EQ(eval("GROUP[4][3]").num(), 18);
  // A left-out row closes: what follows moves up.
  rt.setVar("ROWS", eval("{}"));
  eval("H_CSSAYA(1, 3, ROWS)");
  eval("H_CSSAYA(2, 4, ROWS)");
  rt.setVar("PEND", eval("{2}"));
  EXPECT_TRUE(eval("CS_COMPRESS(ROWS, PEND)").logical());
  EXPECT_EQ(eval("ROWS[1][1]").num(), 3);
  EXPECT_EQ(eval("ROWS[2][1]").num(), 3);
  EXPECT_EQ(eval("LEN(PEND)").num(), 0);
  EXPECT_FALSE(eval("CS_COMPRESS(ROWS, PEND)").logical());
  // Fields move with their labels; items before the pending index stay.
  rt.setVar("M1", Value::chr("ab"));
  rt.setVar("M2", Value::chr("cd"));
  rt.setVar("ROWS", eval("{{2, 1, 'Unu:', ''}, H_NEWGET(2, 13, 'M1'), {4, 1, 'Doi:', ''}, "
                         "H_NEWGET(4, 13, 'M2')}"));
  rt.setVar("PEND", eval("{3, 4}"));
  EXPECT_TRUE(eval("CS_COMPRESS(ROWS, PEND)").logical());
  EXPECT_TRUE(eval("CS_COMPRESS(ROWS, PEND)").logical());
  EXPECT_EQ(eval("ROWS[2][2]").num(), 2);
  EXPECT_EQ(eval("ROWS[3][1]").num(), 3);
  EXPECT_EQ(eval("ROWS[4][2]").num(), 2);  // moved by both calls
  EXPECT_EQ(eval("ROWS[4][3]").num(), 13);
  eval("ROWS[4][3] := 20");
  EXPECT_EQ(eval("ROWS[4][3]").num(), 20);

  // A code missing from the rubric leaves the field in error: the finish
  // check refuses the form and names the fault; fixed, the form is saved.
  rt.setVar("W", eval("H_NEWGETWINDOW('', 5, 5, 12, 60, 'Hirtie', NIL, ITEMS)"));
  vb->keys({key::CtrlY});
  vb->type("XYZ");
  vb->keys({key::Enter, key::ctrl('W'), key::Enter, key::CtrlY});
  vb->type("usd");
  vb->keys({key::Enter, key::ctrl('W')});
  EXPECT_TRUE(eval("H_POPUPWINDOW(W)").logical());
  EXPECT_TRUE(seen("Termen INEXISTENT in DICTIONAR !"));
  EXPECT_EQ(eval("H_CSVREAD(CS, 'MONEDA')").str(), "USD");
  EXPECT_EQ(eval("ITEMS[4][5]").num(), 3);  // {plain, dictionary}: the plain status

  // A status that is neither a number nor a pair ends the run.
  try {
    eval("H_CSGETA(1, 1, 'x', ITEMS, CS)");
    ADD_FAILURE() << "no end";
  } catch (const FatalExit& e) {
    EXPECT_EQ(e.text, "parametru stare in h_csGetA()");
  }
}

// F1 on a dictionary field: the pick list types the chosen term over the
// field, then Enter.
TEST_F(SuppTouch, DictionaryPickTypesTheTermAndEnter) {
  startDemo();
  ASSERT_TRUE(h_UseAlias(rt, {"paps"}));
  rt.setVar("CS", eval("H_CSUPL(60)"));
  int picks = 0;
  rt.registry().addCallable("HELP_DICT", [this, &picks](Runtime&, Args& a) {
    ++picks;
    EXPECT_TRUE(a[0].isArray() && a[0].arrayRef()->items[6].isLogical());
    tk->term().stuff(key::CtrlY);
    tk->term().stuffText("EUR");
    return Value::logical(true);
  });
  rt.clearCache();
  // The form's one field: the Enter after the term ends the form.
  rt.setVar("PICK", eval("{}"));
  eval("H_CSGETA(1, 1, 3, PICK, CS)");
  rt.setVar("W", eval("H_NEWGETWINDOW('', 5, 5, 12, 60, 'Hirtie', NIL, PICK)"));
  vb->keys({key::F1});
  EXPECT_TRUE(eval("H_POPUPWINDOW(W)").logical());
  EXPECT_EQ(picks, 1);
  EXPECT_EQ(eval("H_CSVREAD(CS, 'MONEDA')").str(), "EUR");
}

// A description table of alias "tw" (the installation's own), open in an
// area of its own: a button refused by its access formula, a button with a
// hot key, a numeric edit field and a list.
void describe(Runtime& rt, const std::string& path) {
  std::string p = "STW";
  auto f = [&](const char* suffix, char type, int width) {
    return fld((p + suffix).c_str(), type, width);
  };
  ASSERT_TRUE(table::Table::create(
                  Env::posix(), path,
                  {f("06", 'C', 8), f("07", 'C', 8), f("0702", 'C', 5), f("0711", 'C', 20),
                   f("0712", 'C', 20), f("0721", 'C', 10), f("A1", 'C', 1), f("A5", 'N', 4),
                   f("B11", 'N', 3), f("B12", 'N', 3), f("B13", 'N', 3), f("B14", 'N', 3),
                   f("C1", 'C', 40), f("C2", 'C', 100), f("C3", 'C', 60)})
                  .ok());
  CoreState& s = coreState(rt);
  int was = s.areas.current();
  s.areas.select(h_NewSelect(rt));
  ASSERT_TRUE(s.areas.use(path, "tw", {false, false}).ok());
  table::Table& t = *s.areas.table();
  struct Row {
    const char *comp, *type, *t1, *t2, *fmt;
    int hot, top, left, bottom, right;
    const char *access, *action, *valid;
  } rows[] = {
      {"ANUL", "Buton", "Anulare", "", "", 0, 0, 20, 3, 35, ".F.", "RAN += 'anul;'", ""},
      {"PLATA", "Buton", "Plata", "", "", key::fkey(5), 0, 0, 3, 15, "",
       "RAN += 'plata:' + ALLTRIM(STR(HT_GETOBJBYNAME('CANT', 0, wthis)[5])) + ';'", ""},
      {"CANT", "Edit ", "", "", "99999.99", 0, 5, 0, 7, 15, "", "RAN += 'cant;'",
       "HT_VALSNR(STR(othis[5]), 5, 2, .T., .T., @MSG)"},
      {"LISTA", "Grid1", "Produse", "Paine", "", 0, 9, 0, 16, 30, "",
       "RAN += 'lista' + STR(othis[20], 1) + ';'", ""},
  };
  for (const auto& r : rows) {
    ASSERT_TRUE(t.append().ok());
    int i = 0;
    for (const char* v : {"CASA", r.comp, r.type, r.t1, r.t2, r.fmt, "D"})
      t.put(++i, Value::chr(v));
    for (int v : {r.hot, r.top, r.left, r.bottom, r.right}) t.put(++i, Value::num(v));
    for (const char* v : {r.access, r.action, r.valid}) t.put(++i, Value::chr(v));
  }
  ASSERT_TRUE(t.unlockAll().ok());
  s.areas.select(was);
}

TEST_F(SuppTouch, TouchWindowBuiltAndRunFromFormulas) {
  table::testing::TempDir dir;
  describe(rt, dir.file("TOUCHW.DBF"));
  rt.setVar("RAN", Value::chr(""));
  rt.setVar("MSG", Value::chr(""));
  rt.setVar("OBJS", eval("HT_READTOUCHWDESCR('tw', 'CASA')"));
  ASSERT_EQ(eval("LEN(OBJS)").num(), 4);
  EXPECT_EQ(eval("OBJS[1][1]").str(), "ANUL");
  EXPECT_EQ(eval("OBJS[3][3]").str(), "Edit ");
  rt.setVar("W", eval("H_NEWTOUCHW('', 1, 1, 23, 78, 'Casa', NIL, OBJS, {.F., .T., .T.})"));
  EXPECT_EQ(eval("OBJS[4][22]").str(), "Produse");  // a list's first line is its title
  EXPECT_EQ(eval("OBJS[4][5][1]").str(), "Paine");
  EXPECT_EQ(eval("HT_GETOBJBYNAME('', " + std::to_string(key::fkey(5)) + ", W)[1]").str(), "PLATA");
  EXPECT_TRUE(eval("OBJS[2][19] == W").logical());  // attached to the window

  // Origin: row 1 + frame + title = row 4, column 2.
  vb->click(key::LeftDown, 5, 25);  // "Anulare": its access formula refuses
  vb->type("12.5");                 // a first digit empties the numeric field
  vb->keys({key::Enter});           // confirmed: valid, its action runs
  vb->keys({key::fkey(5)});         // the hot key acts as a click
  vb->click(key::LeftDown, 5, 5);
  vb->keys({key::Down, key::Esc});
  EXPECT_FALSE(eval("H_POPUPWINDOW(W)").logical());
  EXPECT_EQ(rt.getVar("RAN").str(), "cant;plata:12.50;plata:12.50;lista1;");
  // A script writes the field's value through the object: the field shows it.
  eval("H_BEGWINDOW(W)");
  eval("OBJS[3][5] := 7");
  EXPECT_NE(screen().find("7.00"), std::string::npos);
  eval("OBJS[4][20] := 1");  // nActiv runs the list's action
  EXPECT_EQ(rt.getVar("RAN").str(), "cant;plata:12.50;plata:12.50;lista1;lista1;");
  eval("H_REPAINTOBJECTS(W, .T.)");
  eval("H_ENDWINDOW(W)");
}

}  // namespace
}  // namespace qv::ui
