// Lists over a browse window, end to end on a headless screen with scripted
// keys: X_LIST and X_REPO take the browse's filters, order and first row,
// describe the selection, print while the dialog is still shown, and leave
// the table as it was.
#include "output/listdriver_browse.h"
#include "output/test_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/core_state.h"
#include "core/schema.h"
#include "output/register_output.h"
#include "platform/table/formula/formula_binding.h"
#include "platform/table/test_util.h"
#include "platform/term/keys.h"
#include "platform/term/virtual_backend.h"
#include "platform/value/text.h"
#include "ui/bindings/register_forms.h"
#include "ui/bindings/register_ui.h"
#include "ui/browse/browse.h"
#include "ui/toolkit/testkit.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::output {
namespace {

namespace fs = std::filesystem;
using table::testing::fld;

using testing::fixture;
using testing::readFile;

// What the body of a list saw on the screen.
std::vector<std::string>* g_snaps = nullptr;
ui::Toolkit* g_tk = nullptr;

struct BrowseList : ::testing::Test {
  void SetUp() override {
    root = dir.path + "/";
    Env& env = Env::posix();
    // One printer and one paper of class U1.
    std::unique_ptr<table::Table> t;
    ASSERT_TRUE(table::Table::create(env, root + "PRTS.DBF", schema::structureOf("prts")).ok());
    ASSERT_TRUE(table::Table::open(env, root + "PRTS.DBF", {false, false}, nullptr, &t).ok());
    ASSERT_TRUE(t->append().ok());
    t->put(t->fieldPos("CODE"), Value::chr("LASER"));
    t->put(t->fieldPos("USED"), Value::chr("U1"));
    t->put(t->fieldPos("SINI"), Value::chr("1B,45"));
    t->put(t->fieldPos("S10CPI"), Value::chr("1B,28,73,31,30,48"));
    // The user report's form is wider than the paper at 10 cpi.
    t->put(t->fieldPos("S17CPI"), Value::chr("1B,28,73,31,36,2E,36,37,48"));
    t->put(t->fieldPos("S20CPI"), Value::chr("1B,28,73,32,30,48"));
    t->put(t->fieldPos("S6LPI"), Value::chr("1B,26,6C,36,44"));
    t->close();
    ASSERT_TRUE(table::Table::create(env, root + "PAPS.DBF", schema::structureOf("paps")).ok());
    ASSERT_TRUE(table::Table::open(env, root + "PAPS.DBF", {false, false}, nullptr, &t).ok());
    ASSERT_TRUE(t->append().ok());
    t->put(t->fieldPos("CODE"), Value::chr("A4"));
    t->put(t->fieldPos("USED"), Value::chr("U U1"));
    t->put(t->fieldPos("WIDTH"), Value::num(80, 4, 0));
    t->put(t->fieldPos("LEN"), Value::num(70, 4, 0));
    t->close();

    CoreState& s = coreState(rt);
    for (auto [alias, file, title] :
         {std::tuple{"lst", "", "Liste"}, std::tuple{"frm", "", "Liste utilizator"},
          std::tuple{"prts", "PRTS", "Tipuri de imprimanta"},
          std::tuple{"paps", "PAPS", "Tipuri de hirtie"}, std::tuple{"art", "ART", "Articole"}}) {
      CatalogueEntry e;
      e.alias = alias;
      e.dir = root;
      e.file = *file ? root + file : std::string();
      e.title = title;
      s.registry.push_back(e);
      setSlot(rt, alias, static_cast<int>(s.registry.size()));
    }
    publishRegistry(rt);

    vb = new term::VirtualBackend(25, 80, false);
    tk = &ui::attachUi(rt, std::make_unique<term::Terminal>(std::unique_ptr<term::Backend>(vb)));
    tk->hooks().fatal = [](int level, const std::string& text) {
      throw ui::FatalExit(level, text);
    };
    tk->hooks().idle = [this](std::string_view) {
      if (++waits > 3000) throw std::runtime_error("the screen waited for a key nobody types");
      if (keepScreens) {
        std::string text;
        for (int r = 0; r <= tk->maxRow(); ++r) text += tk->term().cells().rowText(r) + "\n";
        screens.push_back(text);
      }
    };
    tk->setColourTable(&colours);
    table::registerTableFunctions(rt.registry());
    ui::registerUiFunctions(rt.registry());
    ui::registerFormFunctions(rt.registry());
    registerOutputFunctions(rt.registry());
    g_tk = tk;
    g_snaps = &snaps;
    rt.registry().addCallable("SNAP", [](Runtime&, Args&) {
      std::string text;
      for (int r = 0; r <= g_tk->maxRow(); ++r) text += g_tk->term().cells().rowText(r) + "\n";
      g_snaps->push_back(text);
      return Value();
    });
    rt.clearCache();
    eval("H_LOADCOLORS('/apl', 'CULORI')");
  }
  void TearDown() override {
    g_snaps = nullptr;
    g_tk = nullptr;
  }
  Value eval(std::string_view text) { return rt.eval(text, Reach::Script); }

