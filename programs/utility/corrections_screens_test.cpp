// The corrections' screens with scripted keys: the recoding form refusing
// equal codes, warning about differing items and merging on "DA" after the
// stock cards were emptied; the renumbering's frame; the three functions
// that do nothing.
#include <gtest/gtest.h>

#include <algorithm>

#include "entity/record/run_tables.h"
#include "platform/term/keys.h"
#include "platform/value/text.h"
#include "programs/utility/register_corrections.h"
#include "scripts/testing/test_screen.h"
#include "stock/stock_testkit.h"

namespace qv::utility {
namespace {

// Each screen test scripts its keys first, then evaluates a registered function by name, then
// checks that no key was left over and what the recorded screens, the log and the tables hold. The
// keys must match the questions one for one: one missing or one extra shifts every answer after
// it.
class CorrectionScreens : public stock::testing::Receipts {
 protected:
  void SetUp() override {
    Receipts::SetUp();
    // The tests call the corrections through eval by name, so the names have to be in the registry
    // of ws->rt, which the base set-up prepares first.
    registerCorrectionFunctions(ws->rt.registry());
  }
  void item(const char* code, const char* name, const char* equivalence = "") {
    // COD_ECH is right-aligned on five characters: "5" is stored as "    5", and the default empty
    // text as five blanks.
    ws->append("nomm", {{"COD", Value::chr(code)},
                        {"DENUM", Value::chr(name)},
                        {"UM", Value::chr("BUC")},
                        {"COD_ECH", Value::chr(padLeft(equivalence, 5))}});
  }
  std::vector<std::string> live(const char* alias, const char* field, const std::string& prefix) {
    // The table is closed and opened again, so the rows are read from a fresh opening and not
    // through whatever position the correction left.
    rundata::closeTables(ws->rt, {alias});
    EXPECT_TRUE(h_UseAlias(ws->rt, {alias}));
    table::Table& t = ws->t(alias);
    std::vector<std::string> out;
    for ((void)t.goTop(); !t.eof(); (void)t.skip(1)) {
      const std::string v = trimBlanks(rundata::text(t, field));
      // Deleted rows do not count, so an item merged away reads as absent. The rfind at position 0
      // means "begins with", and an empty prefix takes every live row.
      if (!t.deleted() && v.rfind(prefix, 0) == 0) out.push_back(v);
    }
    return out;
  }
};

TEST_F(CorrectionScreens, TheRecodingFormRefusesWarnsAndMerges) {
  item("AAA", "Primul");
  item("BBB", "Altul");
  ws->append("lotm", {{"NRTRAN", Value::chr("900001")},
                      {"CODMAT", Value::chr("AAA")},
                      {"GEST", Value::chr("01")},
                      {"STOCI", Value::num(3)}});
  // This row brings up the warning about the stock cards before the form opens; after "Continuare"
  // the table must end empty.
  ws->append("lotf", {{"CHEIE", Value::chr("K")}, {"CODMAT", Value::chr("AAA")}});
  // TRA_NOMM holds its tables exclusively, so the ones the test wrote to are closed first.
  rundata::closeTables(ws->rt, {"lotm", "tran", "nomm", "lotf"});
  auto screen = std::make_unique<scripts::testing::RecordingScreen>(ws->rt);
  scripts::testing::OpenAccess access{ws->rt};
  auto& vb = *screen->vb;
  vb.keys({key::Enter});  // " Continuare ": the keyed cards are emptied
  // First round: AAA as the old code, then AAA again as the new one, which the field refuses and
  // keeps the cursor. Ctrl+Y wipes that entry so BBB can be typed in its place.
  vb.type("AAA");
  vb.keys({key::Enter});
  vb.type("AAA");
  vb.keys({key::Enter});  // refused: the same code
  vb.keys({key::ctrl('Y')});
  vb.type("BBB");
  vb.keys({key::Enter, key::Enter});  // "D": the items differ, "NU" by default
  // This Enter takes the preselected "NU" of the warning. The answer in the form turns to "N",
  // nothing is recoded and the form comes back.
  vb.keys({key::Enter});
  // The form again, the old code kept: this time "DA".
  vb.keys({key::Enter});
  vb.type("BBB");
  // Enter accepts BBB, Enter accepts "D", Left moves from "NU" to "DA" and the last Enter confirms
  // it. The recoding runs and the form opens once more, which the Esc below leaves.
  vb.keys({key::Enter, key::Enter, key::Left, key::Enter});
  vb.keys({key::Esc});
  EXPECT_TRUE(ws->rt.eval("TRA_NOMM()").logical());
  EXPECT_EQ(vb.scriptLeft(), 0u);
  EXPECT_TRUE(screen->shown("Continutul fisierului Fise de magazie va fi sters !"));
  EXPECT_TRUE(screen->shown("MODIFICARI CODURI NOMENCLATOR ARTICOLE"));
  EXPECT_TRUE(screen->shown("   V E C H I         N O U"));
  // The last question shows inside the form, on its last row below
  // "P.Liv. lei:", never past its frame over the help line.
  bool inside = false;
  // Every recorded screen that shows the question is checked, not just the last, so a single
  // misplaced drawing fails the test.
  for (const std::string& s : screen->screens) {
    std::size_t at = s.find("Sigur ? [D/N]: D");
    if (at == std::string::npos) continue;
    // The newlines before the match give the screen row, counted from 0. The window spans rows 1
    // to 23, so 22 is the last row above its bottom border.
    const int row =
        static_cast<int>(std::count(s.begin(), s.begin() + static_cast<long>(at), '\n'));
    const std::size_t start = s.rfind('\n', at) + 1;
    // The row above runs from after the newline before it up to start - 1, which is the newline
    // that ends it.
    const std::string above =
        s.substr(s.rfind('\n', start - 2) + 1, start - 1 - (s.rfind('\n', start - 2) + 1));
    EXPECT_EQ(row, 22);
    EXPECT_EQ(s[start], '\xB3');
    EXPECT_NE(above.find("P.Liv. lei:"), std::string::npos) << above;
    inside = true;
  }
  // Without this check the test would pass if the question never showed, since the loop would then
  // compare nothing.
  EXPECT_TRUE(inside);
  EXPECT_TRUE(screen->shown("Codurile sint aceleasi !"));
  EXPECT_TRUE(screen->shown("Primul"));
  EXPECT_TRUE(screen->shown("Altul"));
  EXPECT_TRUE(screen->shown("  difera !  "));
  EXPECT_EQ(live("nomm", "COD", "AAA"), std::vector<std::string>{});
  // A single BBB row remains: the AAA row was dropped by the merge, not renamed into a second BBB.
  EXPECT_EQ(live("nomm", "COD", "BBB"), std::vector<std::string>{"BBB"});
  EXPECT_EQ(live("lotm", "CODMAT", "BBB"), std::vector<std::string>{"BBB"});
  EXPECT_EQ(live("lotf", "CHEIE", ""), std::vector<std::string>{});
  EXPECT_TRUE(ws->logged("Traducere Cod articol"));
}

TEST_F(CorrectionScreens, TheRenumberingAsksThenLogsAndEnds) {
  item("EQA", "A", "5");
  item("EQB", "B", "9");
  auto screen = std::make_unique<scripts::testing::RecordingScreen>(ws->rt);
  scripts::testing::OpenAccess access{ws->rt};
  screen->vb->type("D");
  // The first Enter confirms the "D" typed at the question, the second dismisses the closing line
  // that waits for a key.
  screen->vb->keys({key::Enter, key::Enter});
  EXPECT_TRUE(ws->rt.eval("COR_CODECH()").logical());
  EXPECT_EQ(screen->vb->scriptLeft(), 0u);
  EXPECT_TRUE(screen->shown("             Reordonare coduri echivalente"));
  EXPECT_TRUE(screen->shown(" Nomenclatorul de articole."));
  EXPECT_TRUE(ws->logged("Reordonare coduri echivalente"));
  rundata::closeTables(ws->rt, {"nomm"});
  ASSERT_TRUE(h_UseAlias(ws->rt, {"nomm"}));
  std::vector<std::string> codes;
  table::Table& t = ws->t("nomm");
  for ((void)t.goTop(); !t.eof(); (void)t.skip(1))
    if (rundata::text(t, "COD").rfind("EQ", 0) == 0) codes.push_back(rundata::text(t, "COD_ECH"));
  // Codes 5 and 9 close up to 1 and 2, still right-aligned on five characters.
  EXPECT_EQ(codes, (std::vector<std::string>{"    1", "    2"}));
}

// A correction takes the whole screen; when it ends, abandoned at its
// question or run to its end, the screen it was chosen from is back cell
// for cell (no title line or console left over the menu).
TEST_F(CorrectionScreens, TheCorrectionsGiveTheScreenBack) {
  item("EQA", "A", "5");
  // The first three cases leave at the question, by Esc or by "N", before any log is opened; the
  // last one runs the work to its end.
  const struct {
    const char* call;
    std::vector<int> keys;
  } cases[] = {
      {"COR_IES('GRUPA')", {key::Esc}},
      {"COR_IES('PUCONT')", {'N', key::Enter}},
      {"COR_CODECH()", {key::Esc}},
      {"COR_CODECH()", {'D', key::Enter, key::Enter}},
  };
  for (const auto& c : cases) {
    auto screen = std::make_unique<scripts::testing::RecordingScreen>(ws->rt);
    scripts::testing::OpenAccess access{ws->rt};
    auto& term = screen->tk->term();
    // Each row gets its own text starting at its own column, row 5 at column 5 for example, so a
    // shifted, swapped or wiped row cannot compare equal.
    for (int row = 0; row <= screen->tk->maxRow(); ++row)
      term.say(row, row, "Meniul principal, randul " + std::to_string(row));
    term.setPos(3, 7);
    const term::CellBuffer before = term.cells();
    for (int k : c.keys) screen->vb->keys({k});
    EXPECT_TRUE(ws->rt.eval(c.call).logical()) << c.call;
    EXPECT_EQ(screen->vb->scriptLeft(), 0u) << c.call;
    // At least one screen was recorded during the call, so the comparison below is not passed by a
    // correction that drew nothing.
    EXPECT_GT(screen->screens.size(), 0u) << c.call;
    for (int row = 0; row <= screen->tk->maxRow(); ++row)
      EXPECT_EQ(term.cells().rowText(row), before.rowText(row)) << c.call << " row " << row;
    EXPECT_EQ(term.row(), 3);
    EXPECT_EQ(term.col(), 7);
  }
}

TEST_F(CorrectionScreens, TheReceiptMoveFormWantsADateAndAnExistingReceipt) {
  ws->append("lotm", {{"NRTRAN", Value::chr("900001")},
                      {"CODMAT", Value::chr("AB1")},
                      {"GEST", Value::chr("01")},
                      {"STOCI", Value::num(3)}});
  rundata::closeTables(ws->rt, {"lotm", "tran"});
  auto screen = std::make_unique<scripts::testing::RecordingScreen>(ws->rt);
  scripts::testing::OpenAccess access{ws->rt};
  auto& vb = *screen->vb;
  vb.keys({key::Enter});  // no date
  vb.type("05032024");    // a full field moves on
  vb.type("AB*");
  vb.keys({key::Enter});
  // Twelve characters fill two fields of six: 900001 is the old number, 900009 the new one. The
  // next Enter accepts the "D" already standing in the question, and Esc leaves the form that
  // returns after the refusal.
  vb.type("900001900009");
  vb.keys({key::Enter, key::Esc});
  EXPECT_TRUE(ws->rt.eval("TRA_NRTRAN()").logical());
  EXPECT_EQ(vb.scriptLeft(), 0u);
  EXPECT_TRUE(screen->shown("MODIFICARI NUMERE RECEPTII !"));
  EXPECT_TRUE(screen->shown("numerele de receptii din:"));
  EXPECT_TRUE(screen->shown("Data necompletata!"));
  EXPECT_TRUE(ws->heard("Receptie INEXISTENTA !"));
}

TEST_F(CorrectionScreens, TheCommandCorrectionsRunTheirUserCommandOrTellItIsMissing) {
  // The command is stored open (DESCH true) and adds "R" to RULAT, so the value "R" proves that it
  // ran exactly once.
  ws->append("gcmd", {{"COD", Value::chr("UO_REC")},
                      {"NUME", Value::chr("Modificare receptii")},
                      {"DESCH", Value::logical(true)},
                      {"CMD", Value::memo("RULAT:=RULAT+'R'\r\n")}});
  ws->rt.declarePrivate("RULAT", Value::chr(""));
  auto screen = std::make_unique<scripts::testing::RecordingScreen>(ws->rt);
  // The one key is for the message about UC_STOC, which has no row here; the command that exists
  // asks for none.
  screen->vb->keys({key::Enter});
  EXPECT_TRUE(ws->rt.eval("DELREC()").logical());
  EXPECT_EQ(ws->rt.getVar("RULAT").str(), "R");
  EXPECT_TRUE(ws->rt.eval("COR_DIFSTOC()").logical());
  EXPECT_EQ(screen->vb->scriptLeft(), 0u);
  EXPECT_TRUE(screen->shown("UC_STOC - comanda generala inexistenta sau inchisa !"));
}

TEST_F(CorrectionScreens, TheExitLotCorrectionShowsEachLineWithoutItsLotAndItsEnd) {
  // No lot is written for receipt 900009, so this exit line has no entry to take a price from and
  // must be reported.
  ws->append("facr", {{"TIP", Value::chr("FAC")},
                      {"NRFAC", Value::chr("800001")},
                      {"CODMAT", Value::chr("ART1")},
                      {"GEST", Value::chr("01")},
                      {"NRTRAN", Value::chr("900009")}});
  auto screen = std::make_unique<scripts::testing::RecordingScreen>(ws->rt);
  scripts::testing::OpenAccess access{ws->rt};
  screen->vb->type("D");
  // Three Enters: one for the question, one for the reported line and one for the closing line.
  screen->vb->keys({key::Enter, key::Enter, key::Enter});
  EXPECT_TRUE(ws->rt.eval("COR_IES(\"PUCONT\")").logical());
  EXPECT_EQ(screen->vb->scriptLeft(), 0u);
  EXPECT_TRUE(screen->shown("              CORECTIE PRETURI CONTABILE IN LOTURI DE IESIRE"));
  EXPECT_TRUE(screen->shown("  Pretul contabil nu va fi modificat pentru loturile cu CMPL !"));
  EXPECT_TRUE(
      screen->shown("Lotul de iesire: 800001 ART1            01   900009 --> lipseste intarea"));
  EXPECT_TRUE(screen->shown("Sfirsit modificare preturi contabile in iesiri..."));
  EXPECT_TRUE(ws->logged("Corectie Preturi contabile in loturi de iesire"));
}

TEST_F(CorrectionScreens, TheThreeEmptyCorrectionsAnswerTrue) {
  // "ALTCEVA" names no field to correct, so COR_IES returns true before it asks or draws anything.
  // No keys are scripted for these calls.
  for (const char* f : {"COR_DIFINC()", "COR_DIFPLA()", "TRA_GRM()", "COR_IES(\"ALTCEVA\")"})
    EXPECT_TRUE(ws->rt.eval(f).logical()) << f;
}

}  // namespace
}  // namespace qv::utility
