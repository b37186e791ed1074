// The field editor on the headless terminal with scripted keys: a width
// narrowed through the form after the question, a field added that goes on
// as an edit with a formula added in its pane, a new code given through its
// window, a field of N6 added and given a new code with the file code held
// fixed (F1's choice typed after it), a field closed after the question, a
// number typed under a mark column.
#include "definable/field_editor.h"

#include <algorithm>

#include "core/access.h"
#include "core/core_state.h"
#include "core/oplog.h"
#include "core/register_records.h"
#include "definable/definable_testkit.h"
#include "definable/field_changes.h"
#include "definable/layout.h"
#include "definable/registry.h"
#include "entity/record/table_scope.h"
#include "platform/term/keys.h"
#include "platform/value/text.h"
#include "scripts/testing/test_screen.h"
#include "ui/toolkit/frames.h"

namespace qv::definable {
namespace {

using testing::field;
using testing::formula;

class CmpsScreens : public testing::DefinableRun {
 protected:
  void fixtures() override {
    testing::catalogueFile(d.path, {"c3", "C3", "Contracte test", "Contract test", {"SC303+SC3"}});
    definitions({field("C3    ", "C", 1, 0, {{"DENUM", Value::chr("Cheie")}}),
                 field("C301  ", "N", 12, 2, {{"DENUM", Value::chr("Valoare")}}),
                 field("C303  ", "C", 4, 0, {{"DENUM", Value::chr("Cod")}}),
                 field("C305  ", "N", 8, 0, {{"DENUM", Value::chr("Cantitate")}}),
                 field("C307  ", "C", 5, 0, {{"DENUM", Value::chr("Nota")}}),
                 field("X301  ", "N", 8, 0, {{"FINI", Value::chr("C305*2")}})},
                {formula("C303  ", "~", "C305+1")});
  }
  void SetUp() override {
    DefinableRun::SetUp();
    runLog(rt).state(true);
    screen = std::make_unique<scripts::testing::RecordingScreen>(rt);
    access = std::make_unique<scripts::testing::OpenAccess>(rt);
    x_SetFis(rt, 1);
    ASSERT_TRUE(ensureDataFile(rt, "C3"));
    std::unique_ptr<table::Table> t;
    ASSERT_TRUE(
        table::Table::open(Env::posix(), d.path + "/C3.DBF", {true, false}, nullptr, &t).ok());
    for (int r = 1; r <= 4; ++r) {
      ASSERT_TRUE(t->append().ok());
      ASSERT_TRUE(t->put(t->fieldPos("SC301"), Value::num(r == 2 ? 123456789.5 : r * 10.5)).ok());
      ASSERT_TRUE(t->put(t->fieldPos("SC303"), Value::chr("K" + std::to_string(r))).ok());
      ASSERT_TRUE(t->put(t->fieldPos("SC305"), Value::num(r)).ok());
      ASSERT_TRUE(t->put(t->fieldPos("SC307"), Value::chr("n" + std::to_string(r))).ok());
      if (r == 3) {
        ASSERT_TRUE(t->deleteRecord().ok());
      }
    }
    ASSERT_TRUE(t->createIndex(d.path + "/C31.NTX", "SC303+SC3").ok());
    ASSERT_TRUE(t->close().ok());
  }
  void TearDown() override { access.reset(); }
  Value run(const std::string& formula) {
    screen->screens.clear();
    try {
      return rt.eval(formula, Reach::Script);
    } catch (const std::exception&) {
      std::string all;
      for (std::size_t i = screen->screens.size() > 3 ? screen->screens.size() - 3 : 0;
           i < screen->screens.size(); ++i)
        all += screen->screens[i] + "----\n";
      for (int r = 0; r <= screen->tk->maxRow(); ++r)
        all += screen->tk->term().cells().rowText(r) + "\n";
      ADD_FAILURE() << formula << " stopped on:\n" << all;
      throw;
    }
  }
  bool shown(const std::string& text) const { return screen->shown(text); }
  term::VirtualBackend& keys() { return *screen->vb; }
  FieldRow row(const char* code) {
    FieldRow r;
    (void)readFieldRow(rt, code, &r);
    return r;
  }
  // The data file's columns and its record count, deleted ones included.
  // The data file's fields (with their type and width when `shapes`) and
  // its record count.
  std::string layout(const std::string& file = "C3", bool shapes = true) {
    std::unique_ptr<table::Table> t;
    table::TableSettings all;
    all.hideDeleted = false;
    if (!table::Table::open(Env::posix(), d.path + "/" + file + ".DBF", {false, true, &all},
                            nullptr, &t)
             .ok())
      return "?";
    std::string out;
    for (const table::FieldDesc& f : t->fields())
      out += f.name + (shapes ? ":" + std::string(1, f.type) + std::to_string(f.width) : "") + " ";
    return out + std::to_string(t->lastRec());
  }
  std::string cmpfRow(const char* key) {
    entity::TableScope s(rt, "cmpf", 1);
    table::Table* t = s.table();
    if (!t || !t->seek(Value::chr(key), table::SeekMode::Soft).ok() || t->eof()) return "?";
    return t->get(t->fieldPos("COMP")).str() + "|" + trimBlanks(t->get(t->fieldPos("TIPF")).str()) +
           "|" + trimBlanks(t->get(t->fieldPos("FCALC")).str());
  }
  std::unique_ptr<scripts::testing::RecordingScreen> screen;
  std::unique_ptr<scripts::testing::OpenAccess> access;
};

TEST_F(CmpsScreens, AWidthIsNarrowedThroughTheFormAfterTheQuestion) {
  // The second row (C301), Modific., Cimp: the name kept, the width 10,
  // Ctrl-W saves; the question answered D; Esc closes the pull-down, Esc leaves.
  keys().keys({key::Down, key::Right, key::Right, key::Enter, key::Enter});
  keys().keys({key::Enter, key::ctrl('Y')});
  keys().type("10");
  keys().keys({key::Enter, key::ctrl('W')});
  keys().type("D");
  keys().keys({key::Enter, key::Esc, key::Esc});
  EXPECT_TRUE(run("OP_CMPS()").logical());
  EXPECT_EQ(keys().scriptLeft(), 0u);
  EXPECT_TRUE(shown("Cimpuri / Contracte test"));
  EXPECT_TRUE(shown("MODIFICARE CIMP / Contracte test"));
  EXPECT_TRUE(shown("[Deschis]"));
  EXPECT_TRUE(shown("Valori care nu incap in noua latime: 1. Continuati ? [D/N] :"));
  EXPECT_EQ(row("C301")["LGE"].num(), 10);
  EXPECT_EQ(layout(), "SC3:C1 SC301:N10 SC303:C4 SC305:N8 SC307:C5 NB_UPD:N3 4");
}

TEST_F(CmpsScreens, AFieldAddedGoesOnAsAnEditWithAFormulaAddedInItsPane) {
  // Adaugare, Creare: code C308, a name, type C, width 6; Tab saves and
  // moves to the pane; Alt A adds a formula, Ctrl-W; Esc leaves the pane.
  keys().keys({key::Right, key::Right, key::Right, key::Enter, key::Enter});
  keys().type("08");
  keys().keys({key::Enter});
  keys().type("Nou");
  keys().keys({key::Enter});
  keys().type("C");
  keys().keys({key::ctrl('Y')});
  keys().type("6");
  keys().keys({key::Tab, key::alt('A')});
  keys().type("C305*2");
  keys().keys({key::ctrl('W'), key::Esc, key::Esc, key::Esc});
  EXPECT_TRUE(run("OP_CMPS()").logical());
  EXPECT_EQ(keys().scriptLeft(), 0u);
  EXPECT_TRUE(shown("ADAUGARE CIMP / Contracte test"));
  EXPECT_TRUE(shown("ADAUGARE FORMULA"));
  EXPECT_TRUE(shown("MODIFICARE CIMP / Contracte test"));
  EXPECT_EQ(trimBlanks(row("C308")["DENUM"].str()), "Nou");
  EXPECT_EQ(layout(), "SC3:C1 SC301:N12 SC303:C4 SC305:N8 SC307:C5 SC308:C6 NB_UPD:N3 4");
  EXPECT_EQ(cmpfRow("C308"), "C308  |" + std::string(30, '~') + "|C305*2");
}

TEST_F(CmpsScreens, ADateTypedInAnAddShowsItsWidthAtOnce) {
  // Adaugare, Creare: code C308, a name, type D; the cursor stands on the
  // condition; Esc takes the question of the abandon, Esc abandons the
  // form, Esc closes the pull-down, Esc leaves.
  keys().keys({key::Right, key::Right, key::Right, key::Enter, key::Enter});
  keys().type("08");
  keys().keys({key::Enter});
  keys().type("Nou");
  keys().keys({key::Enter});
  keys().type("D");
  keys().keys({key::Esc, key::Esc, key::Esc, key::Esc});
  EXPECT_TRUE(run("OP_CMPS()").logical());
  EXPECT_EQ(keys().scriptLeft(), 0u);
  EXPECT_TRUE(shown("Tip           : D        Latime cimp        :  10"));
  EXPECT_FALSE(shown("Tip           : D        Latime cimp        :  12"));
  EXPECT_TRUE(row("C308").empty());
}

TEST_F(CmpsScreens, ANewCodeIsGivenThroughItsWindow) {
  // The fourth row (C305), Modific., Cod cimp: C309, accepted, "Modificati ?" D.
  keys().keys({key::Down, key::Down, key::Down, key::Right, key::Right, key::Enter});
  keys().keys({key::Down, key::Down, key::Enter});
  keys().type("09");
  keys().keys({key::Enter, key::Enter, key::Esc, key::Esc});
  EXPECT_TRUE(run("OP_CMPS()").logical());
  EXPECT_EQ(keys().scriptLeft(), 0u);
  EXPECT_TRUE(shown("MODIFICARE COD CIMP"));
  EXPECT_TRUE(shown("ATENTIE ! Operatie critica, in caz de incident restaurati !"));
  EXPECT_TRUE(shown("Modificati ? [D/N] :"));
  EXPECT_TRUE(row("C305").empty());
  EXPECT_EQ(trimBlanks(row("X301")["FINI"].str()), "C309*2");  // another file's field too
  EXPECT_EQ(cmpfRow("C303"), "C303  |" + std::string(30, '~') + "|C309+1");
  EXPECT_EQ(layout(), "SC3:C1 SC301:N12 SC303:C4 SC307:C5 SC309:N8 NB_UPD:N3 4");
}

// The demo's N6 beside C3: a file code whose letter is also a picture's.
class CmpsN6Screens : public CmpsScreens {
 protected:
  std::vector<const char*> registry() override { return {"C3", "X3", "N6"}; }
  void SetUp() override {
    CmpsScreens::SetUp();
    x_SetFis(rt, 3);
  }
  std::string contracts() { return layout("CONTRACT", false); }
};

TEST_F(CmpsN6Screens, TheFileCodeStandsFixedBeforeTheIdTypedInTheAddAndTheNewCode) {
  // Adaugare, Creare: "09" typed after the fixed N6, a name, type C, width
  // 4, Ctrl-W, Esc closes the pull-down, Esc leaves; then the new field,
  // Modific., Cod cimp: "10" after N6, D.
  keys().keys({key::Right, key::Right, key::Right, key::Enter, key::Enter});
  keys().type("09");
  keys().keys({key::Enter});
  keys().type("Nou");
  keys().keys({key::Enter});
  keys().type("C");
  keys().keys({key::ctrl('Y')});
  keys().type("4");
  keys().keys({key::ctrl('W'), key::Esc, key::Esc});
  EXPECT_TRUE(run("OP_CMPS()").logical());
  EXPECT_EQ(keys().scriptLeft(), 0u);
  EXPECT_EQ(trimBlanks(row("N609")["DENUM"].str()), "Nou");
  EXPECT_EQ(contracts(), "SN601 SN602 SN603 SN604 SN605 SN606 SN607 SN608 SN609 SN6Z1 NB_UPD 2");

  // N609 stands after N608 (the browse starts on N601).
  for (int i = 0; i < 8; ++i) keys().keys({key::Down});
  // F1 there lists the file's fields: Enter takes N601, typed after N6 too,
  // and refused; Ctrl-Y, "10".
  keys().keys({key::Right, key::Right, key::Enter, key::Down, key::Down, key::Enter});
  keys().keys({key::F1, key::Enter, key::Enter, key::ctrl('Y')});
  keys().type("10");
  keys().keys({key::Enter, key::Enter, key::Esc, key::Esc});
  EXPECT_TRUE(run("OP_CMPS()").logical());
  EXPECT_EQ(keys().scriptLeft(), 0u);
  EXPECT_TRUE(shown("Cimpul: N609 --> Nou"));
  EXPECT_TRUE(shown("Cod componenta existent !"));
  // After the rename the list is back at once, the field under its new
  // code among the others, the wait message gone.
  std::size_t dialog = 0;
  for (std::size_t i = 0; i < screen->screens.size(); ++i)
    if (screen->screens[i].find("MODIFICARE COD CIMP") != std::string::npos) dialog = i;
  bool listed = false;
  for (std::size_t i = dialog + 1; i < screen->screens.size() && !listed; ++i) {
    const std::string& sc = screen->screens[i];
    listed = sc.find("MODIFICARE COD CIMP") == std::string::npos &&
             sc.find("N601") != std::string::npos && sc.find("N610") != std::string::npos &&
             sc.find("Asteptati !") == std::string::npos;
  }
  EXPECT_TRUE(listed) << screen->screens.back();
  EXPECT_TRUE(row("N609").empty());
  EXPECT_EQ(trimBlanks(row("N610")["DENUM"].str()), "Nou");
  EXPECT_EQ(contracts(), "SN601 SN602 SN603 SN604 SN605 SN606 SN607 SN608 SN610 SN6Z1 NB_UPD 2");
}

TEST_F(CmpsN6Screens, ADateFieldOpenedAndLeftWithoutAChangeWritesNothing) {
  // N607 (a date the description keeps 8 wide, as its column), Modific.,
  // Cimp: Enter, Tab to the pane, Esc leaves it, Esc closes the pull-down,
  // Esc leaves.
  const double counter = row("N607")["NB_UPD"].num();
  for (int i = 0; i < 6; ++i) keys().keys({key::Down});
  keys().keys({key::Right, key::Right, key::Enter, key::Enter});
  keys().keys({key::Enter, key::Tab, key::Esc, key::Esc, key::Esc});
  EXPECT_TRUE(run("OP_CMPS()").logical());
  EXPECT_EQ(keys().scriptLeft(), 0u);
  EXPECT_TRUE(shown("MODIFICARE CIMP / "));
  EXPECT_TRUE(shown("Latime cimp        :  10"));  // a date shows 10
  EXPECT_EQ(row("N607")["LGE"].num(), 8);
  EXPECT_EQ(row("N607")["NB_UPD"].num(), counter);
  EXPECT_EQ(contracts(), "SN601 SN602 SN603 SN604 SN605 SN606 SN607 SN608 SN6Z1 NB_UPD 2");
}

TEST_F(CmpsN6Screens, AFieldChosenWithF1OnTheCodeOfAnAddIsTypedAfterTheFixedFileCode) {
  // Adaugare, Creare: F1 on the code, Enter takes N601, Enter: the code
  // exists; Esc takes the message, Esc abandons the form, Esc closes the
  // pull-down, Esc leaves.
  keys().keys({key::Right, key::Right, key::Right, key::Enter, key::Enter});
  keys().keys({key::F1, key::Enter, key::Enter, key::Esc, key::Esc, key::Esc, key::Esc});
  EXPECT_TRUE(run("OP_CMPS()").logical());
  EXPECT_TRUE(shown("Cimp EXISTENT !"));
  EXPECT_EQ(keys().scriptLeft(), 0u);
  EXPECT_TRUE(row("N6N601").empty());
}

TEST_F(CmpsScreens, ClosingAFieldAsksFirstAndEmptiesItsColumn) {
  // C305 (a number, the fourth row) and then C307 (a code, the fourth row
  // once C305 is closed and hidden), each:
  // Desch/inch (sixth on the bar), D. The column stays, emptied in every
  // record: 0 for a number, blanks for a code.
  struct Case {
    int downs;
    const char* code;
    const char* column;
    std::string stored;
  };
  const Case cases[] = {{3, "C305", "SC305", "       0"}, {3, "C307", "SC307", "     "}};
  for (const Case& c : cases) {
    for (int i = 0; i < c.downs; ++i) keys().keys({key::Down});
    keys().keys({key::Right, key::Right, key::Right, key::Right, key::Right, key::Enter});
    keys().type("D");
    keys().keys({key::Enter, key::Esc});
    EXPECT_TRUE(run("OP_CMPS()").logical());
    EXPECT_EQ(keys().scriptLeft(), 0u);
    EXPECT_TRUE(shown("Cimpul se goleste in toate articolele. Inchideti ? [D/N] :"));
    EXPECT_FALSE(row(c.code)["DESCH"].logical());
    std::unique_ptr<table::Table> t;
    table::TableSettings all;
    all.hideDeleted = false;
    ASSERT_TRUE(
        table::Table::open(Env::posix(), d.path + "/C3.DBF", {false, true, &all}, nullptr, &t)
            .ok());
    const int pos = t->fieldPos(c.column);
    ASSERT_GT(pos, 0) << c.column;
    const table::FieldDesc& f = t->fields()[static_cast<std::size_t>(pos - 1)];
    for (Status st = t->goTop(); st.ok() && !t->eof(); st = t->skip(1))
      EXPECT_EQ(std::string(t->rawRecord().data() + f.offset, static_cast<std::size_t>(f.width)),
                c.stored)
          << c.code << " record " << t->recNo();
  }
}

TEST_F(CmpsScreens, TheFieldFormTellsWhatItsFieldsTakeAndListsTheNomenclatures) {
  // C303, Modific., Cimp: on to "Dictionar/Nomenclat" (its help text), "N",
  // on to the value, F1 lists the aliases; Enter types one; Esc abandons
  // the form (its message waits for a key), Esc, Esc.
  keys().keys({key::Down, key::Down, key::Right, key::Right, key::Enter, key::Enter});
  keys().keys({key::Enter, key::Enter, key::Enter});
  keys().type("N");
  keys().keys({key::Enter, key::F1, key::Enter, key::Esc, key::Esc, key::Esc, key::Esc});
  EXPECT_TRUE(run("OP_CMPS()").logical());
  EXPECT_EQ(keys().scriptLeft(), 0u);
  EXPECT_TRUE(shown("D-rubrica de dictonar, N-nomenclator"));
  EXPECT_TRUE(shown("Alias"));
  EXPECT_TRUE(shown(" Fisier nomenclator "));
  EXPECT_EQ(row("C303")["FISN"].str(), "    ");  // abandoned: nothing saved
}

// Three fields with marks: file window at 1, at 15 (past the column's cut
// on 80 columns) and at 2; the second also in list 3.
class CmpsMarkScreens : public CmpsScreens {
 protected:
  void fixtures() override {
    CmpsScreens::fixtures();
    const auto marked = [](const char* code, const std::string& ff, const std::string& ll) {
      return field(code, "C", 2, 0, {{"FF", Value::chr(ff)}, {"LL", Value::chr(ll)}});
    };
    ASSERT_TRUE(schema::fillRows(
                    Env::posix(), d.path, "cmps",
                    {marked("C311  ", "X", ""), marked("C313  ", std::string(14, ' ') + "X", "  T"),
                     marked("C315  ", " X", "")})
                    .ok());
  }
};

TEST_F(CmpsMarkScreens, ANumberUnderAMarkColumnKeepsTheFieldsMarkedThereInTheWholeField) {
  // Ctrl-Right to the mark column, the filter typed; Esc, half a second
  // later (the browse settled on the filter), leaves.
  struct Case {
    int column;  // 2 file window, 4 lists
    const char* filter;
    std::vector<std::string> kept;
  };
  const Case cases[] = {
      {2, "1", {"C311"}}, {2, "15", {"C313"}}, {2, "2", {"C315"}}, {2, "X", {"C311"}},
      {2, "21", {}},      {2, "0", {}},        {4, "3", {"C313"}}, {4, "1", {}},
  };
  for (const Case& c : cases) {
    for (int i = 0; i < c.column; ++i) keys().keys({key::CtrlRight});
    keys().type(c.filter);
    keys().push(term::Event{key::Esc}, 500);
    EXPECT_TRUE(run("OP_CMPS()").logical());
    EXPECT_EQ(keys().scriptLeft(), 0u);
    ASSERT_FALSE(screen->screens.empty());
    const std::string& last = screen->screens.back();
    for (const std::string code : {"C301", "C305", "C311", "C313", "C315"}) {
      const bool kept = std::find(c.kept.begin(), c.kept.end(), code) != c.kept.end();
      EXPECT_EQ(last.find(code) != std::string::npos, kept)
          << "column " << c.column << " filter " << c.filter << " " << code << "\n"
          << last;
    }
  }
}

// Two formulas on C303, the pane's F10 and the view paging through them.
class CmpsPaneScreens : public CmpsScreens {
 protected:
  void fixtures() override {
    CmpsScreens::fixtures();
    ASSERT_TRUE(
        schema::fillRows(Env::posix(), d.path, "cmpf", {formula("C303  ", "K1", "C305+2")}).ok());
  }
};

TEST_F(CmpsPaneScreens, ThePaneOffersItsOperationsOnF10AndAViewPagesThroughTheFormulas) {
  // C303, Vizualiz., Cimp: the pane; F10, Vizualizare: the first formula,
  // PgDn the next one, Esc back to the pane; Esc, Esc, Esc.
  keys().keys({key::Down, key::Down, key::Right, key::Enter, key::Enter});
  keys().keys({key::F10, key::Enter, key::PgDn, key::Esc, key::Esc, key::Esc, key::Esc});
  EXPECT_TRUE(run("OP_CMPS()").logical());
  EXPECT_EQ(keys().scriptLeft(), 0u);
  EXPECT_TRUE(shown("Vizualizare            Alt V"));
  EXPECT_FALSE(shown("Modificare             Alt M"));  // a view offers the view only
  EXPECT_TRUE(shown("VIZUALIZARE FORMULA"));
  EXPECT_TRUE(shown("PgDn,PgUp - pagina urmatoare/precedenta, ESC - revenire"));
  // PgDn brought the catch-all formula into the form (30 "~" only there).
  bool paged = false;
  for (const std::string& one : screen->screens)
    paged |= one.find("VIZUALIZARE FORMULA") != std::string::npos &&
             one.find(std::string(30, '~')) != std::string::npos;
  EXPECT_TRUE(paged);
  // The form stands on rows 7 to 15 and columns 5 to 74, its labels in its
  // column 3 and the formula in its column 21.
  for (const std::string& one : screen->screens) {
    if (one.find("VIZUALIZARE FORMULA") == std::string::npos) continue;
    std::vector<std::string> rows;
    for (std::size_t at = 0, end; (end = one.find('\n', at)) != std::string::npos; at = end + 1)
      rows.push_back(one.substr(at, end - at));
    ASSERT_GE(rows.size(), 16u);
    EXPECT_EQ(rows[7].find(ui::frames::kSingle[0]), 5u) << rows[7];
    EXPECT_EQ(rows[7].rfind(ui::frames::kSingle[2]), 74u) << rows[7];
    EXPECT_EQ(rows[15].find(ui::frames::kSingle[6]), 5u) << rows[15];
    EXPECT_EQ(rows[10].find("Conditia:"), 9u) << rows[10];
    EXPECT_EQ(rows[12].find("Formula calcul:"), 9u) << rows[12];
    EXPECT_EQ(rows[12].find("C305"), 27u) << rows[12];
    break;
  }
}

// A column export of C3 towards E1, whose fields read operands 1 and 2.
class CmpsExportScreens : public CmpsScreens {
 protected:
  void fixtures() override {
    CmpsScreens::fixtures();
    testing::catalogueFile(d.path, {"e1", "E1", "Export unu", "Export unu", {}});
    ASSERT_TRUE(schema::fillRows(Env::posix(), d.path, "cmps",
                                 {field("E101  ", "N", 10, 2, {{"TG", Value::chr("Cantitate")}}),
                                  field("E102  ", "C", 8, 0, {{"TG", Value::chr("Pret")}})})
                    .ok());
    ASSERT_TRUE(
        schema::fillRows(Env::posix(), d.path, "cmpf",
                         {formula("E101  ", "~", "CIMP(1)"), formula("E102  ", "~", "CIMP(2)")})
            .ok());
    ASSERT_TRUE(schema::fillRows(
                    Env::posix(), d.path, "tfl",
                    {testing::definition("7", "01", "Export coloane", {{"TIPL", Value::chr("C")}})})
                    .ok());
  }
  std::vector<const char*> registry() override { return {"C3", "X3", "E1"}; }
};

TEST_F(CmpsExportScreens, AnExportFormulaIsAddedWithItsOperandsPacked) {
  // C301, Modific., the export's entry (the separator is passed over): Tab saves and
  // moves to the export pane; Alt A: operand 1 of list 1 and operand 2 of
  // list 2; Ctrl-W; Esc leaves the pane, the pull-down and the editor.
  keys().keys({key::Down, key::Right, key::Right, key::Enter});
  keys().keys({key::Down, key::Down, key::Down, key::Enter, key::Tab, key::alt('A')});
  keys().type("C301");
  keys().keys({key::Enter, key::Enter, key::Enter});
  keys().type("C303");
  keys().keys({key::ctrl('W'), key::Esc, key::Esc, key::Esc});
  EXPECT_TRUE(run("OP_CMPS()").logical());
  EXPECT_EQ(keys().scriptLeft(), 0u);
  EXPECT_TRUE(shown("Export unu"));
  EXPECT_TRUE(shown(" 1. Cantitate"));
  EXPECT_TRUE(shown(" 2. Pret"));
  EXPECT_EQ(cmpfRow("C301  E1"), "C301  |" + std::string(30, '~') + "|{C301};{}{C303}");
}

}  // namespace
}  // namespace qv::definable
