// The F10 pop-ups of browses: the built-in entries, separators, and, end to
// end on a headless screen, a user command chosen from a browse's F10 menu
// and the deletion of a browse's selection, both with their log records.
#include "scripts/optools/menu.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

#include "core/access.h"
#include "core/core_state.h"
#include "core/oplog.h"
#include "core/register_records.h"
#include "core/schema.h"
#include "platform/table/formula/formula_binding.h"
#include "platform/table/test_util.h"
#include "platform/term/keys.h"
#include "platform/term/virtual_backend.h"
#include "scripts/bindings/register_scripttools.h"
#include "scripts/optools/seldelete.h"
#include "scripts/store/hooks.h"
#include "scripts/testing/test_screen.h"
#include "ui/browse/browse.h"
#include "ui/browse/browse_menu_hook.h"
#include "ui/toolkit/testkit.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::scripts {
namespace {

std::vector<std::string> textsOf(const std::vector<OperationEntry>& e) {
  std::vector<std::string> out;
  for (const auto& x : e) out.push_back(x.text);
  return out;
}

// Only the letters decide what is listed, not their order: "DAVE" gives view, modify, add, delete,
// just as "VEAD" would. With the empty flag set, "VEAD" shrinks to the add entry, since the others
// need a record.
TEST(BuiltinOperations, EntriesFollowLettersTableAndEmptiness) {
  using V = std::vector<std::string>;
  EXPECT_EQ(textsOf(builtinOperations("VEAD", "nom", true, false)),
            V{"Adaugare               Alt A"});
  EXPECT_EQ(textsOf(builtinOperations("DAVE", "nom", false, false)),
            (V{"Vizualizare            Alt V", "Modificare             Alt M",
               "Adaugare               Alt A", "Stergere               Alt S"}));
  // Upper and lower case letters mean different operations here, as "r" and "R" both occur in one
  // string. The expected list fixes the order in the pop-up, and the indexes used below (3, 9, 10)
  // point into it, so a new entry in the middle shifts them.
  auto firm = builtinOperations("VEtrRod", "FIRM", false, true);
  EXPECT_EQ(textsOf(firm), (V{"Vizualizare            Alt V", "Vizualizare Observatii      ",
                              "Conturi la banci            ", "Pagina Web                  ",
                              "Modificare             Alt M", "Modificare Observatii  Alt N",
                              "Conturi la banci            ", "Modificare TVA         Alt T",
                              "Adaugare               Alt A", "Adaugare retur         Alt R",
                              "Copiere                Alt C", "Stergere toate              "}));
  // Several entries share one operation letter, so the variant tells them apart: the web page
  // entry is V with variant W, and "Adaugare retur" is A with variant R.
  EXPECT_EQ(firm[3].op + firm[3].variant, "VW");
  EXPECT_EQ(firm[9].op + firm[9].variant, "AR");
  EXPECT_EQ(firm[10].op + firm[10].variant, "Ao");
  EXPECT_EQ(firm[0].shortcut, key::alt('V'));
  EXPECT_EQ(textsOf(builtinOperations("VE", "firm", false, false)).size(), 4u);  // no bank entries
}

// The width is taken after trailing blanks are cut: "Listare lunga   " counts as 13 characters,
// not 16, so the separator is 13 line characters. A separator also loses the action and the
// shortcut 5 it was given, so it cannot be chosen.
TEST(BuiltinOperations, EmptyTextBecomesSeparatorAsWideAsTheWidest) {
  auto e = withSeparators({{"Export  ", [] {}, 0}, {"", [] {}, 5}, {"Listare lunga   ", {}, 0}});
  EXPECT_EQ(e[0].text, "Export");
  EXPECT_EQ(e[1].text, std::string(13, '\xC4'));
  EXPECT_FALSE(e[1].action);
  EXPECT_EQ(e[1].shortcut, 0);
  EXPECT_EQ(exportPrefix("fac"), "XFAC_");
}

// A headless run: the operations log, the command table, a table "fac" in a
// browse, the toolkit on a virtual screen.
struct BrowseRun : ::testing::Test {
  // The order matters: the files are created and filled through handles that are closed again, and
  // only then is FAC opened in a work area. That leaves "fac" as the current area, which the
  // script functions under test work on.
  void SetUp() override {
    root = dir.path + "/";
    ASSERT_NO_FATAL_FAILURE(data.setUp(
        rt, root, {{"gcmd", "GCMD", "Comenzi si utilitare"}, {"fac", "FAC", "Facturi"}}));
    table::Structure facFields{table::testing::fld("COD", 'C', 6)};
    ASSERT_TRUE(table::Table::create(Env::posix(), root + "FAC.DBF", facFields).ok());
    // The two lines give a different result for each run, which lets a test count the runs: from 1
    // comes (1 + 1) * 21 = 42, and a second run gives (42 + 1) * 21 = 903. The other commands set
    // 99 or 98, so a wrong choice shows at once.
    addCommand("OFAC1", "Recalculare", "X_T := X_T + 1\r\nX_T := X_T * 21");
    addCommand("OFAC2", "Inchisa", "X_T := 99", false);
    addCommand("ONOM1", "Alt tabel", "X_T := 98");
    // Two codes begin with "A" and one with "B" lies between them, so a filtered walk has to pass
    // over a record that is not selected.
    addRows({"A1", "B1", "A2"});

    screen = std::make_unique<testing::RecordingScreen>(rt);
    vb = screen->vb;
    tk = screen->tk;
    registerScriptToolFunctions(rt);
    rt.declarePublic("X_T", Value::num(1));

    CoreState& s = coreState(rt);
    ASSERT_TRUE(s.areas.use(root + "FAC.DBF", "fac", {}).ok());
    fac = s.areas.table();
    ASSERT_NE(fac, nullptr);
  }
  void TearDown() override { data.tearDown(); }
  // Uses its own handle and closes it after the commit, so a test can also add a command once the
  // screen is up. With `open` false the DESCH field is false, which makes the command a closed
  // one.
  void addCommand(const std::string& code, const std::string& name, const std::string& text,
                  bool open = true) {
    std::unique_ptr<table::Table> t;
    ASSERT_TRUE(table::Table::open(Env::posix(), root + "GCMD.DBF", {}, nullptr, &t).ok());
    ASSERT_TRUE(t->append().ok());
    ASSERT_TRUE(t->put(t->fieldPos("COD"), Value::chr(code)).ok());
    ASSERT_TRUE(t->put(t->fieldPos("NUME"), Value::chr(name)).ok());
    ASSERT_TRUE(t->put(t->fieldPos("DESCH"), Value::logical(open)).ok());
    ASSERT_TRUE(t->put(t->fieldPos("CMD"), Value::memo(text)).ok());
    ASSERT_TRUE(t->commit(false).ok());
    ASSERT_TRUE(t->close().ok());
  }
  // COD is the table's only field, hence position 1. Records get their numbers in the order of
  // `codes`.
  void addRows(const std::vector<std::string>& codes) {
    std::unique_ptr<table::Table> t;
    ASSERT_TRUE(table::Table::open(Env::posix(), root + "FAC.DBF", {}, nullptr, &t).ok());
    for (const auto& c : codes) {
      ASSERT_TRUE(t->append().ok());
      ASSERT_TRUE(t->put(1, Value::chr(c)).ok());
      ASSERT_TRUE(t->commit(false).ok());
    }
    ASSERT_TRUE(t->close().ok());
  }
  // `filter` goes to the COD column and narrows what the browse shows; an empty one leaves all
  // three rows. The browse works on the same table object as `fac`, so moving one moves the other.
  ui::WindowRef browse(std::string filter = "") {
    std::vector<ui::FColumn> cols{ui::fieldColumn(*fac, "Cod   ", "COD", ui::hFcar)};
    cols[0].filter = std::move(filter);
    return ui::newFileWindow(*tk, "", 2, 5, 20, std::nullopt, std::string("Facturi"), Value(),
                             std::move(cols), *fac);
  }
  // The log records as "oper what text".
  std::vector<std::string> logRecords() {
    std::vector<std::string> out;
    for (const auto& r : data.logRecords()) out.push_back(r.oper + " " + r.what + " " + r.text);
    return out;
  }
  // Goes by record number because a deleted record keeps its place in the file and is only marked.
  // The code is cut to two characters since COD is six wide. The walk moves the table's position,
  // so call it after any check of the current record.
  std::vector<std::string> remainingCodes() {
    std::vector<std::string> out;
    for (std::uint32_t r = 1; r <= fac->lastRec(); ++r) {
      (void)fac->goTo(r);
      if (!fac->deleted()) out.push_back(fac->get(1).str().substr(0, 2));
    }
    return out;
  }

