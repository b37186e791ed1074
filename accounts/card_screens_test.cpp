// The customer cards on the headless terminal with scripted keys: an
// extraction through the form "EXTRAGERE" with a preset's criteria, a
// refused form, the row view and the question on leaving;
// the menus of each screen, the screen after an extraction inside the
// browse, the typed filters a list leaves out; and a second workstation
// refused the cards while the first holds them.
#include <gtest/gtest.h>

#include "accounts/cards_testkit.h"
#include "accounts/revaluation.h"
#include "core/testing/other_station.h"
#include "entity/record/run_tables.h"
#include "platform/term/keys.h"
#include "scripts/packages/register_packages.h"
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
  // The question is asked over the browse, still on the screen.
  auto asked =
      std::find_if(screen->screens.begin(), screen->screens.end(), [](const std::string& s) {
        return s.find("Golire fise clienti ? [D,N]:") != std::string::npos;
      });
  ASSERT_NE(asked, screen->screens.end());
  EXPECT_NE(asked->find("Fise clienti [1. Clienti in lei si valuta]"), std::string::npos) << *asked;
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
  // The pick list's own title, whole (the form's label ends in ":").
  const bool titled =
      std::any_of(screen->screens.begin(), screen->screens.end(), [](const std::string& s) {
        for (std::size_t at = s.find("CRITERII DE GRUPARE"); at != std::string::npos;
             at = s.find("CRITERII DE GRUPARE", at + 1))
          if (s.compare(at + 19, 1, ":") != 0) return true;
        return false;
      });
  EXPECT_TRUE(titled) << screen->screens.back();
  ASSERT_TRUE(openCards(ws->rt, Side::Customers));
  const std::vector<CardRow> rows = readCards(ws->rt, Side::Customers);
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.front().grupare, "F    ");
}