  // ART (CODE, NAME, QTY): A1 B2 A3 D4 and a deleted A5, in area 1.
  table::Table& openItems() {
    std::string path = root + "ART.DBF";
    EXPECT_TRUE(
        table::Table::create(Env::posix(), path,
                             {fld("CODE", 'C', 4), fld("NAME", 'C', 20), fld("QTY", 'N', 5)})
            .ok());
    CoreState& s = coreState(rt);
    s.areas.select(1);
    EXPECT_TRUE(s.areas.use(path, "art", {false, false}).ok());
    table::Table& t = *s.areas.table();
    int n = 0;
    for (const char* c : {"A1", "B2", "A3", "D4", "A5"}) {
      EXPECT_TRUE(t.append().ok());
      t.put(1, Value::chr(c));
      t.put(2, Value::chr(std::string("Articol ") + c));
      t.put(3, Value::num(++n * 10, 5, 0));
      if (std::string(c) == "A5") t.deleteRecord();
    }
    t.unlockAll();
    t.goTo(4);
    return t;
  }
  // A browse over ART with a filter typed under the code column, left open.
  void browseFiltered(const char* filter) {
    rt.setVar("B", eval("H_NEWFILEWINDOW('', 2, NIL, 15, NIL, 'Articole', NIL, "
                        "{H_NEWFCOLUMN('Cod ', {|| CODE}, NIL, '', {|v, f| H_FDOT(v, f)}), "
                        "H_NEWFCOLUMN('Denumire            ', {|| NAME})}, {'art', 1, 1, NIL})"));
    eval("H_SETEXITKEY(B, H_NEWKEY(13, '', {|| .T.}))");
    eval("H_BEGWINDOW(B)");
    vb->type(filter);
    vb->keys({key::Enter});
    ASSERT_TRUE(eval("RUNFILEWINDOW(B)").logical());
    coreState(rt).areas.table()->goTo(4);
  }