  table::testing::TempDir dir;
  std::string root;
  Runtime rt;
  testing::TestDataDir data;
  // Declared after `rt`, which it was built on, so it is destroyed first. `vb` and `tk` point into
  // it and `fac` into the work areas of `rt`; none of the three is owned here.
  std::unique_ptr<testing::RecordingScreen> screen;
  term::VirtualBackend* vb = nullptr;
  ui::Toolkit* tk = nullptr;
  table::Table* fac = nullptr;
};

TEST_F(BrowseRun, F10RunsTheTablesUserCommandAndLogsIt) {
  auto w = browse();
  // The keys are queued before the window runs, because popupWindow returns only when the browse
  // is left: F10 opens the pop-up, Enter takes its first command, Esc closes the browse.
  vb->keys({key::F10, key::Enter, key::Esc});
  tk->popupWindow(w);
  EXPECT_EQ(rt.getVar("X_T").num(), 42);
  // The opening record, completed by the closing one after the run.
  EXPECT_EQ(logRecords(), std::vector<std::string>{"O > Executare comanda generala: OFAC1"});
}

// A user command that opens and closes a table in the browse's own area
// (or selects another): the browse keeps its table, record and title, and
// F10 again shows "Operatii/facturi".
TEST_F(BrowseRun, ACommandThatChangesTheWorkAreaLeavesTheBrowseItsTable) {
  table::Structure supFields{table::testing::fld("X", 'C', 2)};
  ASSERT_TRUE(table::Table::create(Env::posix(), root + "SUP2.DBF", supFields).ok());
  // The command below calls the DB functions by name, so they must be registered before it runs.
  table::registerTableFunctions(rt.registry());
  // The .F. passed to DBUSEAREA asks for the current area instead of a new one, so sup2 is opened
  // where the browse has its table. DBSELECTAREA(0) then ends the command in an unused area.
  addCommand("OFAC3", "Alt fisier",
             "SELECT(0)\r\nDBUSEAREA(.F., NIL, '" + root +
                 "SUP2.DBF', 'sup2')\r\n"
                 "DBCLOSEAREA()\r\nDBSELECTAREA(0)");
  auto w = browse();
  // Down first moves the browse to record 2, which is the record checked afterwards. The second
  // Down moves within the pop-up from OFAC1 to OFAC3.
  vb->keys({key::Down, key::F10, key::Down, key::Enter, key::F10});
  vb->keys({key::Esc, key::Esc});
  tk->popupWindow(w);
  CoreState& s = coreState(rt);
  // Compares the object itself, not just the alias: the very table the browse was built on must be
  // current again.
  EXPECT_EQ(s.areas.table(), fac);
  EXPECT_EQ(s.areas.alias(), "FAC");
  EXPECT_EQ(fac->recNo(), 2u);
  int titles = 0;
  for (const std::string& shot : screen->screens)
    titles += shot.find("Operatii/facturi") != std::string::npos;
  EXPECT_GE(titles, 2);
}

TEST_F(BrowseRun, ClosedAndOtherTablesCommandsAreNotOffered) {
  // Of the three commands only OFAC1 qualifies: OFAC2 is closed and ONOM1 belongs to another
  // table. The second entry counted is the separator.
  std::vector<PopupEntry> e = userCommandEntries(rt, "O", "fac", true);
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0].text, "");  // the separator first
  EXPECT_EQ(withSeparators(e)[1].text, "Recalculare");
  // Built by hand because the listing would not return a closed command. It shows that running
  // checks the command again, as it may have been closed after the menu was built.
  ListedCommand gone;
  gone.code = "OFAC2";
  gone.kind = "e";
  std::vector<std::string> said;
  commandStoreHooks(rt).message = [&](const std::string& m) { said.push_back(m); };
  EXPECT_FALSE(f10Exec(rt, gone));
  EXPECT_EQ(said, std::vector<std::string>{"OFAC2 - comanda generala inexistenta sau inchisa !"});
  EXPECT_EQ(rt.getVar("X_T").num(), 1);
  EXPECT_TRUE(logRecords().empty());
}

