// The browse of a definable file on the headless terminal with scripted
// keys, its menus for the record it stands on, its columns, F10, and the
// menus the programs build for the definable files.
#include "definable/record_browse.h"

#include "core/access.h"
#include "core/core_state.h"
#include "core/errorlog.h"
#include "core/tables.h"
#include "definable/definable_testkit.h"
#include "definable/file_menus.h"
#include "definable/layout.h"
#include "definable/record_browse_columns.h"
#include "definable/registry.h"
#include "platform/os/textfile.h"
#include "platform/term/keys.h"
#include "platform/value/text.h"
#include "scripts/testing/test_screen.h"
#include "ui/browse/browse.h"
#include "ui/toolkit/core_hooks.h"

namespace qv::definable {
namespace {

using testing::DefinableRun;
using testing::definition;
using testing::field;

class SalBrowse : public DefinableRun {
 protected:
  void fixtures() override {
    testing::catalogueFile(d.path, {"c3", "C3", "Contracte test", "Contract test", {"SC303+SC3"}});
    testing::catalogueFile(d.path, {"x3", "X3", "Extrase", "Extras", {"SX303+SX3"}});
    definitions(
        {field("C3    ", "C", 1),
         field("C301  ", "N", 8, 2, {{"FF", Value::chr("X")}, {"TF", Value::chr("Valoare")}}),
         field("C303  ", "C", 4, 0, {{"FF", Value::chr("XX")}, {"TF", Value::chr("Cod")}}),
         field("C3Z1  ", "C", 20, 0, {{"FF", Value::chr("X")}, {"TF", Value::chr("?")}}),
         field("X3    ", "C", 1), field("X303  ", "C", 4)});
    ASSERT_TRUE(
        schema::fillRows(
            Env::posix(), d.path, "tfl",
            {definition("2", "01", "Principala"),
             definition("2", "02", "Filtrata",
                        {{"FILC", Value::chr("C303")}, {"FILV", Value::chr("'K2'")}}),
             definition("2", "03", "Ajutor", {{"TIPF", Value::chr("H")}}),
             definition("3", "01", "Vizualizare", {{"TIPF", Value::chr("V")}}),
             definition("3", "03", "Proiectare", {{"TIPF", Value::chr("N")}}),
             definition("3", "04", "Adaugare", {{"TIPF", Value::chr("A")}}),
             definition("3", "02", "Doar K2",
                        {{"TIPF", Value::chr("M")},
                         {"FILC", Value::chr("C303")},
                         {"FILV", Value::chr("'K2'")}}),
             definition("1", "01", "Recalcul",
                        {{"TIPF", Value::chr("D")}, {"OPER2", Value::chr("C301 := C301 + 1")}}),
             definition("1", "02", "Cu formula initiala", {{"OPER1", Value::chr(".T.")}}),
             definition("1", "05", "<ascunsa>", {{"OPER2", Value::chr("C301 := 50")}}),
             definition("5", "01", "Lista", {{"TIPL", Value::chr("X")}})})
            .ok());
  }
  void SetUp() override {
    DefinableRun::SetUp();
    screen = std::make_unique<scripts::testing::RecordingScreen>(rt);
    ui::installCoreUiHooks(rt, *screen->tk);
    access = std::make_unique<scripts::testing::OpenAccess>(rt);
    x_SetFis(rt, 1);
    ASSERT_EQ(catcher.end([&] {
      if (!ensureDataFile(rt, "c3") || !h_UseAlias(rt, {"c3"})) throw coretest::Ended{1, "c3"};
    }),
              "");
    for (const char* key : {"K1", "K2"})
      ASSERT_TRUE(
          eval(std::string("EXT_ADAUGA('c3', {{'SC303', \"'") + key + "'\"}, {'SC301', '1'}})")
              .logical());
  }
  void TearDown() override { access.reset(); }
  Value run(const std::string& formula) {
    screen->screens.clear();
    try {
      return rt.eval(formula, Reach::Script);
    } catch (const std::exception&) {
      std::string all;
      for (std::size_t i = screen->screens.size() > 4 ? screen->screens.size() - 4 : 0;
           i < screen->screens.size(); ++i)
        all += screen->screens[i] + "----\n";
      ADD_FAILURE() << formula << " stopped on:\n"
                    << all << screen->screens.size()
                    << (screen->shown("Operatii") ? " with Operatii" : "")
                    << (screen->shown(" Da ") ? " with Da" : "");
      throw;
    }
  }
  table::Table* c3() { return coreState(rt).areas.table(coreState(rt).areas.areaOf("c3")); }
  std::string captions(const std::vector<BrowseEntry>& menus) {
    std::string out;
    for (const BrowseEntry& e : menus) {
      out += e.caption + ":";
      for (const std::string& i : e.items) out += i + ",";
      out += " ";
    }
    return out;
  }
  term::VirtualBackend& keys() { return *screen->vb; }
  std::unique_ptr<scripts::testing::RecordingScreen> screen;
  std::unique_ptr<scripts::testing::OpenAccess> access;
};

TEST_F(SalBrowse, AFileWithoutDefinitionsOffersOnlyTheReturn) {
  x_SetFis(rt, 2);
  keys().keys({key::Esc});
  EXPECT_TRUE(run("OP_SAL()").logical());
  EXPECT_TRUE(screen->shown("Esc-revenire"));
  EXPECT_FALSE(screen->shown("Fereastra"));
  EXPECT_FALSE(screen->shown("Vizual."));
}

TEST_F(SalBrowse, ShiftF1TellsThatEscReturns) {
  // Shift F1, its first page (the exit keys); Esc closes it, Esc leaves.
  keys().keys({key::ShiftF1, key::Enter, key::Esc, key::Esc, key::Esc});
  EXPECT_TRUE(run("OP_SAL()").logical());
  EXPECT_TRUE(screen->shown("Taste de iesire"));
  EXPECT_TRUE(screen->shown("Esc        - Revenire "));
  EXPECT_FALSE(screen->shown("Revenire fara selectie"));
}

TEST_F(SalBrowse, TheMenusFollowTheRecord) {
  table::Table* t = c3();
  ASSERT_TRUE(t->goTo(1).ok());
  // Help windows and hidden definitions are left out; lists of kind "X"
  // say so; the edit window limited to K2 is offered only on K2.
  EXPECT_EQ(captions(browseMenus(rt, *t, std::nullopt)),
            "Fereastra:01 Principala,02 Filtrata, Vizual.:01 Vizualizare, Modif.: "
            "Adaugare:04 Adaugare, Listare selectiva:01 Lista (xls), Esc-revenire: ");
  ASSERT_TRUE(t->goTo(2).ok());
  EXPECT_EQ(captions(browseMenus(rt, *t, std::nullopt)),
            "Fereastra:01 Principala,02 Filtrata, Vizual.:01 Vizualizare, Modif.:02 Doar K2, "
            "Adaugare:04 Adaugare, Listare selectiva:01 Lista (xls), Esc-revenire: ");
  // F10: only operations without first and last formulas, never hidden ones.
  std::string ops;
  for (const Definition& d : recordOperations(rt, *t, false)) ops += d.number + " ";
  EXPECT_EQ(ops, "01 ");
}

TEST_F(SalBrowse, DesignerWindowsOnlyInDesignerMode) {
  table::Table* t = c3();
  ASSERT_TRUE(t->goTo(1).ok());
  auto edits = [&] {
    for (const BrowseEntry& e : browseMenus(rt, *t, std::nullopt))
      if (e.caption == "Modif.") return captions({e});
    return std::string();
  };
  EXPECT_EQ(edits(), "Modif.: ");
  rt.registry().addCallable("X_OPTLOC", [](Runtime&, Args& a) {
    return Value::logical(a[0].isText() && a[0].str() == "$");
  });
  EXPECT_EQ(edits(), "Modif.:03 Proiectare, ");
}

TEST_F(SalBrowse, ColumnsOfAFileWindow) {
  table::Table* t = c3();
  ASSERT_TRUE(t->goTo(2).ok() && t->lockRecord(2).ok());
  ASSERT_TRUE(t->put(t->fieldPos("SC3Z1"), Value::chr("gresit")).ok() && t->flush().ok());
  (void)t->unlockRecord(2);
  BrowseColumns cols = sal_BldColo(rt, *t, 1);
  ASSERT_EQ(cols.cols.size(), 3u);
  EXPECT_EQ(cols.cols[0].heading, "Valoare ");
  EXPECT_EQ(cols.cols[1].heading, "Cod ");
  EXPECT_EQ(cols.cols[2].heading, "?");
  EXPECT_EQ(cols.current, 2);  // the first column leading an index order
  EXPECT_FALSE(cols.filter.has_value());
  ASSERT_TRUE(t->goTo(2).ok());
  EXPECT_EQ(cols.cols[2].data().str(), "?");
  ASSERT_TRUE(t->goTo(1).ok());
  EXPECT_EQ(cols.cols[2].data().str(), " ");
  // File window 02: the filtered field leads, its value fixed, the table
  // put on a record inside it.
  BrowseColumns filtered = sal_BldColo(rt, *t, 2);
  ASSERT_EQ(filtered.cols.size(), 2u);
  EXPECT_EQ(filtered.cols[0].filter, "K2");
  ASSERT_TRUE(filtered.filter.has_value());
  EXPECT_EQ(filtered.filter->field, "C303  ");
  EXPECT_EQ(trimBlanks(t->get(t->fieldPos("SC303")).str()), "K2");
}

TEST_F(SalBrowse, F1OfAnUnboundColumnShowsItsFiltersHelpPage) {
  struct Case {
    const char *field, *page;
  };
  for (const Case& c : {Case{"C303", "SELECTARE COD SAU NUME"}, Case{"C301", "SELECTARE NUMAR"}}) {
    keys().keys({key::Esc});
    (void)run(std::string("SAL_HLPF('") + c.field + "')");
    EXPECT_TRUE(screen->shown(c.page)) << c.field;
  }
  // A code field outside any index order has no help.
  keys().clearTones();
  (void)run("SAL_HLPF('C3Z1')");
  EXPECT_FALSE(keys().tones().empty());
}

TEST_F(SalBrowse, F10RunsARecordOperationOnTheCurrentRecord) {
  // On the first record: F10, the first operation, " Da " (its default).
  keys().keys({key::F10, key::Enter, key::Enter, key::Esc});
  EXPECT_TRUE(run("OP_SAL()").logical());
  EXPECT_TRUE(screen->shown("Operatii / Contract test"));
  EXPECT_TRUE(screen->shown("01 Recalcul"));
  EXPECT_FALSE(screen->shown("ascunsa"));
  EXPECT_EQ(eval("c3->(DBGOTO(1), SC301)").num(), 2);
  EXPECT_EQ(eval("c3->(DBGOTO(2), SC301)").num(), 1);
}

// A formula that fails in a command of the browse (here an operation that
// names a function the system lacks) ends that command only: its message is
// shown and logged, nothing is saved, and the browse is drawn again with
// the user still in it.
TEST_F(SalBrowse, AFailingFormulaIsToldLoggedAndTheBrowseGoesOn) {
  ASSERT_TRUE(h_UseAlias(rt, {"tfl"}));
  table::Table* tfl = coreState(rt).areas.table(coreState(rt).areas.areaOf("tfl"));
  const int oper2 = tfl->fieldPos("OPER2");
  for ((void)tfl->goTop(); !tfl->eof(); (void)tfl->skip(1))
    if (trimBlanks(tfl->get(oper2).str()) == "C301 := C301 + 1") {
      ASSERT_TRUE(tfl->lockRecord(tfl->recNo()).ok());
      ASSERT_TRUE(tfl->put(oper2, Value::chr("C301 := NUEXISTA(C301)")).ok());
      ASSERT_TRUE(tfl->flush().ok());
      (void)tfl->unlockRecord(tfl->recNo());
    }
  errorLogName(rt) = d.path + "/error.log";
  // After the message, the browse and its bar as they were, taking keys.
  bool browseAfter = false;
  bool told = false;
  auto recording = screen->tk->hooks().idle;
  screen->tk->hooks().idle = [&](std::string_view s) {
    recording(s);
    if (s != "<" || screen->screens.empty()) return;
    const std::string& now = screen->screens.back();
    if (now.find("NUEXISTA") != std::string::npos) told = true;
    if (told && now.find("NUEXISTA") == std::string::npos)
      browseAfter = browseAfter || (now.find("Fereastra") != std::string::npos &&
                                    now.find("Valoare") != std::string::npos &&
                                    now.find("Operatii") == std::string::npos);
  };
  keys().keys({key::F10, key::Enter, key::Enter, key::Enter, key::Esc, key::Esc});
  EXPECT_TRUE(run("OP_SAL()").logical());
  EXPECT_TRUE(told);
  EXPECT_TRUE(screen->shown("BASE/100")) << screen->screens.back();
  EXPECT_TRUE(browseAfter);
  EXPECT_EQ(eval("c3->(DBGOTO(1), SC301)").num(), 1);
  std::string log;
  ASSERT_TRUE(readWholeFile(Env::posix(), d.path + "/error.log", &log).ok());
  EXPECT_NE(log.find("NUEXISTA"), std::string::npos);
}

TEST_F(SalBrowse, AnAbandonedAddLeavesTheBrowseOnItsRecord) {
  // The browse's highlighted record at each key it waits for.
  std::vector<std::uint32_t> at;
  auto recording = screen->tk->hooks().idle;
  screen->tk->hooks().idle = [&](std::string_view s) {
    if (ui::Window* b = browseWindow(rt)) at.push_back(ui::browseInfo(*b).record);
    recording(s);
  };
  // Up to K1, Adaugare, its window, Esc and Esc abandon the form, Esc
  // leaves the browse.
  keys().keys({key::Up, key::Right, key::Right, key::Right, key::Enter, key::Enter, key::Esc,
               key::Esc, key::Esc});
  EXPECT_TRUE(run("OP_SAL()").logical());
  EXPECT_TRUE(screen->shown("04 Adaugare"));
  EXPECT_EQ(c3()->lastRec(), 2u);
  ASSERT_GE(at.size(), 3u);
  EXPECT_EQ(at[1], 1u);
  EXPECT_EQ(at.back(), 1u);
}

TEST_F(SalBrowse, ThePullDownOfAFile) {
  // The hidden operation is left out; the field editor and the
  // definitions editor follow the operations.
  const std::vector<MenuItem> items = pullDwnOpItems(rt, 1);
  std::string all;
  for (const MenuItem& i : items) all += i.caption + "=" + i.action + "|";
  EXPECT_EQ(all, "Contracte test=X_SETFIS(1), OP_SAL()|" + std::string(44, '\xC4') +
                     "=|           01 Recalcul=X_SETFIS(1), OP_SAL('O','01')|"
                     "           02 Cu formula initiala=X_SETFIS(1), OP_SAL('O','02')|" +
                     std::string(44, '\xC4') +
                     "=|Descriere: cimpuri=X_SETFIS(1), OP_CMPS()|"
                     "           operatii/ferestre/liste=X_SETFIS(1), OP_TFL()|");
}

TEST_F(SalBrowse, MenuStructures) {
  const std::string structure =
      "{{'M', 'Cataloage', .F.}, {'2', 'C3'}, {'2', 'ZZ'}, {'C', 'Altceva', .T., 'X()'},"
      " {'M', 'Gol', .F.}, {'C', 'Ascuns', .F., 'Y()'}, {'M', 'Direct', .T., 'Z()'}}";
  const Value m = eval("BLDMENU(" + structure + ")");
  ASSERT_TRUE(m.isArray());
  ASSERT_EQ(m.arrayRef()->items.size(), 2u);
  EXPECT_EQ(eval("BLDMENU(" + structure + ")[1][2][1][2]").str(), "PullDwnOp (1)");
  EXPECT_EQ(eval("BLDMENU(" + structure + ")[1][2][2][1]").str(), "Altceva");
  EXPECT_EQ(eval("BLDMENU(" + structure + ")[2][2]").str(), "Z()");
  EXPECT_TRUE(eval("SAL_MENUACTIV(1, " + structure + ")").logical());
  EXPECT_FALSE(eval("SAL_MENUACTIV(5, " + structure + ")").logical());
  // The program's own structure is wrong: the run ends (the message waits for a key).
  keys().keys({key::Enter});
  EXPECT_EQ(ends("BLDMENU({{'C', 'x', .T., 'X()'}})"), "1: EROARE: in structura de meniu !");
  keys().keys({key::Enter});
  EXPECT_EQ(ends("BLDMENU({{'M', 'x', .F.}, {'Q', 'y'}})"), "1: EROARE: in structura de meniu !");
  EXPECT_EQ(eval("SAL_XFSCOUNT({'C3', 'ZZ', 'X3'})").num(), 2);
  EXPECT_EQ(eval("SAL_MENU_CALC_WIDTH({'C3', 'X3'}, 5)").num(), 14);
  EXPECT_TRUE(eval("SAL_MENU_CLOSED('  <Ascuns>')").logical());
  EXPECT_FALSE(eval("SAL_MENU_CLOSED('Deschis>')").logical());
}

// A memo field C305 in the view window 01 and the delete window 05.
class SalMemoBrowse : public SalBrowse {
 protected:
  void fixtures() override {
    SalBrowse::fixtures();
    ASSERT_TRUE(schema::fillRows(Env::posix(), d.path, "cmps",
                                 {field("C305  ", "M", 40, 4,
                                        {{"FG", Value::chr("X   M")}, {"TG", Value::chr("Nota")}})})
                    .ok());
    ASSERT_TRUE(schema::fillRows(Env::posix(), d.path, "tfl",
                                 {definition("3", "05", "Stergere", {{"TIPF", Value::chr("S")}})})
                    .ok());
  }
};

TEST_F(SalMemoBrowse, AViewTellsItsPagingUnderTheMemo) {
  // Vizual. (second on the bar), its window 01: the form and the memo,
  // with the paging hint under it; Esc closes it, Esc leaves.
  keys().keys({key::Right, key::Enter, key::Enter, key::Esc, key::Esc});
  EXPECT_TRUE(run("OP_SAL()").logical());
  EXPECT_EQ(keys().scriptLeft(), 0u);
  EXPECT_TRUE(screen->shown("VIZUALIZARE CONTRACT TEST / Vizualizare"));
  EXPECT_TRUE(screen->shown("PgDn,PgUp - pagina urmatoare/precedenta, ESC - revenire"));
}

TEST_F(SalMemoBrowse, ADeleteShowsTheMemoBeforeItsQuestion) {
  // Stergere (fifth on the bar): the form and the memo, Enter ends the
  // memo, then the question, answered N; Esc leaves. The record stays.
  keys().keys({key::Right, key::Right, key::Right, key::Right, key::Enter, key::Enter});
  keys().type("N");
  keys().keys({key::Enter, key::Esc});
  EXPECT_TRUE(run("OP_SAL()").logical());
  EXPECT_EQ(keys().scriptLeft(), 0u);
  EXPECT_TRUE(screen->shown("STERGERE CONTRACT TEST / Stergere"));
  EXPECT_TRUE(screen->shown("Stergeti ? [D/N] : "));
  ASSERT_TRUE(c3()->goTo(1).ok());
  EXPECT_FALSE(c3()->deleted());
}

}  // namespace
}  // namespace qv::definable
