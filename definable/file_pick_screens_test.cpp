// The key lookup and pick list of a definable file on the headless
// terminal: VF_SAL's answers, a field bound to another definable file
// (its lookup refusing a missing key, F1 handing a key into the form),
// the record window's F10, and the list helpers of the formulas.
#include <gtest/gtest.h>

#include "core/core_state.h"
#include "core/tables.h"
#include "definable/definable_testkit.h"
#include "definable/layout.h"
#include "definable/registry.h"
#include "platform/term/keys.h"
#include "scripts/testing/test_screen.h"
#include "ui/toolkit/core_hooks.h"

namespace qv::definable {
namespace {

using testing::DefinableRun;
using testing::field;

// Builds one row for the tfl table: the four columns given on every call, then the optional ones
// (TIPF, OPER1) appended behind them. ORD and NR together tell the rows of one FIS apart.
schema::Row tfl(const char* fis, const char* ord, const char* nr, const char* name,
                schema::Row more = {}) {
  schema::Row r = {{"FIS", Value::chr(fis)},
                   {"ORD", Value::chr(ord)},
                   {"NR", Value::chr(nr)},
                   {"DENUM", Value::chr(name)}};
  r.insert(r.end(), more.begin(), more.end());
  return r;
}

// Fixture with C3 as the current file, on its first record, and X3 holding the keys E1 and E2.
// Field C307 of C3 is bound to X3 through FISN, so the form tests go through the same lookup that
// the formula tests call directly.
class SalPick : public DefinableRun {
 protected:
  void fixtures() override {
    testing::catalogueFile(d.path, {"c3", "C3", "Contracte test", "Contract test", {"SC303+SC3"}});
    testing::catalogueFile(d.path, {"x3", "X3", "Extrase", "Extras", {"SX303"}});
    testing::catalogueFile(d.path, {"n8", "N8", "Termeni", "Termen", {"SN8B1"}});
    definitions(
        {field("C3    ", "C", 1),
         field("C301  ", "N", 8, 2, {{"FG", Value::chr("M")}, {"TG", Value::chr("Valoare")}}),
         field("C303  ", "C", 4, 0, {{"FG", Value::chr("X")}, {"TG", Value::chr("Cod")}}),
         field("C307  ", "C", 4, 0,
               {{"FG", Value::chr("M")}, {"TG", Value::chr("Extras")}, {"FISN", Value::chr("x3")}}),
         field("X3    ", "C", 1), field("N8    ", "C", 1), field("N8B1  ", "C", 10),
         field("X303  ", "C", 4, 0, {{"FF", Value::chr("XX")}, {"TF", Value::chr("Cod")}}),
         field("X305  ", "C", 10, 0, {{"FF", Value::chr("X")}, {"TF", Value::chr("Nume")}})});
    // The TIPF values drive the F10 and F2 tests: "AR" against "A" decides what F10 offers in a
    // record window, and the two "H" rows of X3 are the help windows F2 lists.
    ASSERT_TRUE(
        schema::fillRows(Env::posix(), d.path, "tfl",
                         {tfl("C3", "3", "01", "Fereastra", {{"TIPF", Value::chr("M#")}}),
                          tfl("C3", "1", "01", "Recalcul", {{"TIPF", Value::chr("AR")}}),
                          tfl("C3", "1", "02", "Doar pe fisier", {{"TIPF", Value::chr("A")}}),
                          tfl("X3", "2", "01", "Extrase ajutor",
                              {{"TIPF", Value::chr("H")}, {"OPER1", Value::chr("SX303")}}),
                          tfl("X3", "2", "02", "Doar coduri",
                              {{"TIPF", Value::chr("H")}, {"OPER1", Value::chr("SX303")}})})
            .ok());
  }
  // The position in this list is the number given to x_SetFis and the row of X_FISIERE: C3 is 1,
  // X3 is 2, N8 is 3.
  std::vector<const char*> registry() override { return {"C3", "X3", "N8"}; }
  void SetUp() override {
    DefinableRun::SetUp();
    screen = std::make_unique<scripts::testing::RecordingScreen>(rt);
    ui::installCoreUiHooks(rt, *screen->tk);
    access = std::make_unique<scripts::testing::OpenAccess>(rt);
    // X3 is made ready first and C3 last, so that C3 is left as the current file and area. A
    // failure inside the lambda is thrown as Ended and shows up as a text other than "".
    ASSERT_EQ(catcher.end([&] {
      x_SetFis(rt, 2);
      if (!ensureDataFile(rt, "x3")) throw coretest::Ended{1, "x3"};
      x_SetFis(rt, 1);
      if (!ensureDataFile(rt, "c3") || !h_UseAlias(rt, {"c3"})) throw coretest::Ended{1, "c3"};
    }),
              "");
    // The second item of each pair is itself a formula, hence the nested quotes: for E1 the pair
    // reads {'SX303', "'E1'"}, and only evaluating that inner text gives the key E1.
    for (const char* e : {"E1", "E2"})
      ASSERT_TRUE(eval(std::string("EXT_ADAUGA('x3', {{'SX303', \"'") + e +
                       "'\"}, {'SX305', \"'Nume " + e + "'\"}})")
                      .logical());
    ASSERT_TRUE(eval("EXT_ADAUGA('c3', {{'SC303', \"'K1'\"}, {'SC301', '1'}})").logical());
    ASSERT_TRUE(c3()->goTo(1).ok());
  }
  void TearDown() override { access.reset(); }
  table::Table* c3() { return coreState(rt).areas.table(coreState(rt).areas.areaOf("c3")); }
  // Reads the bound field from the table and not from the form, so it shows what was really saved.
  // The column is 4 wide, so a stored E1 comes back as "E1  ".
  std::string extras() {
    (void)c3()->goTo(1);
    return c3()->get(c3()->fieldPos("SC307")).str();
  }
  term::VirtualBackend& keys() { return *screen->vb; }
  std::unique_ptr<scripts::testing::RecordingScreen> screen;
  std::unique_ptr<scripts::testing::OpenAccess> access;
};

TEST_F(SalPick, VfSalAnswersFoundOrMissingAndLeavesTheCurrentFileAlone) {
  // The three by-reference results start with values the lookup must replace: nUpd goes from -1 to
  // 0 and cNume from 'x' to blank, which proves that VF_SAL wrote them.
  eval("aM := {}");
  eval("nUpd := -1");
  eval("cNume := 'x'");
  EXPECT_TRUE(eval("VF_SAL('X3', 'E2', @cNume, @nUpd, aM)").logical());
  EXPECT_EQ(eval("aM[1]").str(), "Extras EXISTENT in Extrase !");
  EXPECT_EQ(eval("nUpd").num(), 0);
  EXPECT_EQ(eval("cNume").str(), "");
  EXPECT_FALSE(eval("VF_SAL('X3', 'E9', @cNume, @nUpd, aM)").logical());
  EXPECT_EQ(eval("aM[1]").str(), "Extras INEXISTENT in Extrase !");
  // A key wider than the index (a wider field bound to the file): its
  // blank rest is not part of it, anything else there finds nothing.
  EXPECT_TRUE(eval("VF_SAL('X3', 'E2      ', @cNume, @nUpd, aM)").logical());
  // The key column is 4 wide. Here the X stands in the seventh place, past the column's end, so
  // the key must not be cut down to E2 and found.
  EXPECT_FALSE(eval("VF_SAL('X3', 'E2    X', @cNume, @nUpd, aM)").logical());
  // Checked after hits and misses alike: neither outcome may leave X3 as the current area or file.
  EXPECT_EQ(coreState(rt).areas.current(), coreState(rt).areas.areaOf("c3"));
  EXPECT_EQ(currentCode(rt), "C3");
  // A disabled entry is not looked in.
  eval("X_FISIERE[2, 1] := ''");
  EXPECT_FALSE(eval("VF_SAL('X3', 'E2', @cNume, @nUpd, aM)").logical());
  EXPECT_NE(eval("aM[1]").str().find("INEXISTENT"), std::string::npos);
}

TEST_F(SalPick, VfSalN8LooksForATermBeginningWithTheKey) {
  // SetUp does not prepare N8, so it is done here; going back to file 1 afterwards is what makes
  // the last check on C3 meaningful.
  ASSERT_EQ(catcher.end([&] {
    x_SetFis(rt, 3);
    if (!ensureDataFile(rt, "n8")) throw coretest::Ended{1, "n8"};
    x_SetFis(rt, 1);
  }),
            "");
  ASSERT_TRUE(eval("EXT_ADAUGA('n8', {{'SN8B1', \"'TERMEN'\"}})").logical());
  EXPECT_TRUE(eval("VF_SAL_N8('TER')").logical());
  // 'ERM' does occur in TERMEN, but from its second letter, so a search for the text anywhere in
  // the term would wrongly pass here.
  EXPECT_FALSE(eval("VF_SAL_N8('ERM')").logical());
  EXPECT_EQ(currentCode(rt), "C3");
}

// The first Enter goes on to the bound field. E9 is refused with the message, the entry is then
// replaced by E1, and Ctrl-W saves. The final value shows that the refused key never reached the
// record.
TEST_F(SalPick, AFieldBoundToAnotherFileRefusesAMissingKey) {
  keys().keys({key::Enter});
  keys().type("E9");
  keys().keys({key::Enter, key::ctrl('Y')});
  keys().type("E1");
  keys().keys({key::Enter, key::ctrl('W')});
  EXPECT_TRUE(eval("SAL_EDIT(1, '01')").logical());
  EXPECT_TRUE(screen->shown("Extras inexistent !"));
  EXPECT_EQ(extras(), "E1  ");
}

TEST_F(SalPick, F1OnTheFieldHandsTheChosenKeyIntoTheForm) {
  // F1 opens the list on E1, Down goes to E2 and Enter hands it to the field; Ctrl-W then saves
  // the form, without which extras() would not see the key.
  keys().keys({key::Enter, key::F1, key::Down, key::Enter, key::ctrl('W')});
  EXPECT_TRUE(eval("SAL_EDIT(1, '01')").logical());
  EXPECT_TRUE(screen->shown("Extrase / Extra"));  // the list as wide as its columns
  EXPECT_TRUE(screen->shown("NUME E2"));
  EXPECT_EQ(extras(), "E2  ");
}

TEST_F(SalPick, F2OffersTheFilesHelpWindowsAndTheChosenOneHandsTheKeyIn) {
  // Two lists follow each other: the first Down and Enter choose help window 02, the second pair
  // chooses E2 within that window.
  keys().keys({key::Enter, key::F2, key::Down, key::Enter, key::Down, key::Enter, key::ctrl('W')});
  EXPECT_TRUE(eval("SAL_EDIT(1, '01')").logical());
  EXPECT_TRUE(screen->shown("Ferestre de ajutor"));
  EXPECT_TRUE(screen->shown("02 Doar coduri"));
  EXPECT_EQ(extras(), "E2  ");
}

TEST_F(SalPick, F10InARecordWindowOffersOnlyTheOperationsMarkedAAndR) {
  // One Esc closes the F10 list and the other leaves the form. The result of SAL_EDIT is dropped
  // because only the texts shown matter here.
  keys().keys({key::F10, key::Esc, key::Esc});
  (void)eval("SAL_EDIT(1, '01')");
  EXPECT_TRUE(screen->shown("01 Recalcul"));
  EXPECT_FALSE(screen->shown("02 Doar pe fisier"));
}

TEST_F(SalPick, ListHelpersOfTheFormulas) {
  struct Case {
    const char* formula;
    const char* want;
  };
  // Each wanted text starts with a letter for the result's type: N number, C text, L logical, U
  // nil. "CC301" is thus the text C301, and a number 0 cannot pass for a text "0". The ISFLD rows
  // try a joined character on the left (XC301) and on the right (C301_); C399 is a field with no
  // definition.
  for (const Case& c : {
           Case{"XTIPTOT('L', 'T', 'C301')", "N0"},
           Case{"XTIPTOT('L', 'T', 'C303')", "C"},
           Case{"XTIPTOT('L', 'X', 'C301')", "U"},
           Case{"XTIPTOT('C', 'X', 'C301')", "C"},
           Case{"XTIPTOT('C', 'T', 'C301')", "N0"},
           Case{"XTIPTOT('L', 'U', 'C303')", "CU"},
           Case{"XTIPTOT('L', 'U', 'C301')", "N0"},
           Case{"SAL_IFLD('C303')", "CTRANSFORM(SC303,'!!!!')"},
           Case{"SAL_IFLD('C399')", "C\"\""},
           Case{"ISFLD('C301', 'C301+1')", "L.T."},
           Case{"ISFLD('C301', 'XC301')", "L.F."},
           Case{"ISFLD('C301', 'C301_')", "L.F."},
           Case{"GATRIB('C301', 'CAMP', 0)", "CC301"},
           Case{"GATRIB('C301', 'CHEIE', .F.)", "L.F."},
           Case{"GATRIB({{'CAMP', 'C303'}, {'CHEIE', .T.}}, 'CHEIE', .F.)", "L.T."},
       }) {
    // Numbers are cut to whole ones before the comparison, which is enough for the zeros expected
    // here; a case with decimals would need another form.
    const Value v = eval(c.formula);
    std::string got = v.isNil()       ? "U"
                      : v.isNum()     ? "N" + std::to_string(static_cast<int>(v.num()))
                      : v.isLogical() ? std::string("L") + (v.logical() ? ".T." : ".F.")
                                      : "C" + v.str();
    EXPECT_EQ(got, c.want) << c.formula;
  }
}

}  // namespace
}  // namespace qv::definable
