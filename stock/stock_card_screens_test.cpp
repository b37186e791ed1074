// The stock cards on the headless terminal with scripted keys: the browse
// of the per-account cards, an extraction of the working month through the
// form "EXTRAGERE", the costing confirmed in "Calcul iesiri", the row view
// "MISCARE" and the question of leaving, "Golire fise de magazie ? [D,N]:";
// the per-lot cards of the lots chosen in "Selectie loturi de intrare/stoc".
#include <gtest/gtest.h>

#include "parties/register_parties.h"
#include "platform/term/keys.h"
#include "scripts/testing/test_screen.h"
#include "stock/stock_cards_testkit.h"

namespace qv::stock::testing {
namespace {

class CardScreens : public scripts::testing::OnScreen<StockCards> {
 protected:
  void SetUp() override {
    OnScreen::SetUp();
    parties::registerPartiesFunctions(ws->rt.registry());
  }
  // The browse `call` run over the keys given so far, left with "N": the
  // cards kept; every key taken.
  void runKeepingTheCards(const char* call) {
    keys().type("N");
    keys().keys({key::Enter});
    EXPECT_TRUE(run(call).logical());
    EXPECT_EQ(keys().scriptLeft(), 0u) << screen->screens.back();
  }
};

TEST_F(CardScreens, ExtractCostViewAndLeave) {
  cardSettings("CRIT_CMPL = .T.");
  receipt("900001", ymd(2024, 2, 10));
  lot("900001", "ART1", "01", 10, 5.00);
  receipt("900002", ymd(2024, 3, 5));
  lot("900002", "ART1", "01", 10, 7.00);
  document("000002", ymd(2024, 3, 9));
  line("000002", "ART1", "01", "900002", 5, 7.00);
  // " Extragere ", "Luna curenta": the form accepted, "Corect ?" D; then
  // " Calcul iesiri ", "C.M.P. lunar", " Da "; leaving keeps the cards.
  keys().keys({key::Right, key::Enter, key::Enter, key::ctrl('W')});
  keys().type("D");
  keys().keys({key::Enter});
  keys().keys(
      {key::Esc, key::Right, key::Enter, key::Enter, key::Left, key::Enter, key::Esc, key::Esc});
  keys().type("N");
  keys().keys({key::Enter});
  EXPECT_TRUE(run("OP_LOTF1('')").logical());
  EXPECT_EQ(keys().scriptLeft(), 0u) << screen->screens.back();
  EXPECT_TRUE(shown("EXTRAGERE"));
  EXPECT_TRUE(shown("    Fise pe articole/Pu/Lot [' ',P,L]"));
  EXPECT_TRUE(shown("C.M.P.lunar se aplica pentru:"));
  EXPECT_TRUE(shown("-pentru loturile de iesire din luna: martie 2024"));
  EXPECT_TRUE(shown("Golire fise de magazie ? [D,N]:"));
  EXPECT_EQ(lotfRows("ART1").size(), 4u);
  // The average of (50 + 70) / 20 went to the sale.
  EXPECT_EQ(lotfRows("ART1")[2], "C1-|FACT|000002|N|0.000|5.000|0.00|30.00|6.00|0.00|CMPL");
  // " Vizualizare " on the first row: "MISCARE", PgDn to the next, Esc;
  // leaving with D empties the cards.
  keys().keys({key::Enter, key::PgDn, key::Esc, key::Esc});
  keys().type("D");
  keys().keys({key::Enter});
  EXPECT_TRUE(run("OP_LOTF1('')").logical());
  EXPECT_EQ(keys().scriptLeft(), 0u) << screen->screens.back();
  EXPECT_TRUE(shown("MISCARE"));
  EXPECT_TRUE(shown("Fise de magazie: martie 2024"));
  EXPECT_TRUE(shown("INTRAT:"));
  EXPECT_TRUE(readCards(ws->rt).empty());
  EXPECT_TRUE(ws->logged("Golire fise de magazie"));
}

TEST_F(CardScreens, TheBrowseTitleFollowsThePeriodExtracted) {
  receipt("900001", ymd(2024, 2, 10));
  lot("900001", "ART1", "01", 10, 5.00);
  // Opened over an empty table, then the working month extracted: the
  // title names the month without reopening.
  keys().keys({key::Right, key::Enter, key::Enter, key::ctrl('W')});
  keys().type("D");
  keys().keys({key::Enter, key::Esc, key::Esc});
  runKeepingTheCards("OP_LOTF1('')");
  EXPECT_TRUE(shown("Fise de magazie: martie 2024"));
  EXPECT_EQ(lotfRows("ART1").size(), 2u);
}

// A new extraction that groups otherwise rebuilds the browse's columns at
// once: without cards per account the "Cont" column goes, and the book
// price fits again.
TEST_F(CardScreens, TheColumnsFollowTheGroupingExtracted) {
  receipt("900001", ymd(2024, 3, 5));
  lot("900001", "ART1", "01", 10, 5.00);
  // Opened over an empty table (cards per account proposed); " Extragere ",
  // "Luna curenta", three Enters to "Fise pe conturi", "N"; leaving keeps
  // the cards.
  keys().keys({key::Right, key::Enter, key::Enter, key::Enter, key::Enter, key::Enter});
  keys().type("N");
  keys().keys({key::ctrl('W')});
  keys().type("D");
  keys().keys({key::Enter, key::Esc, key::Esc});
  runKeepingTheCards("OP_LOTF1('')");
  const std::string& left = screen->screens.back();
  EXPECT_NE(left.find("Golire fise de magazie ? [D,N]:"), std::string::npos) << left;
  EXPECT_EQ(left.find("    Cont   "), std::string::npos) << left;
  EXPECT_NE(left.find("Pret contab."), std::string::npos) << left;
  EXPECT_NE(left.find("Gest"), std::string::npos) << left;
  EXPECT_NE(left.find("Fise de magazie: martie 2024"), std::string::npos) << left;
  // The browse drawn again whole: nothing of the form is left over it.
  EXPECT_EQ(left.find("CRITERII DE SELECTARE:"), std::string::npos) << left;
}

// The date asked by "Lista de inventariere" stands inside its window, under
// its title, not on the frame.
TEST_F(CardScreens, TheInventoryDateIsAskedInsideItsWindow) {
  receipt("900001", ymd(2024, 3, 5));
  lot("900001", "ART1", "01", 10, 5.00);
  ASSERT_TRUE(extractByAccount(ws->rt, march()).done);
  // " Listare ", its fourth entry; Esc from the date, the pull-down, the
  // bar, the browse; the cards kept.
  keys().keys({key::Right, key::Right, key::Right, key::Enter, key::Down, key::Down, key::Down,
               key::Enter, key::Esc, key::Esc, key::Esc, key::Esc});
  runKeepingTheCards("OP_LOTF1('')");
  std::string asked;
  for (const std::string& s : screen->screens)
    if (asked.empty() && s.find("LISTA DE INVENTARIERE") != std::string::npos) asked = s;
  ASSERT_FALSE(asked.empty()) << screen->screens.back();
  EXPECT_NE(asked.find("La data: 31/03/2024"), std::string::npos) << asked;
}

// F1 on the last grouping criterion lists its three codes; the one chosen
// is typed into the field, and the cards follow it.
TEST_F(CardScreens, TheItemGroupingIsChosenFromItsList) {
  receipt("900001", ymd(2024, 3, 5));
  lot("900001", "ART1", "01", 10, 5.00);
  // " Extragere ", "Luna curenta": six Enters to the last criterion, F1,
  // the second code ("L"), the form accepted; leaving keeps the cards.
  keys().keys({key::Right, key::Enter, key::Enter});
  for (int i = 0; i < 6; ++i) keys().keys({key::Enter});
  keys().keys({key::F1, key::Down, key::Enter, key::ctrl('W')});
  keys().type("D");
  keys().keys({key::Enter, key::Esc, key::Esc});
  keys().type("N");
  keys().keys({key::Enter});
  EXPECT_TRUE(run("OP_LOTF1('')").logical());
  EXPECT_EQ(keys().scriptLeft(), 0u) << screen->screens.back();
  for (const char* line :
       {" P - Fise pe articole si PU", " L - Fise pe articole si lot", "' '- Fise pe articole"})
    EXPECT_TRUE(shown(line)) << line;
  ASSERT_TRUE(openCards(ws->rt));
  const std::vector<CardRow> rows = readCards(ws->rt);
  ASSERT_FALSE(rows.empty());
  for (const CardRow& r : rows) {
    EXPECT_EQ(r.cheie.view().substr(kCardKeyWidth, 4), "DDDL");
    // Cards by lot carry their receipt (the demo's calculator has its own).
    EXPECT_FALSE(trimBlanks(std::string(r.nrtran.view())).empty()) << r.card();
  }
}

TEST_F(CardScreens, PerLotCardsOfTheLotsChosen) {
  receipt("900001", ymd(2024, 3, 2));
  lot("900001", "ART1", "01", 3, 10.00);
  receipt("900002", ymd(2024, 3, 4), "   ");
  lot("900002", "ART2", "01", 2, 4.00);
  // " Extragere ", "gestiune+articol+lot ", then Enter in the selection:
  // the lots its filter "V" lets through, those of validated receipts.
  keys().keys({key::Right, key::Enter, key::Enter, key::Up, key::Enter, key::Enter});
  keys().keys({key::Esc, key::Esc});
  keys().type("N");
  keys().keys({key::Enter});
  EXPECT_TRUE(run("OP_LOTF0('')").logical());
  EXPECT_EQ(keys().scriptLeft(), 0u) << screen->screens.back();
  EXPECT_TRUE(shown("CRITERII DE GRUPARE"));
  EXPECT_TRUE(shown("Selectie loturi de intrare/stoc"));
  EXPECT_TRUE(shown("Pret contab."));
  EXPECT_EQ(lotfRows("ART1"),
            std::vector<std::string>{"C1+|NIRC|900001||3.000|0.000|0.00|0.00|10.00|0.00|"});
  EXPECT_TRUE(lotfRows("ART2").empty());
}

// The per-lot cards' windows show what they ask: the grouping list all
// nine entries, the second chosen and the first in view; the movements' month
// inside its window.
TEST_F(CardScreens, PerLotWindowsShowWhatTheyAsk) {
  // " Extragere ", its entry, Esc from the list and the pull-down;
  // " Listare ", "Miscari-fara defalcare pe luni", Esc from the month, the
  // pull-down, the bar and the browse; the cards kept.
  keys().keys({key::Right, key::Enter, key::Enter, key::Esc, key::Esc, key::Right, key::Enter,
               key::Enter, key::Esc, key::Esc, key::Esc, key::Esc});
  runKeepingTheCards("OP_LOTF0('')");
  std::string grouping, month;
  for (const std::string& s : screen->screens) {
    if (grouping.empty() && s.find("CRITERII DE GRUPARE") != std::string::npos) grouping = s;
    if (month.empty() && s.find("De la anul si luna:") != std::string::npos) month = s;
  }
  for (const char* entry : {"gestiune+articol+lot", "gestiune+articol+pret", "cont+articol+pret"})
    EXPECT_NE(grouping.find(entry), std::string::npos) << entry << "\n" << grouping;
  EXPECT_NE(month.find("De la anul si luna:  2024  3"), std::string::npos) << month;
}

}  // namespace
}  // namespace qv::stock::testing