TEST_F(BrowseRun, BuiltinPopupCallsTheOperationBlockAndTheExtraEntries) {
  auto w = browse();
  tk->begWindow(w);
  rt.declarePublic("X_OPS", Value::chr(""));
  // The block records each call as letter, variant and ";", so "E;" means one call for E with no
  // variant.
  rt.setVar("X_OPBLOCK",
            rt.eval("{|c, v| X_OPS := X_OPS + c + IF(v == NIL, '', v) + ';'}", Reach::Script));
  // A pair with an empty text and NIL becomes the separator; the second pair carries its own
  // block.
  rt.setVar("EXTRA", rt.eval("{{'', NIL}, {'Export', {|| X_T := 5}}}", Reach::Script));
  vb->keys({key::Down, key::Enter});  // the second entry: "Modificare"
  EXPECT_TRUE(rt.eval("X_F10('VEAD', EXTRA)", Reach::Script).logical());
  EXPECT_EQ(rt.getVar("X_OPS").str(), "E;");
  vb->keys({key::End, key::Enter});  // the last: the extra entry after the separator
  EXPECT_TRUE(rt.eval("X_F10('VEAD', EXTRA)", Reach::Script).logical());
  EXPECT_EQ(rt.getVar("X_T").num(), 5);
  // Still "E;" after the second pop-up: an extra entry runs its own block and does not go through
  // X_OPBLOCK.
  EXPECT_EQ(rt.getVar("X_OPS").str(), "E;");
}