// "Vizualizare criterii" only shows the stored criteria: the form stays
// until a key is typed, and the cards are left as they were.
TEST_F(CardScreens, ViewingTheCriteriaWaitsForAKey) {
  invoice({.nr = "000001", .day = ymd(2024, 6, 5), .val = 100});
  ASSERT_TRUE(extract(june(), "E   ").done);
  const std::vector<std::string> before = stored();
  keys().type("x");
  EXPECT_FALSE(run("FACF_EXTRAGE('V')").logical());
  EXPECT_EQ(keys().scriptLeft(), 0u) << screen->screens.back();
  const std::string& shownForm = screen->screens.back();
  for (const char* line : {"EXTRAGERE", "CRITERII DE SELECTARE:", "Nivelul 1.: E-pe denumire",
                           "Tastati orice pentru continuare"})
    EXPECT_NE(shownForm.find(line), std::string::npos) << line << "\n" << shownForm;
  EXPECT_EQ(stored(), before);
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

// Opened again on the currency screen, the browse shows that screen's rows
// from its first row on: the customs part (in lei) of a currency receipt,
// the table's first row, stays out.
TEST_F(CardScreens, TheCurrencyScreenOpensOnItsOwnRows) {
  receipt("240001", ymd(2024, 5, 20), 490, 100, "EUR", 100);
  ASSERT_TRUE(extractCards(ws->rt, Side::Suppliers, june('V'), Levels::parse(" B F")).done);
  keys().keys({key::Esc});
  keys().type("N");
  keys().keys({key::Enter});
  EXPECT_TRUE(run("OP_FURF('')").logical());
  EXPECT_EQ(keys().scriptLeft(), 0u) << screen->screens.back();
  std::string third;
  for (const std::string& s : screen->screens)
    if (third.empty() && s.find("Fise furnizori [3. Furnizori in valuta]") != std::string::npos)
      third = s;
  ASSERT_FALSE(third.empty());
  EXPECT_NE(third.find("F-0002"), std::string::npos) << third;
  EXPECT_EQ(third.find("F-0003"), std::string::npos) << third;
}

// The customer cards' browse driven by keys: what a pull-down of the bar
// offers, the screens recorded while it was open.
class CardMenus : public CardScreens {
 protected:
  // "Listare" and "Operatii" opened on a screen (chosen through "Fereastra"
  // unless 0: the one the browse opens on); an "Operatii" offering nothing
  // only beeps. Leaving keeps the cards.
  std::string pullDowns(int chosen, bool operations) {
    if (chosen) {
      keys().keys({key::Enter});
      for (int i = 1; i < chosen; ++i) keys().keys({key::Down});
      keys().keys({key::Enter, key::Esc});
    }
    keys().keys({key::Right, key::Right, key::Right, key::Right, key::Enter, key::Esc, key::Left,
                 key::Enter});
    if (operations) keys().keys({key::Esc});
    return leave();
  }
  // Esc to the question, "N"; every screen of the run joined.
  std::string leave() {
    keys().keys({key::Esc});
    keys().type("N");
    keys().keys({key::Enter});
    EXPECT_TRUE(run("OP_FACF('')").logical());
    EXPECT_EQ(keys().scriptLeft(), 0u) << screen->screens.back();
    std::string all;
    for (const std::string& s : screen->screens) all += s;
    return all;
  }
};

// The menus follow the screen shown and the stored criteria: the age list
// and the VAT pair where the Part's table puts them, the penalties only on
// the lei screen, the revaluation only on the currency screen, the
// provisions on the first screen of cards by invoice; cards by document
// date ("D") list only their documents and penalties.
TEST_F(CardMenus, ThePullDownsDifferByScreen) {
  invoice({.nr = "000001", .day = ymd(2024, 6, 5), .val = 100});
  invoice({.nr = "000002", .day = ymd(2024, 6, 6), .val = 490, .moneda = "EUR", .dol = 100});
  ASSERT_TRUE(extract(june(), " B F").done);
  const char* kEntries[] = {"Calcul provizioane",        "Reevaluare facturi externe",
                            "Balanta incasari restante", "Fise TVA la incasare",
                            "Penalitati de intirziere",  "Balanta clienti"};
  struct Case {
    int screen;
    const char* offered;  // per entry above: "1" offered, "0" not
  } cases[] = {{1, "101101"}, {2, "000111"}, {3, "010101"}, {4, "001101"}};
  for (const Case& c : cases) {
    const std::string all =
        pullDowns(c.screen == 1 ? 0 : c.screen, c.offered[0] == '1' || c.offered[1] == '1');
    for (std::size_t i = 0; i < 6; ++i)
      EXPECT_EQ(all.find(kEntries[i]) != std::string::npos, c.offered[i] == '1')
          << "screen " << c.screen << ": " << kEntries[i];
  }
  // By document date: the lei screen offers the documents and the penalties.
  Selection s = june('L');
  s.byDocDate = true;
  ASSERT_TRUE(extract(s, "  EF").done);
  const std::string all = pullDowns(0, false);
  EXPECT_NE(all.find("Facturi clienti/Incasari"), std::string::npos);
  EXPECT_NE(all.find("Penalitati de intirziere"), std::string::npos);
  for (const char* gone : {"Balanta clienti", "Liste utilizator", "Export in Excel"})
    EXPECT_EQ(all.find(gone), std::string::npos) << gone;
}

// An extraction run inside the browse turns it to the screen of its
// currency kind, and the menus with it.
TEST_F(CardMenus, AnExtractionTurnsTheBrowseToItsScreen) {
  invoice({.nr = "000002", .day = ymd(2024, 3, 6), .val = 490, .moneda = "EUR", .dol = 100});
  ASSERT_TRUE(extract(june(), "E   ").done);
  // Extragere, the preset "- fise in valuta" (the sixth from the end), the
  // form accepted; Esc closes the pull-down; then "Operatii".
  keys().keys({key::Right, key::Right, key::Enter, key::End});
  for (int i = 0; i < 5; ++i) keys().keys({key::Up});
  keys().keys({key::Enter, key::ctrl('W'), key::Esc, key::Right, key::Enter, key::Esc});
  const std::string all = leave();
  const std::size_t turned = all.find("Fise clienti [3. Clienti in valuta]");
  ASSERT_NE(turned, std::string::npos) << screen->screens.back();
  EXPECT_NE(all.find("Fise clienti [1. Clienti in lei si valuta]"), std::string::npos);
  EXPECT_NE(all.find("Reevaluare facturi externe", turned), std::string::npos);
}

// A second revaluation from "Operatii" on the currency screen finds the
// cards stale and shows its error list; Esc from the list leaves the
// pull-down as it was, the next Esc closes it and the bar takes the keys
// again (Fereastra, back to the first screen).
TEST_F(CardMenus, TheBarAnswersAfterTheErrorListOfASecondRevaluation) {
  invoice({.nr = "000001", .day = ymd(2024, 6, 3), .val = 490, .moneda = "EUR", .dol = 100});
  cash({.nrfac = "",
        .day = ymd(2024, 6, 1),
        .lei = 0,
        .journal = "MIR  ",
        .sheet = "240601",
        .moneda = "EUR",
        .tipip = "S"});
  ws->append("csch", {{"MONEDA", Value::chr("EUR")},
                      {"DATAC", Value::date(ymd(2024, 6, 28))},
                      {"CURS", Value::num(4.97)},
                      {"CURSREV", Value::num(4.97)},
                      {"NB_UPD", Value::num(0)}});
  // The first revaluation writes its record: the cards are stale since.
  ASSERT_TRUE(extract(june('V'), " B F").done);
  ASSERT_TRUE(revalueMethod1(ws->rt, Side::Customers).done);
  // Without a mouse and with one (close boxes, the bottom row's buttons).
  for (const bool mouse : {false, true}) {
    screen = std::make_unique<scripts::testing::RecordingScreen>(ws->rt, mouse);
    // "Operatii", its revaluation, " Da "; Esc from the error list, Esc
    // from the pull-down; "Fereastra", the first screen.
    keys().keys({key::Right, key::Right, key::Right, key::Enter, key::Enter, key::Left, key::Enter,
                 key::Esc, key::Esc, key::Left, key::Left, key::Left, key::Enter, key::Home,
                 key::Enter, key::Esc});
    (void)leave();
    EXPECT_TRUE(screen->shown("LISTA DE ERORI:")) << mouse;
    EXPECT_TRUE(screen->shown("Fise clienti [1. Clienti in lei si valuta]")) << mouse;
    // The pull-down, once closed, is gone from every later screen.
    std::size_t list = 0;
    while (list < screen->screens.size() &&
           screen->screens[list].find("LISTA DE ERORI:") == std::string::npos)
      ++list;
    ASSERT_LT(list + 2, screen->screens.size());
    for (std::size_t i = list + 2; i < screen->screens.size(); ++i)
      EXPECT_EQ(screen->screens[i].find("Reevaluare facturi externe"), std::string::npos)
          << mouse << "\n"
          << screen->screens[i];
  }
}

// While a list prints, the browse's typed filters are cleared except the
// partner's on cards grouped by partner (and the invoice's, "#0"); the
// browse has its filter back afterwards.
TEST_F(CardMenus, AListClearsTheTypedFiltersItDoesNotKeep) {
  invoice({.nr = "000001", .day = ymd(2024, 6, 5), .val = 100});
  invoice({.nr = "000002", .day = ymd(2024, 6, 6), .val = 200, .partner = "0002"});
  // Esc for the viewer once it shows the list, then for the pull-down, the
  // browse and the question (the cards kept).
  auto recording = screen->tk->hooks().idle;
  bool listed = false;
  screen->tk->hooks().idle = [&](std::string_view s) {
    recording(s);
    listed = listed || screen->shown(" TOTAL:");
    if (s == "<" && keys().scriptLeft() == 0 && listed) keys().keys({key::Esc});
  };
  struct Case {
    const char* levels;
    bool everyPartner;  // the list covers the partner filtered out
  } cases[] = {{"A   ", true}, {"E   ", false}};
  for (const Case& c : cases) {
    listed = false;
    ASSERT_TRUE(extract(june('L'), c.levels).done);
    // "F-0002" typed under the partner column; "Listare", its first entry,
    // the list dialog's destination "ECRAN".
    keys().type("F-0002");
    keys().keys({key::Right, key::Right, key::Right, key::Right, key::Enter, key::Enter});
    keys().keys({key::End, key::Down, key::Down, key::Down, key::Enter, key::Enter});
    EXPECT_TRUE(run("OP_FACF('')").logical()) << screen->screens.back();
    std::size_t list = 0;
    while (list < screen->screens.size() &&
           screen->screens[list].find(" TOTAL:") == std::string::npos)
      ++list;
    ASSERT_LT(list, screen->screens.size()) << c.levels;
    const std::string& printed = screen->screens[list];
    EXPECT_NE(printed.find("000002"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("000001") != std::string::npos, c.everyPartner) << printed;
    // Back in the browse, the filter typed: partner 0002's row only.
    std::string back;
    for (const std::string& shown : screen->screens)
      if (shown.find("Fise clienti [") != std::string::npos) back = shown;
    EXPECT_NE(back.find("F-0002"), std::string::npos) << back;
    EXPECT_EQ(back.find("000001"), std::string::npos) << back;
  }
}

// F1 on the "#0" column offers its codes; the one chosen is looked for
// anywhere in the flags: "S" keeps the cards with a closing balance, with
// or without movements, and leaves out the card paid off in the month.
TEST_F(CardScreens, TheFlagsColumnFiltersByTheCodeChosenAnywhereInIt) {
  invoice({.nr = "000001", .day = ymd(2024, 5, 20), .val = 100});  // " S"
  invoice({.nr = "000002", .day = ymd(2024, 6, 5), .val = 200});   // "R "
  cash({.nrfac = "000002", .lei = 200});
  invoice({.nr = "000003", .day = ymd(2024, 6, 6), .val = 300});  // "RS"
  ASSERT_TRUE(extract(june(), "F   ").done);
  // Seven columns right, F1, the second code; Esc and "N" leave.
  for (int i = 0; i < 7; ++i) keys().keys({key::CtrlRight});
  keys().keys({key::F1, key::Down, key::Enter, key::Esc});
  keys().type("N");
  keys().keys({key::Enter});
  EXPECT_TRUE(run("OP_FACF('')").logical());
  EXPECT_EQ(keys().scriptLeft(), 0u) << screen->screens.back();
  for (const char* line : {"Rulaj si/sau sold final # 0 ?", "R - Rulaj # 0", "S - Sold final # 0",
                           "RS- Rulaj si sold final # 0"})
    EXPECT_TRUE(shown(line)) << line;
  std::string filtered;
  for (const std::string& shown : screen->screens)
    if (shown.find("Golire fise clienti") != std::string::npos) filtered = shown;
  ASSERT_FALSE(filtered.empty());
  EXPECT_NE(filtered.find("000001"), std::string::npos) << filtered;
  EXPECT_EQ(filtered.find("000002"), std::string::npos) << filtered;
  EXPECT_NE(filtered.find("000003"), std::string::npos) << filtered;
}

// An extraction grouped last by invoice, run inside a browse opened on
// cards by name, offers the fourth screen at once.
TEST_F(CardMenus, AnExtractionByInvoiceOffersTheVatScreen) {
  invoice({.nr = "000001", .day = ymd(2024, 3, 6), .val = 100});
  ASSERT_TRUE(extract(june(), "E   ").done);
  // Extragere, the preset "- TVA la incasare" (the fourth from the end),
  // the form accepted; Esc closes the pull-down; "Fereastra", its last
  // entry, Esc.
  keys().keys({key::Right, key::Right, key::Enter, key::End, key::Up, key::Up, key::Up, key::Enter,
               key::ctrl('W'), key::Esc, key::Left, key::Left, key::Enter, key::End, key::Enter,
               key::Esc});
  const std::string all = leave();
  EXPECT_NE(all.find("Fise clienti [4. Clienti - date TVA]"), std::string::npos)
      << screen->screens.back();
}

// The package commands of the cards' table: a pull-down after the lists.
TEST_F(CardMenus, TheCardsOfferTheirPackageCommands) {
  if (!ws->rt.registry().find("PAC_EXPORT")) packages::registerPackageFunctions(ws->rt.registry());
  ws->append("gcmd", {{"COD", Value::chr("EFACF1")},
                      {"NUME", Value::chr("Export fise clienti")},
                      {"DESCH", Value::logical(true)},
                      {"CMD", Value::memo("")}});
  invoice({.nr = "000001", .day = ymd(2024, 6, 5), .val = 100});
  ASSERT_TRUE(extract(june(), "E   ").done);
  // Five pads right of "Fereastra": the package commands.
  keys().keys({key::Right, key::Right, key::Right, key::Right, key::Right, key::Enter, key::Esc});
  const std::string all = leave();
  EXPECT_NE(all.find("Export fise clienti"), std::string::npos) << screen->screens.back();
  EXPECT_NE(all.find("Export "), std::string::npos);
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
