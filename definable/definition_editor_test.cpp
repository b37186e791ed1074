// The definitions editor on the headless terminal with scripted keys: adding
// each kind through the menu with its checks, the help window's returned
// key emptied with its type, a list moved with its marks, deleting a list
// with its marks, the pickers.
#include "definable/definition_editor.h"

#include "core/access.h"
#include "core/core_state.h"
#include "core/tables.h"
#include "core/testing/other_station.h"
#include "definable/definable_testkit.h"
#include "definable/definitions.h"
#include "definable/registry.h"
#include "entity/record/buffer.h"
#include "entity/record/record_protocol.h"
#include "entity/record/table_scope.h"
#include "output/listutility.h"
#include "platform/os/textfile.h"
#include "platform/term/keys.h"
#include "platform/value/text.h"
#include "scripts/testing/test_screen.h"

namespace qv::definable {
namespace {

using testing::DefinableRun;
using testing::definition;
using testing::field;

class TflScreens : public DefinableRun {
 protected:
  void fixtures() override {
    testing::catalogueFile(d.path, {"c3", "C3", "Contracte test", "Contract test", {"SC303+SC3"}});
    testing::catalogueFile(d.path, {"x3", "X3", "Extrase", "Extras", {"SX303+SX3"}});
    definitions(
        {field("C3    ", "C", 1, 0, {{"FF", Value::chr("X")}, {"LL", Value::chr("  X")}}),
         field("C301  ", "N", 10, 2,
               {{"FF", Value::chr("X")}, {"FG", Value::chr("M")}, {"LL", Value::chr("  T")}}),
         field("C303  ", "C", 4, 0, {{"LL", Value::chr("X")}})});
    ASSERT_TRUE(
        schema::fillRows(Env::posix(), d.path, "tfl",
                         {definition("1", "01", "Operatie"),
                          definition("2", "01", "Fereastra",
                                     {{"TIPF", Value::chr("H")}, {"OPER1", Value::chr("SC303")}}),
                          definition("5", "03", "Lista trei", {{"TIPL", Value::chr("L")}}),
                          definition("5", "05", "Lista cinci", {{"TIPL", Value::chr("L")}})})
            .ok());
  }
  void SetUp() override {
    DefinableRun::SetUp();
    runLog(rt).state(true);
    screen = std::make_unique<scripts::testing::RecordingScreen>(rt);
    resetAccessState(rt);
    AccessHooks ah;
    ah.passwords = [](const std::string&) {
      return std::optional<StoredPasswords>(StoredPasswords{});
    };
    setAccessHooks(rt, ah);
    x_SetFis(rt, 1);
  }
  void TearDown() override {
    setAccessHooks(rt, {});
    resetAccessState(rt);
  }
  Value run(const std::string& formula) {
    screen->screens.clear();
    try {
      return rt.eval(formula, Reach::Script);
    } catch (const std::exception&) {
      std::string all;
      for (std::size_t i = screen->screens.size() > 4 ? screen->screens.size() - 4 : 0;
           i < screen->screens.size(); ++i)
        all += screen->screens[i] + "----\n";
      ADD_FAILURE() << formula << " stopped on:\n" << all;
      throw;
    }
  }
  bool shown(const std::string& text) const { return screen->shown(text); }
  term::VirtualBackend& keys() { return *screen->vb; }
  // A column of the definition, "?" when there is none.
  std::string row(const std::string& key, const char* column) {
    entity::TableScope s(rt, "tfl", 1);
    table::Table* t = s.table();
    (void)t->seek(Value::chr(key), table::SeekMode::Exact);
    if (!t->found()) return "?";
    const Value v = t->get(t->fieldPos(column));
    return v.isText() ? trimBlanks(v.str()) : std::to_string(static_cast<int>(v.num()));
  }
  // The list marks of every field of C3, joined with "|".
  std::string listMarks() {
    entity::TableScope s(rt, "cmps", 1);
    table::Table* t = s.table();
    std::string out;
    for ((void)t->goTop(); !t->eof(); (void)t->skip(1))
      if (t->get(t->fieldPos("COMP")).str().compare(0, 2, "C3") == 0)
        out += t->get(t->fieldPos("LL")).str().substr(0, 5) + "|";
    return out;
  }
  // What a pick list handed back through the keyboard.
  std::string handedBack() {
    std::string got;
    while (screen->tk->term().keysWaiting()) {
      const int k = screen->tk->inkey(0);
      got += k == key::CtrlY ? std::string("^Y") : std::string(1, static_cast<char>(k));
    }
    return got;
  }
  std::unique_ptr<scripts::testing::RecordingScreen> screen;
};

TEST_F(TflScreens, AListIsAddedThroughTheMenuWithItsChecks) {
  // Adaugare (fourth on the bar), LISTA. A full field moves on by itself
  // when its value is taken; a refused one keeps the field, its message
  // until the next key: the number "1A" and "03" refused, "07" taken; a
  // name; a header that does not compile (Enter keeps the field), then one
  // that does; the kind "Q" refused, "C"; Ctrl-W, saved; Esc leaves.
  keys().keys({key::Right, key::Right, key::Right, key::Enter});
  keys().keys({key::Down, key::Down, key::Down, key::Down, key::Down, key::Enter});
  keys().type("1A");
  keys().keys({key::ctrl('Y')});
  keys().type("03");
  keys().keys({key::ctrl('Y')});
  keys().type("07");
  keys().type("Lista sapte");
  keys().keys({key::Enter});
  keys().type("1 +");
  keys().keys({key::Enter, key::ctrl('Y')});
  keys().type("'Antet';DATE()");
  keys().keys({key::Enter});
  keys().type("Q");
  keys().keys({key::ctrl('Y')});
  keys().type("C");
  // The pull-down stays open after its command: Esc closes it, Esc leaves.
  keys().keys({key::ctrl('W'), key::Enter, key::Esc, key::Esc});
  EXPECT_TRUE(run("OP_TFL('')").logical());
  EXPECT_TRUE(shown("Operatii, ferestre si liste / Contracte test"));
  EXPECT_TRUE(shown("ADAUGARE TIP LISTA / Contracte test"));
  EXPECT_TRUE(shown("Valori admise: 01, ..., 99 !"));
  EXPECT_TRUE(shown("LISTA / 03 - existent !"));
  EXPECT_TRUE(shown("Eroare de sintaxa !"));
  EXPECT_TRUE(shown("Valoare eronata !  Introduceti: L,C,E,X sau P"));
  EXPECT_EQ(keys().scriptLeft(), 0u);
  EXPECT_EQ(row("C3507", "DENUM"), "Lista sapte");
  EXPECT_EQ(row("C3507", "TIPL"), "C");
  EXPECT_EQ(row("C3507", "OPER1"), "'Antet';DATE()");
  EXPECT_EQ(coreState(rt).areas.areaOf("tfl"), 0);  // closed again
}

TEST_F(TflScreens, AHelpWindowSetBackToAFileWindowLosesItsReturnedKey) {
  // The second row (file window 01): Modificare; the name kept, a field
  // filter that is no field of the file, then none; the window type blank;
  // the start column; Ctrl-W, saved.
  keys().keys({key::Down, key::Right, key::Enter, key::Enter});
  keys().type("X301");
  keys().keys({key::Enter, key::ctrl('Y'), key::Enter});
  keys().type(" ");
  keys().keys({key::Enter, key::ctrl('W'), key::Enter, key::Esc});
  EXPECT_TRUE(run("OP_TFL('')").logical());
  EXPECT_TRUE(shown("MODIFICARE TIP FEREASTRA FISIER / Contracte test"));
  EXPECT_TRUE(shown("Cimp conditie inexistent !"));
  EXPECT_TRUE(shown("Numar cimpuri:    2"));  // refreshed on opening
  EXPECT_EQ(keys().scriptLeft(), 0u);
  EXPECT_EQ(row("C3201", "TIPF"), "");
  EXPECT_EQ(row("C3201", "OPER1"), "");
  EXPECT_EQ(row("C3201", "NB_UPD"), "1");
}

TEST_F(TflScreens, MovingAListCarriesItsMarksAndDeletingOneEmptiesThem) {
  EXPECT_EQ(listMarks(), "  X  |  T  |X    |");
  // The third row (list 03): Operatii, Mutare, destination 05.
  // List 05 holds a definition: replaced only on "D".
  keys().keys({key::Down, key::Down, key::Right, key::Right, key::Enter, key::Down, key::Enter});
  keys().type("05");
  keys().keys({key::Enter});
  keys().type("D");
  keys().keys({key::Enter, key::Esc, key::Esc});
  EXPECT_TRUE(run("OP_TFL('')").logical());
  EXPECT_TRUE(shown("ATENTIE ! Operatie critica, in caz de incident restaurati !"));
  EXPECT_TRUE(shown("MUTARE TIP LISTA"));
  EXPECT_TRUE(shown("Destinatia 05 contine o definitie. Inlocuiti ? [D/N] : "));
  EXPECT_EQ(keys().scriptLeft(), 0u);
  EXPECT_EQ(row("C3503", "DENUM"), "");
  EXPECT_EQ(row("C3505", "DENUM"), "Lista trei");
  EXPECT_EQ(listMarks(), "    X|    T|X    |");
  // The last row (list 05): Stergere, "Stergeti ?" preset D.
  keys().keys({key::Down, key::Down, key::Down});
  keys().keys({key::Right, key::Right, key::Right, key::Right, key::Enter, key::Enter, key::Esc});
  EXPECT_TRUE(run("OP_TFL('')").logical());
  EXPECT_TRUE(shown("STERGERE TIP LISTA / Contracte test"));
  EXPECT_EQ(keys().scriptLeft(), 0u);
  EXPECT_EQ(row("C3505", "DENUM"), "?");
  EXPECT_EQ(listMarks(), "     |     |X    |");
}

// Copying or moving onto a definition that exists asks first; the default
// "N" leaves both as they were.
TEST_F(TflScreens, CopyOrMoveOntoADefinitionAsksBeforeReplacingIt) {
  for (int entry : {0, 1}) {  // Copiere, Mutare
    keys().keys({key::Down, key::Down, key::Right, key::Right, key::Enter});
    if (entry) keys().keys({key::Down});
    keys().keys({key::Enter});
    keys().type("05");
    keys().keys({key::Enter, key::Enter, key::Esc, key::Esc});
    EXPECT_TRUE(run("OP_TFL('')").logical());
    EXPECT_TRUE(shown("Destinatia 05 contine o definitie. Inlocuiti ? [D/N] : ")) << entry;
    EXPECT_EQ(keys().scriptLeft(), 0u);
    EXPECT_EQ(row("C3503", "DENUM"), "Lista trei") << entry;
    EXPECT_EQ(row("C3505", "DENUM"), "Lista cinci") << entry;
    EXPECT_EQ(listMarks(), "  X  |  T  |X    |") << entry;
  }
}

TEST_F(TflScreens, ThePickerHandsBackTheNumberChosen) {
  keys().keys({key::Down, key::Enter});
  EXPECT_TRUE(run("HLP_TFL(5, 10, 20, .F., '5')").logical());
  EXPECT_TRUE(shown("Tipuri de liste"));
  EXPECT_TRUE(shown("Lista cinci"));
  EXPECT_EQ(handedBack(), "^Y05");
}

TEST_F(TflScreens, ThePickersF10ViewsTheDefinitionUnderTheCursor) {
  // The second list, F10, its first entry (view); any key closes the view,
  // Esc leaves the picker without a choice (Enter there would hand "05"
  // back).
  keys().keys({key::Down, key::F10, key::Enter, key::Esc, key::Esc});
  EXPECT_FALSE(run("HLP_TFL(5, 10, 20, .F., '5')").logical());
  EXPECT_TRUE(shown("VIZUALIZARE TIP LISTA / Contracte test"));
  EXPECT_TRUE(shown("Lista cinci"));
  EXPECT_EQ(keys().scriptLeft(), 0u);
  EXPECT_EQ(handedBack(), "");
}

TEST_F(TflScreens, F1OnTheDensityShowsThePageFormats) {
  const std::string file = output::runListDir(rt) + "FORMAT.HLP";
  // The third row (list 03): Modificare; the name, the header and the kind
  // kept; F1 on the density; Esc closes the text (a message goes by
  // itself), Esc leaves the form (its "Abandon" waits for a key), Esc the
  // browse.
  auto f1 = [&](bool text) {
    keys().keys({key::Down, key::Down, key::Right, key::Enter});
    keys().keys({key::Enter, key::Enter, key::Enter, key::F1});
    keys().push(term::Event{key::Esc}, 100);  // what F1 shows waits, on the screen
    keys().keys({key::Esc, key::Esc});
    if (text) keys().keys({key::Esc});
    EXPECT_TRUE(run("OP_TFL('')").logical());
    EXPECT_TRUE(shown("MODIFICARE TIP LISTA / Contracte test"));
    EXPECT_EQ(keys().scriptLeft(), 0u);
  };
  f1(false);
  EXPECT_TRUE(shown("Fisier negasit: " + file));
  ASSERT_TRUE(writeWholeFile(Env::posix(), file, "A4 portret: 66 rinduri x 80 coloane\r\n").ok());
  f1(true);
  EXPECT_TRUE(shown("FORMATE DE PAGINA"));
  EXPECT_TRUE(shown("A4 portret: 66 rinduri x 80 coloane"));
}

TEST_F(TflScreens, TheFieldListHandsBackACodeOfTheFile) {
  keys().keys({key::Down, key::Enter});
  EXPECT_TRUE(run("HLP_CMPS(5, 10, 20, .F., 'C3')").logical());
  EXPECT_TRUE(shown("Descrieri cimpuri / Contracte test")) << screen->screens.back();
  EXPECT_EQ(handedBack(), "^YC301");
}

TEST_F(TflScreens, F1OnAGroupFieldListsTheFieldsWhole) {
  // The third row (list 03): Modificare; name, header, kind, density,
  // field filter and filter expression kept; F1 on "Grupa1"; Esc closes
  // the list, Esc leaves the form, Esc the browse.
  keys().keys({key::Down, key::Down, key::Right, key::Enter});
  for (int i = 0; i < 6; ++i) keys().keys({key::Enter});
  keys().keys({key::F1, key::Esc, key::Esc, key::Esc, key::Esc});
  EXPECT_TRUE(run("OP_TFL('')").logical());
  EXPECT_EQ(keys().scriptLeft(), 0u);
  // The list whole on one screen: title, headings and the file's fields.
  bool whole = false;
  for (const std::string& one : screen->screens)
    whole =
        whole || (one.find("Descrieri cimpuri / Contracte test") != std::string::npos &&
                  one.find(" Cimp ") != std::string::npos && one.find("C303") != std::string::npos);
  EXPECT_TRUE(whole) << screen->screens.back();
  // Nothing of it stays on the browse.
  EXPECT_EQ(screen->screens.back(), screen->screens.front());
}

TEST_F(TflScreens, TheFormulaHelpsFieldListIsTitledWithTheFileAndShowsItsColumn) {
  // "Cimpuri", the first entry of the formula help; Esc closes the list.
  // With "t" every file's fields, else the current file's only.
  const struct {
    const char* letters;
    bool others;
  } cases[] = {{"ctfa", true}, {"cfa", false}};
  for (const auto& c : cases) {
    keys().keys({key::Enter, key::Esc});
    (void)run(std::string("HLP_FORMULE(5, 10, '") + c.letters + "')");
    EXPECT_EQ(keys().scriptLeft(), 0u) << c.letters;
    ASSERT_FALSE(screen->screens.empty());
    const std::string& list = screen->screens.back();
    EXPECT_NE(list.find("Descrieri cimpuri / Contracte test"), std::string::npos) << list;
    EXPECT_NE(list.find("Fisier"), std::string::npos) << list;
    EXPECT_NE(list.find("C301"), std::string::npos) << list;
    EXPECT_EQ(list.find("J_01") != std::string::npos, c.others) << list;
  }
}

TEST_F(TflScreens, OneValueIsAskedUntilItsCheckHolds) {
  rt.declarePublic("CVAL", Value::chr("abc"));
  keys().keys({key::ctrl('Y')});
  keys().type("xy");
  keys().keys({key::Enter});
  keys().keys({key::ctrl('Y')});
  keys().type("xyz");
  keys().keys({key::Enter});
  EXPECT_TRUE(
      run("SAL_GPARAM(@CVAL, 'Parametru', 'Valoare:', '', 'LEN(TRIM(GPARAM)) > 2')").logical());
  EXPECT_TRUE(shown("Parametru"));
  EXPECT_EQ(rt.getVar("CVAL").str(), "xyz");
  EXPECT_EQ(ends("SAL_GPARAM(@CVAL, 5, 'Valoare:')"),
            "1: EROARE: parametru titlu, functia: sal_GParam()");
  EXPECT_EQ(ends("SAL_GPARAM(@CVAL, 'T', 5)"),
            "1: EROARE: parametru titlu cimp, functia: sal_GParam()");
}

TEST_F(TflScreens, ARowSavedByAnotherStationRefusesAStaleEdit) {
  // This station reads list 03 for an edit; another station renames it
  // (its counter raised under its record lock); this edit is refused.
  const entity::EntityRef def = tflEntity();
  Runtime::Frame frame(rt, "TFL_EDIT");
  rt.declarePrivate("X_OPER", Value::chr("E"));
  entity::declareBuffer(rt, *def);
  ASSERT_TRUE(h_UseAlias(rt, {"tfl"}, nullptr, "S"));
  table::Table* t = coreState(rt).areas.table();
  (void)t->setOrder(1);
  ASSERT_TRUE(t->seek(Value::chr("C3503"), table::SeekMode::Exact).ok() && t->found());
  ASSERT_TRUE(entity::readBuffer(rt, *def));
  EXPECT_EQ(coretest::inOtherStation<testing::Station>(
                d.path,
                [](testing::Station& b) {
                  return h_UseAlias(b.rt, {"tfl"}, nullptr, "S") &&
                         b.eval("EXT_SCR('tfl', \"'C3503'\", 'DENUM', \"'Alt nume'\")").logical();
                }),
            0);
  rt.setVar("TFL_DENUM", Value::chr("Numele meu"));
  const entity::Result r = entity::saveEdit(rt, *def);
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.message, "Modificari de alt utilizator. MODIFICARE ABANDONATA !");
  EXPECT_EQ(row("C3503", "DENUM"), "Alt nume");
}

// Every row of a full-width form keeps its right border while a formula
// longer than its field is typed (the field scrolls inside the frame).
TEST_F(TflScreens, AFormulaTypedPastItsFieldKeepsTheRightBorder) {
  // Adaugare, OPERATIE: number, name, no field filter, no options, four
  // empty explanations; a formula of 90 characters; Esc, Esc leave.
  keys().keys({key::Right, key::Right, key::Right, key::Enter, key::Down, key::Down, key::Enter});
  keys().type("02");
  keys().type("Operatie lunga");
  for (int i = 0; i < 7; ++i) keys().keys({key::Enter});
  std::string formula;
  while (formula.size() < 90) formula += "1+";
  keys().type(formula + "1");
  keys().keys({key::Esc, key::Esc, key::Esc, key::Esc});
  (void)run("OP_TFL('')");
  int seen = 0;
  for (const std::string& s : screen->screens) {
    if (s.find("ADAUGARE TIP OPERATIE") == std::string::npos) continue;
    ++seen;
    EXPECT_EQ(scripts::testing::openRightEdges(s), std::vector<int>{}) << s;
  }
  EXPECT_GT(seen, 90);
  EXPECT_EQ(keys().scriptLeft(), 0u);
}

TEST_F(TflScreens, CellsFlagWhatDoesNotFit) {
  struct Case {
    const char* kind;
    int n;
    const char* count;
    const char* width;
  } cases[] = {{"3", 0, "   -  ", "   -  "},
               {"3", 39, "  39 ?", "  39  "},
               {"2", 81, "  81  ", "  81 ?"},
               {"5", 273, " 273  ", " 273 ?"}};
  for (const Case& c : cases) {
    EXPECT_EQ(tfl_AfNCol(c.kind, c.n), c.count) << c.kind << c.n;
    EXPECT_EQ(tfl_AfLat(c.kind, c.n), c.width) << c.kind << c.n;
  }
}

// A definition of every kind, a list among them with a name of the whole
// 30 characters.
class TflFormScreens : public TflScreens {
 protected:
  void fixtures() override {
    TflScreens::fixtures();
    ASSERT_TRUE(schema::fillRows(Env::posix(), d.path, "tfl",
                                 {definition(" ", "01", "Start"), definition("0", "01", "Initial"),
                                  definition("3", "01", "Articol"),
                                  definition("5", "07", "Lista contracte pe parteneri X",
                                             {{"TIPL", Value::chr("L")}}),
                                  definition("7", "01", "Export")})
                    .ok());
  }
  // The rows of the form titled `title` on a screen, frame to frame (0 when
  // it is not there).
  static int formRows(const std::string& screen, const std::string& title) {
    std::vector<std::string> rows;
    for (std::size_t at = 0, end; (end = screen.find('\n', at)) != std::string::npos; at = end + 1)
      rows.push_back(screen.substr(at, end - at));
    for (std::size_t r = 1; r < rows.size(); ++r) {
      if (rows[r].find(title) == std::string::npos) continue;
      for (std::size_t b = r + 1; b < rows.size(); ++b)
        if (!rows[b].empty() && (rows[b][0] == '\xC0' || rows[b][0] == '\xC8'))
          return static_cast<int>(b - (r - 1) + 1);
    }
    return 0;
  }
};

TEST_F(TflFormScreens, EachKindsFormHasItsHeightAndTheListShowsItsWholeName) {
  // The browse's rows in key order; Vizualizare (first on the bar) shows
  // the row's form, Esc closes it, Esc leaves the browse.
  const struct {
    int row;
    const char* title;
    int rows;
  } cases[] = {{0, "VIZUALIZARE TIP OPERATIE / Contracte test", 10},
               {1, "VIZUALIZARE TIP OPERATIE / Contracte test", 19},
               {2, "VIZUALIZARE TIP OPERATIE / Contracte test", 23},
               {3, "VIZUALIZARE TIP FEREASTRA FISIER / Contracte test", 16},
               {4, "VIZUALIZARE TIP FEREASTRA ARTICOL / Contracte test", 18},
               {7, "VIZUALIZARE TIP LISTA / Contracte test", 22},
               {8, "VIZUALIZARE TIP EXPORT / Contracte test", 14}};
  for (const auto& c : cases) {
    for (int i = 0; i < c.row; ++i) keys().keys({key::Down});
    keys().keys({key::Enter, key::Esc, key::Esc});
    EXPECT_TRUE(run("OP_TFL('')").logical());
    EXPECT_EQ(keys().scriptLeft(), 0u) << c.row;
    int rows = 0;
    for (const std::string& one : screen->screens)
      if (!rows) rows = formRows(one, c.title);
    EXPECT_EQ(rows, c.rows) << c.title << " row " << c.row;
    if (c.row == 7) {
      EXPECT_TRUE(shown("Denumire: Lista contracte pe parteneri X"));
    }
  }
}

}  // namespace
}  // namespace qv::definable
