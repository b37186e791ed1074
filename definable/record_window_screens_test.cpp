// The record windows of a definable file on the headless terminal with
// scripted keys: the save without question, the action formula's veto and
// a window that is not defined.
#include "definable/field_vars.h"
#include "definable/record_window.h"

#include <filesystem>
#include <map>

#include "core/core_state.h"
#include "core/tables.h"
#include "definable/definable_testkit.h"
#include "definable/layout.h"
#include "definable/registry.h"
#include "platform/term/keys.h"
#include "platform/value/text.h"
#include "scripts/testing/test_screen.h"
#include "ui/toolkit/core_hooks.h"

namespace qv::definable {
namespace {

using testing::DefinableRun;
using testing::definition;
using testing::field;

// Runs the windows through their formula functions, with the keys scripted beforehand on a virtual
// terminal. Each test queues its keys first, because the call returns only when the window has
// ended, then looks at the table, the recorded screens and the keys left over.
class SalWindow : public DefinableRun {
 protected:
  void fixtures() override {
    testing::catalogueFile(d.path, {"c3", "C3", "Contracte test", "Contract test", {"SC303+SC3"}});
    testing::catalogueFile(d.path, {"x3", "X3", "Extrase", "Extras", {"SX303+SX3"}});
    // The position in FG is the window's number: the "M" in fifth place puts C305 into window 05,
    // the "C" in seventh place marks C307 for window 07. Moving a letter moves the field to
    // another window.
    definitions(
        {field("C3    ", "C", 1),
         field("C301  ", "N", 8, 2, {{"FG", Value::chr("MMMMMM")}, {"TG", Value::chr("Valoare")}}),
         field("C303  ", "C", 4, 0, {{"FG", Value::chr("XXXX")}, {"TG", Value::chr("Cod")}}),
         field("C305  ", "M", 10, 4, {{"FG", Value::chr("    M")}, {"TG", Value::chr("Nota")}}),
         field("C307  ", "C", 4, 0, {{"FG", Value::chr("      C")}, {"TG", Value::chr("Serie")}}),
         field("X3    ", "C", 1), field("X303  ", "C", 4)});
    // A "#" in TIPF drops the question before saving. OPER1 is the formula a save runs on both
    // sides of its write, OPER2 the one an operation runs on a record. Windows 04 and the
    // operation call X_SEEN, which the tests that use them register themselves.
    ASSERT_TRUE(
        schema::fillRows(
            Env::posix(), d.path, "tfl",
            {definition("3", "01", "Fara intrebare", {{"TIPF", Value::chr("M#")}}),
             definition("3", "02", "Cu intrebare", {{"TIPF", Value::chr("M")}}),
             definition("3", "03", "Cu veto",
                        {{"TIPF", Value::chr("M#")},
                         {"OPER1", Value::chr("X_SUBOPER <> '" + veto + "'")}}),
             definition("3", "04", "Veto dupa scriere",
                        {{"TIPF", Value::chr("M#")},
                         {"OPER1", Value::chr("IIF(X_SUBOPER = '>', (X_MESERR := "
                                              "'Refuzat de formula', X_SEEN()), .T.)")}}),
             definition("3", "05", "Cu memo", {{"TIPF", Value::chr("M#")}}),
             definition("3", "06", "Ciclu pe serie",
                        {{"TIPF", Value::chr("m#")}, {"FILT", Value::chr("LEFT(C303, 1)")}}),
             definition("1", "01", "Recalculare valori",
                        {{"TIPF", Value::chr("-")},
                         {"OPER2", Value::chr("(C301 := C301 + 1, X_SEEN())")}})})
            .ok());
  }
  void SetUp() override {
    DefinableRun::SetUp();
    screen = std::make_unique<scripts::testing::RecordingScreen>(rt);
    // The hooks work on the toolkit of the screen, so the screen is created first.
    ui::installCoreUiHooks(rt, *screen->tk);
    access = std::make_unique<scripts::testing::OpenAccess>(rt);
    x_SetFis(rt, 1);
    ASSERT_EQ(catcher.end([&] {
      if (!ensureDataFile(rt, "c3") || !h_UseAlias(rt, {"c3"})) throw coretest::Ended{1, "c3"};
    }),
              "");
    // Record 1 starts with key K1 and value 1; a test that expects 1 afterwards expects that
    // nothing was saved.
    ASSERT_TRUE(eval("EXT_ADAUGA('c3', {{'SC303', \"'K1'\"}, {'SC301', '1'}})").logical());
    ASSERT_TRUE(c3()->goTo(1).ok());
  }
  void TearDown() override { access.reset(); }
  table::Table* c3() { return coreState(rt).areas.table(coreState(rt).areas.areaOf("c3")); }
  double value() {
    (void)c3()->goTo(1);
    return c3()->get(c3()->fieldPos("SC301")).num();
  }
  // Searches the whole data directory, so a journal is found in whichever subdirectory it lies.
  bool journalLeft() {
    for (const auto& e : std::filesystem::recursive_directory_iterator(d.path))
      if (e.path().extension() == ".JUR") return true;
    return false;
  }
  term::VirtualBackend& keys() { return *screen->vb; }
  // Built into the formula of window 03 when fixtures() runs; a change made later in a test has no
  // effect on the stored definition.
  std::string veto = "<";
  std::unique_ptr<scripts::testing::RecordingScreen> screen;
  std::unique_ptr<scripts::testing::OpenAccess> access;
};

// The record window's functions by name: SAL_COPY takes the current
// record's "C" fields of its window, BCB_FLDPOS reads a column, SAL_GETS
// builds the form.
TEST_F(SalWindow, TheWindowFunctionsByName) {
  // Position 0 stands for a missing column, so this makes sure that the put below has a real one.
  ASSERT_GT(c3()->fieldPos("SC307"), 0);
  ASSERT_TRUE(c3()->lockRecord().ok());
  ASSERT_TRUE(c3()->put(c3()->fieldPos("SC307"), Value::chr("AB12")).ok());
  ASSERT_TRUE(c3()->commit(true).ok());
  (void)c3()->unlockAll();
  FieldVars vars(rt, "TEST");
  // Starts from blank variables. The AB12 found afterwards can then come only from SAL_COPY, and
  // C303 still blank shows that it was passed over.
  sal_Init(rt);
  EXPECT_TRUE(eval("SAL_COPY('07')").logical());
  EXPECT_EQ(rt.getVar("C307").str(), "AB12");
  EXPECT_EQ(rt.getVar("C303").str(), "    ");  // not marked "C" in window 07
  // BCB_FLDPOS answers a code block, which has to be evaluated to get the column's value; for an
  // unknown column the result is nil.
  EXPECT_EQ(eval("EVAL(BCB_FLDPOS('C303'))").str(), "K1  ");
  EXPECT_TRUE(eval("EVAL(BCB_FLDPOS('C399'))").isNil());
  EXPECT_FALSE(eval("SAL_GETS('01')").isNil());
}

TEST_F(SalWindow, AnOptionHashSavesWithoutTheQuestion) {
  // The 7 replaces the 1 in C301 and Ctrl-W ends the form. No answer is scripted, since no
  // question may come.
  keys().keys({'7', key::Enter, key::ctrl('W')});
  EXPECT_TRUE(eval("SAL_EDIT(1, '01')").logical());
  EXPECT_DOUBLE_EQ(value(), 7);
  EXPECT_FALSE(screen->shown("Salvati ?"));
  // The title joins the operation, the catalogue's singular name in capitals and the window's own
  // name.
  EXPECT_TRUE(screen->shown("MODIFICARE CONTRACT TEST / Fara intrebare"));
}

TEST_F(SalWindow, WithoutHashTheQuestionAsksAndDefaultsToDa) {
  struct Case {
    const char* typed;  // the answer typed before Enter ("" the default)
    double value;
  };
  // Enter alone accepts the proposed D and saves the 7; "n" before Enter declines, and the record
  // keeps its 1.
  for (const Case& c : {Case{"", 7}, Case{"n", 1}}) {
    ASSERT_TRUE(c3()->goTo(1).ok());
    ASSERT_TRUE(c3()->lockRecord().ok());
    // Put back to 1 for each case, because the first one leaves 7 and the second must show that a
    // declined save changes nothing.
    ASSERT_TRUE(c3()->put(c3()->fieldPos("SC301"), Value::num(1)).ok());
    ASSERT_TRUE(c3()->commit(true).ok());
    (void)c3()->unlockAll();
    keys().keys({'7', key::Enter, key::ctrl('W')});
    keys().type(c.typed);
    keys().keys({key::Enter});
    // True in both cases: the result does not tell whether the record was saved, so the value is
    // checked as well.
    EXPECT_TRUE(eval("SAL_EDIT(1, '02')").logical());
    EXPECT_DOUBLE_EQ(value(), c.value);
    EXPECT_TRUE(screen->shown("Salvati ? [D/N] : D"));
  }
}

TEST_F(SalWindow, AVetoAfterTheWriteUndoesItAndShowsTheFormulasMessage) {
  // The text the formula leaves is shown as an error when the window ends.
  std::string shown;
  // Takes the message while the save is still running, since window 04 assigns X_MESERR just
  // before this call. The false it returns becomes the formula's answer and vetoes the save after
  // the write.
  rt.registry().addCallable("X_SEEN", [&](Runtime& r, Args&) {
    shown = r.getVar("X_MESERR").str();
    return Value::logical(false);
  });
  keys().keys({'5', key::Enter, key::ctrl('W')});
  EXPECT_TRUE(eval("SAL_EDIT(1, '04')").logical());
  EXPECT_DOUBLE_EQ(value(), 1);
  EXPECT_FALSE(journalLeft());
  EXPECT_EQ(shown, "Refuzat de formula");
  EXPECT_FALSE(keys().tones().empty());  // the error's beep
}

// Window 03 refuses as soon as X_SUBOPER is "<", so sal_Write is never reached. The transaction
// had begun by then, hence the look for a leftover journal.
TEST_F(SalWindow, TheActionFormulaVetoesBeforeTheWriteAndNoJournalStays) {
  keys().keys({'5', key::Enter, key::ctrl('W')});
  EXPECT_TRUE(eval("SAL_EDIT(1, '03')").logical());
  EXPECT_DOUBLE_EQ(value(), 1);
  EXPECT_FALSE(journalLeft());
}

TEST_F(SalWindow, AnEditCycleStopsAtTheFirstRecordOfAnotherCycleKey) {
  for (const char* code : {"K2", "L1"})
    ASSERT_TRUE(
        eval(std::string("EXT_ADAUGA('c3', {{'SC303', \"'") + code + "'\"}, {'SC301', '1'}})")
            .logical());
  // The cycle starts from the current record, so the pointer is set to K1 after the two adds.
  ASSERT_TRUE(c3()->goTo(1).ok());
  // K1 and K2 share the key "K": two forms, then the cycle ends before L1.
  keys().keys({'5', key::Enter, '6', key::Enter});
  EXPECT_TRUE(eval("SAL_EDIT(2, '06')").logical());
  // An unread key would mean that the second form never opened.
  EXPECT_EQ(keys().scriptLeft(), 0u);
  // Keyed by the trimmed code, so the check does not depend on the order of the records.
  std::map<std::string, double> values;
  for (std::uint32_t r = 1; r <= c3()->lastRec(); ++r) {
    ASSERT_TRUE(c3()->goTo(r).ok());
    values[trimBlanks(c3()->get(c3()->fieldPos("SC303")).str())] =
        c3()->get(c3()->fieldPos("SC301")).num();
  }
  EXPECT_EQ(values, (std::map<std::string, double>{{"K1", 5}, {"K2", 6}, {"L1", 1}}));
}

TEST_F(SalWindow, TheMemoShowsUnderTheFormThenEditsAndF6SwitchesItToTheFullScreen) {
  struct Case {
    int last;          // the key that ends the memo
    const char* memo;  // the memo saved
  };
  // Each typed letter goes in at the start of the text: X gives "XNota veche", and Y after F6
  // gives "YXNota veche". Esc drops both letters, yet the 7 typed in the form is still saved.
  for (const Case& c : {Case{key::ctrl('W'), "YXNota veche"}, Case{key::Esc, "Nota veche"}}) {
    ASSERT_TRUE(c3()->goTo(1).ok());
    ASSERT_TRUE(c3()->lockRecord().ok());
    ASSERT_TRUE(c3()->put(c3()->fieldPos("SC305"), Value::chr("Nota veche")).ok());
    ASSERT_TRUE(c3()->commit(true).ok());
    (void)c3()->unlockAll();
    // Emptied for each case, so that front() below is the first screen of this window and not of
    // the one before.
    screen->screens.clear();
    // The form first (the memo drawn under it), then the memo: X, F6 to the
    // full screen, Y, F6 back, and the last key.
    // (Enter on the form's only field ends the form.)
    keys().keys({'7', key::Enter, 'X', key::F6, 'Y', key::F6, c.last});
    EXPECT_TRUE(eval("SAL_EDIT(1, '05')").logical());
    EXPECT_DOUBLE_EQ(value(), 7);
    EXPECT_EQ(rtrimBlanks(c3()->get(c3()->fieldPos("SC305")).str()), c.memo);
    ASSERT_FALSE(screen->screens.empty());
    const std::string& first = screen->screens.front();
    EXPECT_NE(first.find("MODIFICARE CONTRACT TEST / Cu memo"), std::string::npos) << first;
    EXPECT_NE(first.find("Nota veche"), std::string::npos) << first;
    // Full screen: the memo over the form, its label as title.
    bool full = false;
    // The last condition needs a "Nota" ahead of the memo. If the text were the only match, "Nota"
    // would be found one place after the X and the comparison would fail, so a label must stand
    // before it.
    for (const std::string& sc : screen->screens)
      full = full || (sc.find("XNota veche") != std::string::npos &&
                      sc.find("MODIFICARE CONTRACT") == std::string::npos &&
                      sc.find("Nota") < sc.find("XNota veche"));
    EXPECT_TRUE(full);
  }
}

// Ctrl-W in the fields of a window with a memo saves at once: the memo is
// not entered, the keys after it are left unread.
TEST_F(SalWindow, CtrlWInTheFieldsSavesWithoutEnteringTheMemo) {
  ASSERT_TRUE(c3()->lockRecord().ok());
  ASSERT_TRUE(c3()->put(c3()->fieldPos("SC305"), Value::chr("Nota veche")).ok());
  ASSERT_TRUE(c3()->commit(true).ok());
  (void)c3()->unlockAll();
  // The first Ctrl-W already ends the window, so Z and the second Ctrl-W stay in the script: the 2
  // expected below.
  keys().keys({'7', key::ctrl('W'), 'Z', key::ctrl('W')});
  EXPECT_TRUE(eval("SAL_EDIT(1, '05')").logical());
  EXPECT_EQ(keys().scriptLeft(), 2u);
  EXPECT_DOUBLE_EQ(value(), 7);
  EXPECT_EQ(rtrimBlanks(c3()->get(c3()->fieldPos("SC305")).str()), "Nota veche");
}

TEST_F(SalWindow, AnOperationWithoutQuestionShowsItsNameAndProgressInAMessageWindow) {
  // The screen as the record pass sees it.
  std::string during;
  // OPER2 calls this during the pass, so it copies the terminal's rows while the message window is
  // still up. The true it returns lets the operation go on.
  rt.registry().addCallable("X_SEEN", [&](Runtime&, Args&) {
    for (int row = 0; row <= screen->tk->maxRow(); ++row)
      during += screen->tk->term().cells().rowText(row) + "\n";
    return Value::logical(true);
  });
  EXPECT_TRUE(eval("OP_SAL('O', '01')").logical());
  // OPER2 adds 1 to the only record, so its 1 becomes 2; a second pass over it would give 3.
  EXPECT_DOUBLE_EQ(value(), 2);
  EXPECT_NE(during.find("Contracte test"), std::string::npos) << during;
  EXPECT_NE(during.find("Recalculare valori"), std::string::npos) << during;
  EXPECT_NE(during.find("Cod                 : K1"), std::string::npos) << during;
  // Gone with the operation.
  std::string after;
  for (int row = 0; row <= screen->tk->maxRow(); ++row)
    after += screen->tk->term().cells().rowText(row) + "\n";
  EXPECT_EQ(after.find("Recalculare valori"), std::string::npos) << after;
}

// Window 07 has a field mark, which is enough for SAL_COPY, but no definition row, as the fixture
// stores 01 to 06. SAL_EDIT needs the row and ends the run with an error.
TEST_F(SalWindow, AWindowWithoutDefinitionEndsTheProgram) {
  keys().keys({key::Esc});
  const std::string end = ends("SAL_EDIT(1, '07')");
  EXPECT_EQ(end.substr(0, 3), "1: ");
  EXPECT_NE(end.find("fereastra de articol nedefinita: 07"), std::string::npos) << end;
}

}  // namespace
}  // namespace qv::definable