  table::testing::TempDir dir;
  std::string root;
  Runtime rt;
  term::VirtualBackend* vb = nullptr;
  ui::Toolkit* tk = nullptr;
  ui::FixedColourTable colours{ui::standardColourRows()};
  std::vector<std::string> snaps;
  bool keepScreens = false;
  std::vector<std::string> screens;  // the screen at every wait for a key
  int waits = 0;
};

TEST_F(BrowseList, ListOverABrowseTakesItsFilterAndPutsTheTableBack) {
  table::Table& t = openItems();
  browseFiltered("a");
  eval(
      "J := H_NEWPRINT('D', '', '', NIL, NIL, NIL, "
      "{H_NEWPCOLUMN('Cod ', {|| CODE}), H_NEWPCOLUMN('Denumire            ', {|| NAME}), "
      "H_NEWPCOLUMN(' Cant', {|| QTY}, '99999')}, NIL, 0)");
  Value docBefore = eval("H_DOCOPEL");
  vb->keys({key::ctrl('W')});  // printer and paper chosen: the dialog starts on the destination
  ASSERT_TRUE(eval("X_LIST(J, NIL, NIL, B)").logical());
  std::string got = readFile(root + "ART_S.LST");
  EXPECT_NE(got.find("Lista de articole"), std::string::npos) << got;
  EXPECT_NE(got.find("Selectie: Cod=A"), std::string::npos) << got;
  EXPECT_NE(got.find("A1  Articol A1             10"), std::string::npos) << got;
  EXPECT_NE(got.find("A3  Articol A3             30"), std::string::npos) << got;
  EXPECT_EQ(got.find("B2"), std::string::npos);
  EXPECT_EQ(got.find("A5"), std::string::npos);  // deleted
  EXPECT_EQ(eval("J[2]").str(), "ART_S");
  EXPECT_EQ(eval("J[3]").str(), "Sel. articole");
  // The table as it was: no filter, the same record; the list's variables gone.
  EXPECT_EQ(t.filterText(), "");
  EXPECT_EQ(t.recNo(), 4u);
  EXPECT_EQ(eval("H_DOCOPEL").str(), docBefore.str());
  EXPECT_FALSE(rt.hasVar("X_PRINTFILT"));

  // X_HFLIST keeps the table's own filter and lists every row it shows.
  eval("DBSETFILTER({|| QTY > 15}, 'QTY > 15')");
  eval(
      "K := H_NEWPRINT('D', 'TOATE', 'Toate', NIL, NIL, NIL, {H_NEWPCOLUMN('Cod ', {|| CODE})}, "
      "NIL, 0)");
  vb->keys({key::ctrl('W')});
  ASSERT_TRUE(eval("X_HFLIST(K, NIL, NIL, B)").logical());
  got = readFile(root + "TOATE.LST");
  EXPECT_EQ(got.find("A1"), std::string::npos) << got;
  EXPECT_NE(got.find("B2"), std::string::npos) << got;
  EXPECT_NE(got.find("D4"), std::string::npos) << got;
  EXPECT_EQ(t.filterText(), "QTY > 15");
  EXPECT_EQ(t.recNo(), 4u);

  // A filter set without its text narrows the list and is put back as it was.
  eval("DBSETFILTER({|| QTY > 25})");
  vb->keys({key::ctrl('W')});
  ASSERT_TRUE(eval("X_HFLIST(K, NIL, NIL, B)").logical());
  got = readFile(root + "TOATE.LST");
  EXPECT_EQ(got.find("B2"), std::string::npos) << got;
  EXPECT_NE(got.find("D4"), std::string::npos) << got;
  EXPECT_EQ(t.filterText(), "");
  ASSERT_TRUE(t.filter());
  eval("DBGOTOP()");
  EXPECT_GT(eval("QTY").num(), 25);
  eval("DBCLEARFILTER()");

  // The caller's dialog (X_PRINTWINDOW's) is the one shown.
  eval(
      "L := H_NEWPRINT('D', 'DIALOG', 'Dialog', NIL, NIL, NIL, {H_NEWPCOLUMN('Cod ', {|| CODE})}, "
      "NIL, 0)");
  eval("X_OPRINT := L");
  eval("W := X_PRINTWINDOW()");
  ASSERT_FALSE(eval("W").isNil());
  vb->keys({key::ctrl('W')});
  ASSERT_TRUE(eval("X_LIST(L, W)").logical());
  EXPECT_TRUE(fs::exists(root + "DIALOG.LST"));
  eval("H_ENDWINDOW(B)");
}

TEST_F(BrowseList, BodyPrintsWhileTheDialogShowsAndSeesTheAppliedJob) {
  openItems();
  browseFiltered("a");
  eval("X_WFILE := B");
  eval("SEEN := NIL");
  eval("SELC := {H_NEWPCOLUMN('Cod ', {|| CODE})}");
  // A job without flags has no destination: the menu opens; DISC is chosen.
  vb->keys({key::Down, key::Down, key::Down, key::Enter, key::ctrl('W')});
  ASSERT_TRUE(eval("X_SELLIST(SELC, NIL, {|j| SEEN := {j[31], j[35][1], j[17], X_PRINTFILT, "
                   "H_DOCOPEL, X_WFILE == B}, j[13] := 7, X_PRINTMONIT(j), SNAP()}, 0, 0)")
                  .logical());
  ASSERT_EQ(snaps.size(), 1u);
  // The dialog is still on the screen, showing the page being printed.
  EXPECT_NE(snaps[0].find("Listare sel. articole"), std::string::npos) << snaps[0];
  EXPECT_NE(snaps[0].find("Nr.pagina:         7 -"), std::string::npos) << snaps[0];
  EXPECT_EQ(eval("SEEN[1]").str(),
            "\x1B"
            "E");
  EXPECT_EQ(eval("SEEN[2]").num(), 10);
  EXPECT_EQ(eval("SEEN[3]").num(), 70);
  EXPECT_EQ(eval("SEEN[4]").str(), "hf_Filter (x_wFile) .AND. ! DELETED()");
  EXPECT_EQ(eval("SEEN[5]").str(), "imprim");
  EXPECT_TRUE(eval("SEEN[6]").logical());
  // After the list the dialog is gone.
  std::string after;
  for (int r = 0; r <= tk->maxRow(); ++r) after += tk->term().cells().rowText(r);
  EXPECT_EQ(after.find("Listare sel. articole"), std::string::npos);
  eval("H_ENDWINDOW(B)");
}

TEST_F(BrowseList, UserReportRunsOverTheBrowseSelection) {
  if (!fs::exists(fixture("TEST.DBF")) || !fs::exists(fixture("TEST.FRM")))
    GTEST_SKIP() << "fixtures of another xBase program not found";
  fs::copy_file(fixture("TEST.DBF"), root + "TEST.DBF");
  fs::copy_file(fixture("TEST.FRM"), root + "NOMM1.FRM");
  CoreState& s = coreState(rt);
  s.areas.select(2);
  ASSERT_TRUE(s.areas.use(root + "TEST.DBF", "test", {false, true}).ok());
  table::Table& t = *s.areas.table();
  // What the selection should hold: the rows whose FIRST begins "Hom".
  int first = t.fieldPos("FIRST"), street = t.fieldPos("STREET");
  std::vector<std::string> in, out;
  for (t.goTop(); !t.eof(); t.skip(1)) {
    std::string f = t.get(first).str(), st = t.get(street).str();
    (f.rfind("Hom", 0) == 0 ? in : out).push_back(rtrimBlanks(st));
  }
  ASSERT_FALSE(in.empty());
  t.goTo(3);
  rt.setVar("B", eval("H_NEWFILEWINDOW('', 2, NIL, 15, NIL, 'Test', NIL, "
                      "{H_NEWFCOLUMN('Prenume             ', {|| FIRST}, NIL, '', "
                      "{|v, f| H_FDOT(v, f)})}, {'test', 1, 1, NIL})"));
  eval("H_SETEXITKEY(B, H_NEWKEY(13, '', {|| .T.}))");
  // The filter as typed under the column.
  ui::WindowRef bw = ui::windowOf(rt.getVar("B"));
  ASSERT_TRUE(bw && ui::browseColumns(*bw));
  (*ui::browseColumns(*bw))[0].filter = "Hom";
  eval("H_BEGWINDOW(B)");
  t.goTo(3);
  eval("X_WFILE := B");
  // The form chosen. No printer fits its page length, so the dialog starts
  // on the printer; down to the empty destination, whose menu opens: DISC.
  vb->keys({key::Enter});
  for (int i = 0; i < 7; ++i) vb->keys({key::Down});
  vb->keys({key::Down, key::Down, key::Down, key::Enter, key::ctrl('W')});
  EXPECT_TRUE(eval("X_REPO('nomm', 'NOMMU', 'Nomenclator(lista utilizator)')").logical());
  std::string got = readFile(root + "NOMMU_S.LST");
  ASSERT_FALSE(got.empty());
  // The form's titles leave no empty slot for the selection: the code and
  // name tell it.
  for (const std::string& st : in) EXPECT_NE(got.find(st), std::string::npos) << st;
  for (std::size_t i = 0; i < out.size() && i < 20; ++i)
    EXPECT_EQ(got.find(out[i]), std::string::npos) << out[i];
  EXPECT_EQ(t.filterText(), "");
  EXPECT_EQ(t.recNo(), 3u);
  eval("H_ENDWINDOW(B)");
}

// The family's forms are offered one row each, the whole row shown: the
// file name in nine positions, "-", then the description.
TEST_F(BrowseList, UserReportPickerShowsEveryRowWhole) {
  fs::copy_file(fixture("TEST.FRM"), root + "NOMM1.FRM");
  fs::copy_file(fixture("TEST.FRM"), root + "NOMM_T1.FRM");
  openItems();
  rt.setVar("B", eval("H_NEWFILEWINDOW('', 2, NIL, 15, NIL, 'Articole', NIL, "
                      "{H_NEWFCOLUMN('Cod ', {|| CODE})}, {'art', 1, 1, NIL})"));
  eval("H_BEGWINDOW(B)");
  eval("X_WFILE := B");
  vb->keys({key::Esc});
  keepScreens = true;
  EXPECT_TRUE(eval("X_REPO('nomm', 'NOMMU', 'Nomenclator(lista utilizator)')").logical());
  keepScreens = false;
  ASSERT_FALSE(screens.empty());
  const std::string& shown = screens.back();
  EXPECT_NE(shown.find("Liste utilizator"), std::string::npos) << shown;
  EXPECT_NE(shown.find(" NOMM1   -"), std::string::npos) << shown;
  EXPECT_NE(shown.find(" NOMM_T1 -"), std::string::npos) << shown;
  eval("H_ENDWINDOW(B)");
}

// The dialog's rules called from formulas on the dialog window of X_OPRINT;
// the job's header slot keeps the shape it was given.
TEST_F(BrowseList, DialogRulesFromFormulas) {
  openItems();
  eval(
      "J := H_NEWPRINT('P', 'STOC', 'Stoc', 'Firma', NIL, NIL, {H_NEWPCOLUMN('Cod ', {|| CODE})}, "
      "NIL, 0, 0, 1, 0, 0)");
  EXPECT_EQ(eval("J[6]").str(), "Firma");
  EXPECT_TRUE(eval("X_VALPRINT()").isLogical());  // no dialog: false, nothing done
  EXPECT_FALSE(eval("X_VALPRINT()").logical());
  eval("X_OPRINT := J");
  eval("W := X_PRINTWINDOW()");
  ASSERT_FALSE(eval("W").isNil());
  EXPECT_TRUE(eval("X_VALPRTS(W)").logical());
  EXPECT_TRUE(eval("X_VALDEST(W)").logical());  // IMPRIMANTA, from the flags
  EXPECT_EQ(eval("J[29]").str(), std::string(10, ' '));
  EXPECT_TRUE(eval("X_VALPRINT(W)").logical());
  EXPECT_EQ(eval("J[29]").str(), "LASER");
  EXPECT_EQ(eval("J[31]").str(),
            "\x1B"
            "E");
  EXPECT_EQ(eval("J[34][2]").str(),
            "\x1B"
            "&l6D");
  EXPECT_EQ(eval("J[17]").num(), 70);
  EXPECT_EQ(eval("J[1]").str(), "P");
  // Without printer tables there is no dialog.
  fs::remove(root + "PRTS.DBF");
  EXPECT_TRUE(eval("X_PRINTWINDOW()").isNil());
  EXPECT_FALSE(eval("X_LIST(J)").logical());
}

// A disc list is registered in the list catalogue, and the print utility
// (H_PRINT) offers it.
// A job opened by a script says "Asteptati !" on the message line while it
// runs; closing it gives the line back.
TEST_F(BrowseList, AJobShowsTheWaitMessageUntilItEnds) {
  openItems();
  tk->mesHlp("Linia de mesaje");
  std::string before = tk->term().cells().rowText(tk->maxRow());
  eval("J := H_NEWPRINT('D', 'ASTEPT', 'Proba', NIL, NIL, NIL, {}, {})");
  ASSERT_TRUE(eval("H_BEGPRINT(J)").logical());
  EXPECT_NE(tk->term().cells().rowText(tk->maxRow()).find("Asteptati !"), std::string::npos);
  eval("H_ENDPRINT(J)");
  EXPECT_EQ(tk->term().cells().rowText(tk->maxRow()), before);
}

TEST_F(BrowseList, DiscListAppearsInThePrintUtility) {
  CoreState& s = coreState(rt);
  ASSERT_TRUE(
      table::Table::create(Env::posix(), root + "LST.DBF", schema::structureOf("lst")).ok());
  s.registry[0].file = root + "LST";
  publishRegistry(rt);
  openItems();
  eval(
      "J := H_NEWPRINT('D', 'STOCURI', 'Stocuri la zi', NIL, NIL, NIL, "
      "{H_NEWPCOLUMN('Cod ', {|| CODE}), H_NEWPCOLUMN('Denumire            ', {|| NAME})}, "
      "NIL, 0)");
  vb->keys({key::ctrl('W')});
  ASSERT_TRUE(eval("X_LIST(J)").logical());
  ASSERT_TRUE(fs::exists(root + "STOCURI.LST"));
  keepScreens = true;
  vb->keys({key::Esc, key::Esc});
  eval("H_PRINT()");
  keepScreens = false;
  ASSERT_FALSE(screens.empty());
  EXPECT_NE(screens.front().find("STOCURI"), std::string::npos) << screens.front();
  EXPECT_NE(screens.front().find("Stocuri la zi"), std::string::npos) << screens.front();
}

}  // namespace
}  // namespace qv::output
