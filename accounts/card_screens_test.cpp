// The customer cards on the headless terminal with scripted keys: an
// extraction through the form "EXTRAGERE" with a preset's criteria, a
// refused form, the row view and the question on leaving; and a second
// workstation refused the cards while the first holds them.
#include <gtest/gtest.h>

#include "accounts/cards_testkit.h"
#include "core/testing/other_station.h"
#include "entity/record/run_tables.h"
#include "platform/term/keys.h"
#include "scripts/testing/test_screen.h"

namespace qv::accounts::testing {
namespace {

using CardScreens = scripts::testing::OnScreen<Cards>;

TEST_F(CardScreens, ExtractWithAPresetThenViewAndLeave) {
  invoice({.nr = "000001", .day = ymd(2024, 2, 20), .val = 1000});
  cash({.nrfac = "000001", .day = ymd(2024, 3, 10), .lei = 400, .sheet = "240310"});
  // The preset "- fise in lei" of the working month (March 2024): the form
  // accepted as proposed.
  keys().keys({key::ctrl('W')});
  EXPECT_TRUE(run("FACF_EXTRAGE('N', 'L', 'F')").logical());
  EXPECT_EQ(keys().scriptLeft(), 0u) << screen->screens.back();
  EXPECT_TRUE(shown("CRITERII DE SELECTARE:"));
  EXPECT_TRUE(shown("Nivelul 1.: E-pe denumire"));
  EXPECT_TRUE(shown("Cont client    :"));
  EXPECT_EQ(stored(),
            (std::vector<std::string>{"B3+|20240229|||1000.00|0.00|0.00|0.00|0.00|0.00|RS",
                                      "C1-|20240310|000001|C1|0.00|400.00|0.00|0.00|0.00|0.00|RS",
                                      "D2 |20240331|||1000.00|400.00|0.00|0.00|0.00|0.00|RS"}));
  // A currency extraction by name only: refused, back on level 1, which
  // becomes "F-pe facturi"; then extracted.
  keys().keys({key::ctrl('W'), key::ctrl('Y')});
  keys().type("F-pe facturi");
  keys().keys({key::ctrl('W')});
  EXPECT_TRUE(run("FACF_EXTRAGE('N', 'V')").logical()) << screen->screens.back();
  EXPECT_EQ(keys().scriptLeft(), 0u) << screen->screens.back();
  EXPECT_NE(std::find(ws->messages.begin(), ws->messages.end(),
                      "Extragere in valuta numai pe facturi sau pe moneda !"),
            ws->messages.end());
  // The browse: the view of the first row, PgDn to the next; leaving with
  // "D" empties the cards.
  ASSERT_TRUE(extract(june(), "E   ").done);
  invoice({.nr = "000002", .day = ymd(2024, 6, 2), .val = 10});
  ASSERT_TRUE(extract(june(), "E   ").done);
  keys().keys({key::Right, key::Enter, key::PgDn, key::Esc, key::Esc});
  keys().type("D");
  keys().keys({key::Enter});
  EXPECT_TRUE(run("OP_FACF('')").logical());
  EXPECT_EQ(keys().scriptLeft(), 0u) << screen->screens.back();
  EXPECT_TRUE(shown("Fise clienti [1. Clienti in lei si valuta]"));
  EXPECT_TRUE(shown("VIZUALIZARE SOLD"));
  EXPECT_TRUE(shown("Golire fise clienti ? [D,N]:"));
  EXPECT_TRUE(stored().empty());
  EXPECT_TRUE(ws->logged("Golire fise clienti"));
}

// F1 on a grouping level: the pick list "CRITERII DE GRUPARE", the
// criterion chosen by its lower-case letter typed into the field.
TEST_F(CardScreens, TheLevelsPickListTypesTheCriterionChosen) {
  invoice({.nr = "000001", .day = ymd(2024, 3, 5), .val = 490, .moneda = "EUR", .dol = 100});
  // A currency extraction by name only is refused, back on level 1; F1 and
  // "f" make it "F-pe facturi".
  keys().keys({key::ctrl('W'), key::F1});
  keys().type("f");
  keys().keys({key::ctrl('W')});
  EXPECT_TRUE(run("FACF_EXTRAGE('N', 'V')").logical()) << screen->screens.back();
  EXPECT_EQ(keys().scriptLeft(), 0u) << screen->screens.back();
  EXPECT_TRUE(shown("CRITERII DE GRUPARE"));
  ASSERT_TRUE(openCards(ws->rt, Side::Customers));
  const std::vector<CardRow> rows = readCards(ws->rt, Side::Customers);
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.front().grupare, "F    ");
}

// Screen 3 shows only the rows in a currency, screen 2 only those in lei;
// the browse opens on screen 1 after an extraction of every currency kind.
TEST_F(CardScreens, ScreensTwoAndThreeShowTheirRows) {
  invoice({.nr = "000001", .day = ymd(2024, 6, 5), .val = 100});
  invoice({.nr = "000002", .day = ymd(2024, 6, 6), .val = 490, .moneda = "EUR", .dol = 100});
  ASSERT_TRUE(extract(june(), " B F").done);
  // "Fereastra", the third screen; leaving keeps the cards.
  keys().keys({key::Enter, key::Down, key::Down, key::Enter, key::Esc, key::Esc});
  keys().type("N");
  keys().keys({key::Enter});
  EXPECT_TRUE(run("OP_FACF('')").logical());
  EXPECT_EQ(keys().scriptLeft(), 0u) << screen->screens.back();
  EXPECT_TRUE(shown("Fise clienti [1. Clienti in lei si valuta]"));
  // The last screen of the browse on screen 3.
  std::string third;
  for (const std::string& s : screen->screens)
    if (s.find("Fise clienti [3. Clienti in valuta]") != std::string::npos) third = s;
  ASSERT_FALSE(third.empty());
  EXPECT_NE(third.find("000002"), std::string::npos) << third;
  EXPECT_EQ(third.find("000001"), std::string::npos) << third;
}

// One workstation at a time works with the customer cards.
TEST_F(Cards, ASecondWorkstationIsRefusedTheCards) {
  ASSERT_TRUE(openCards(ws->rt, Side::Customers));
  const int code = coretest::inOtherStation<invoicing::testing::Station>(
      path, [](invoicing::testing::Station& b) { return !openCards(b.rt, Side::Customers); });
  EXPECT_EQ(code, 0);
  // Once the first lets them go, the second has them.
  rundata::closeTables(ws->rt, {"facf"});
  EXPECT_EQ(
      coretest::inOtherStation<invoicing::testing::Station>(
          path, [](invoicing::testing::Station& b) { return openCards(b.rt, Side::Customers); }),
      0);
}

}  // namespace
}  // namespace qv::accounts::testing