TEST_F(BrowseRun, ScriptsReadTheEntriesAndBuildTheBlocksThatRunCommands) {
  Value entries = rt.eval("X_READIEF10('O', ' fac ', .T.)", Reach::Script);
  ASSERT_TRUE(entries.isArray());
  ASSERT_EQ(entries.arrayRef()->items.size(), 2u);
  rt.setVar("E", entries);
  // "U" is the type of NIL, so the separator's pair has neither text nor block.
  EXPECT_EQ(rt.eval("E[1][1] + '|' + VALTYPE(E[1][2]) + '|' + TRIM(E[2][1])", Reach::Script).str(),
            "|U|Recalculare");
  EXPECT_TRUE(rt.eval("EVAL(E[2][2])", Reach::Script).logical());
  EXPECT_EQ(rt.getVar("X_T").num(), 42);
  // The same command through its block; mode "w" would run EXECUTE only.
  EXPECT_TRUE(
      rt.eval("EVAL(BLD_OPBLOCK({'OFAC1', 'Recalculare', NIL, 'e'}))", Reach::Script).logical());
  EXPECT_EQ(rt.getVar("X_T").num(), 903);
  EXPECT_EQ(logRecords(), (std::vector<std::string>{"O > Executare comanda generala: OFAC1",
                                                    "O > Executare comanda generala: OFAC1"}));
  // A closed command's block reports and runs nothing.
  std::vector<std::string> said;
  commandStoreHooks(rt).message = [&](const std::string& m) { said.push_back(m); };
  EXPECT_FALSE(rt.eval("EVAL(BLD_OPBLOCK('OFAC2'))", Reach::Script).logical());
  EXPECT_EQ(rt.getVar("X_T").num(), 903);
  EXPECT_EQ(said, std::vector<std::string>{"OFAC2 - comanda generala inexistenta sau inchisa !"});
}

TEST_F(BrowseRun, SpreadsheetExportRunsTheChosenCommandOfTheTable) {
  addCommand("XFAC_1", "Facturi pe luna", "X_T := 7");
  addCommand("XFAC_2", "Facturi pe client", "X_T := 8");
  addCommand("XNOM_1", "Alt tabel", "X_T := 9");
  int seenRows = 0;
  tk->hooks().idle = [&](std::string_view s) {
    // The hook may be called many times, so seenRows also serves as the mark that the window was
    // already measured.
    if (s != "<" || seenRows) return;
    ui::WindowRef w = tk->activeWindow();
    ASSERT_TRUE(w);
    seenRows = w->bottom - w->top + 1;  // two commands + 5
    EXPECT_EQ(w->title.value_or(""), "Export in Excel");
  };
  // Down passes XFAC_1 and Enter takes XFAC_2, hence the 8 below.
  vb->keys({key::Down, key::Enter});
  EXPECT_TRUE(xXls(rt));
  EXPECT_EQ(rt.getVar("X_T").num(), 8);
  EXPECT_EQ(seenRows, 7);
}

TEST_F(BrowseRun, DeletingTheSelectionLogsEveryRecord) {
  auto w = browse("A");  // the selection: A1, A2
  tk->begWindow(w);
  rt.setVar("X_WFILE", ui::windowValue(w));
  vb->keys({'D', key::Enter});
  EXPECT_TRUE(xSelDelete(rt));
  EXPECT_EQ(remainingCodes(), std::vector<std::string>{"B1"});
  EXPECT_EQ(logRecords(), (std::vector<std::string>{"S > ", "S > "}));  // one per record
  // Record 0 stands for an empty browse, the same sign that ends the loop in xSelDelete.
  EXPECT_EQ(ui::browseInfo(*w).record, 0u);
}

TEST_F(BrowseRun, AnsweringNoDeletesNothing) {
  auto w = browse();
  tk->begWindow(w);
  vb->keys({'N', key::Enter});
  // The result is true after a refusal as well, so only the remaining records and the empty log
  // prove that nothing was deleted.
  EXPECT_TRUE(xSelDelete(rt));
  EXPECT_EQ(remainingCodes(), (std::vector<std::string>{"A1", "B1", "A2"}));
  EXPECT_TRUE(logRecords().empty());
}

}  // namespace
}  // namespace qv::scripts
