// The lot browses on the headless terminal with scripted keys: the window
// sets of both modes, the lots of receipts viewed through their receipt, a
// stock lot edited from the stock browse, the lots of equivalent items on
// F3, and the dispatcher's delete of all the lots of a receipt.
#include <gtest/gtest.h>

#include "core/journal.h"
#include "entity/screen_parts.h"
#include "parties/register_parties.h"
#include "platform/term/keys.h"
#include "scripts/testing/test_screen.h"
#include "stock/lot_browse.h"
#include "stock/stock_testkit.h"

namespace qv::stock {
namespace {

using testing::kImport;
using testing::kInternal;
using testing::kValidated;

// Texts joined by the frame's vertical line, as menu bars and headings
// separate their parts.
std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? "\xB3" : "") + parts[i];
  return out;
}

class LotBrowse : public testing::Receipts {
 protected:
  void SetUp() override {
    testing::Receipts::SetUp();
    parties::registerPartiesFunctions(ws->rt.registry());
    screen = std::make_unique<scripts::testing::RecordingScreen>(ws->rt);
  }
  void TearDown() override {
    screen.reset();
    testing::Receipts::TearDown();
  }
  Value run(const std::string& formula) {
    screen->screens.clear();
    screen->waits = 0;
    try {
      return ws->rt.eval(formula, Reach::Script);
    } catch (const std::exception&) {
      ADD_FAILURE() << formula << " stopped on:\n"
                    << (screen->screens.empty() ? "" : screen->screens.back());
      throw;
    }
  }
  bool shown(const std::string& text) const { return screen->shown(text); }
  term::VirtualBackend& keys() { return *screen->vb; }
  // Row n of the screen the n-th last wait showed (0 = the last).
  std::string row(int n, std::size_t back = 0) const {
    if (screen->screens.size() <= back) return "";
    std::string s = screen->screens[screen->screens.size() - 1 - back];
    std::size_t at = 0;
    for (int i = 0; i < n && at != std::string::npos; ++i) at = s.find('\n', at) + 1;
    return s.substr(at, s.find('\n', at) - at);
  }
  bool seekLot(const std::string& number) {
    table::Table& t = ws->t("lotm");
    (void)t.setOrder(1);
    return t.seek(Value::chr(number), table::SeekMode::Soft).ok() && !t.eof() &&
           t.get(t.fieldPos("NRTRAN")).str() == number;
  }

  std::unique_ptr<scripts::testing::RecordingScreen> screen;
};

TEST_F(LotBrowse, EveryWindowSetHasItsColumnsInOrderAndFitsTheScreen) {
  using H = std::vector<std::string>;
  struct Mode {
    LotMode mode;
    std::vector<std::pair<std::string, H>> sets;
  };
  const std::vector<Mode> modes = {
      {LotMode::Receipts,
       {{"1. Loturi de intrare",
         {"St", "Jurn.", "Gest", "  Cod articol  ", "T.doc", "Nr.rec", "Data rec", "Pret cont.",
          "  Intrat  "}},
        {"2. Loturi-denumiri",
         {"St", "Gest", "Denumire articol              ", "Pret cont.", "  Intrat  ",
          "Observatii      "}},
        {"3. Loturi-furnizori",
         {"St", "Jurn.", "Gest", "  Cod articol  ", "Nr.rec", "Data rec", "Furnizor ", "Pret cump.",
          "  Intrat  "}},
        {"4. Loturi-furnizori-localitate",
         {"St", "  Cod articol  ", "Nr.rec", "Furnizor ", "Localitate          ", "Pret cump.",
          "  Intrat  "}},
        {"5. Loturi-conturi",
         {"Gest", "  Cod articol  ", "Grupa ", "Cont stoc  ", "T.doc", "Nr.rec", "Data rec",
          "Pret cont."}},
        {"6. Loturi-comenzi",
         {"St", "Gest", "  Cod articol  ", "Nr.comanda  ", "Nr.rec", "Data rec", "Pret cump.",
          "  Intrat  "}},
        {"7. Loturi-centre",
         {"St", "Gest", "  Cod articol  ", "Centru     ", "Nr.rec", "Data rec", "Pret cump.",
          "  Intrat  "}}}},
      {LotMode::Stock,
       {{"1. Loturi de stoc ",
         {"St", "Gest", "  Cod articol  ", "Nr.rec", "Pret cont.", "   Stoc   ", "Data exp",
          "Observatii      "}},
        {"2. Loturi-denumiri",
         {"St", "Gest", "Denumire                      ", "Pret cont.", "   Stoc   ",
          "Observatii      "}},
        {"3. Loturi-livrare ",
         {"St", "Gest", "  Cod articol  ", "Nr.rec", "Pret livr.", "   Stoc   ", "Data exp",
          "Observatii      "}},
        {"4. Contabilitate  ",
         {"St", "Gest", "  Cod articol  ", "Grupa ", "Prv", "MetS", "Tip", "Cont stoc  ",
          "Pret cont.", "   Stoc   "}},
        {"5. Centre         ",
         {"St", "Gest", "  Cod articol  ", "Nr.rec", "Pret livr.", "   Stoc   ", "Data exp",
          "Centru     "}}}},
      {LotMode::Simple,
       {{"1. Loturi de stoc ",
         {"St", "Gest", "  Cod articol  ", "Nr.rec", "Pret livr.", "   Stoc   ", "Data exp",
          "Observatii      "}},
        {"2. Loturi-denumiri",
         {"St", "Gest", "Denumire                      ", "Pret livr.", "   Stoc   ",
          "Observatii      "}}}},
  };
  table::Table& lotm = ws->t("lotm");
  for (const Mode& m : modes) {
    entity::EntityRef def = lotBrowseEntity(m.mode);
    const std::size_t own = m.sets.size() + (m.mode == LotMode::Simple ? 0 : 1);
    ASSERT_EQ(def->layouts.size(), own);
    for (std::size_t n = 1; n <= m.sets.size(); ++n) {
      EXPECT_EQ(def->layouts[n - 1].caption, m.sets[n - 1].first);
      H got;
      int width = 0;
      for (const entity::BrowseColumn& c : entity::layoutColumns(*def, lotm, static_cast<int>(n)))
        got.push_back(c.heading), width += static_cast<int>(c.heading.size()) + 1;
      EXPECT_EQ(got, m.sets[n - 1].second) << m.sets[n - 1].first;
      EXPECT_LE(width - 1, 78) << m.sets[n - 1].first;  // inside the browse's frame
    }
    // The supplementary fields' set only over a table that has some.
    if (m.mode != LotMode::Simple) {
      EXPECT_EQ(def->layouts.back().caption, m.mode == LotMode::Receipts
                                                 ? "8. Campuri suplimentare"
                                                 : "6. Campuri suplimentare");
      EXPECT_FALSE(entity::layoutOffered(*def, lotm, static_cast<int>(own)));
    }
  }
}

TEST_F(LotBrowse, LotsOfReceiptsShowTheValidatedOnesAndOpenTheLotAndItsReceipt) {
  // The browse: the lot of the validated receipt only ("St" filtered "V");
  // " Vizualizare ", "Lot de intrare": the lot's form over its receipt; a key
  // ends it; Esc leaves.
  keys().keys({key::Right, key::Enter, key::Enter, key::Esc, key::Esc, key::Esc});
  EXPECT_TRUE(run("OP_LOTM('', 'I')").logical());
  EXPECT_EQ(keys().scriptLeft(), 0u);
  EXPECT_TRUE(
      shown(joined({" Fereastra ", " Vizualizare ", " Listare selectiva ", " ESC-revenire "})));
  EXPECT_TRUE(shown("Loturi de intrare [1. Loturi de intrare]"));
  EXPECT_TRUE(shown(joined({"", "V  MR    01   CALC01          NIRC  240003"})));
  EXPECT_FALSE(shown(kInternal));
  EXPECT_FALSE(shown(kImport));
  EXPECT_TRUE(shown("VIZUALIZARE LOT DE INTRARE/STOC"));
  EXPECT_TRUE(shown(std::string("Nr.recep: ") + kValidated));
  // Window set 3 shows the supplier.
  keys().keys({key::Enter, key::Down, key::Down, key::Enter, key::Esc, key::Esc});
  EXPECT_TRUE(run("OP_LOTM('', 'I')").logical());
  EXPECT_TRUE(shown("Loturi de intrare [3. Loturi-furnizori]"));
  EXPECT_TRUE(shown("F-0001"));
  EXPECT_EQ(keys().scriptLeft(), 0u);
}

TEST_F(LotBrowse, AStockLotIsEditedFromTheStockBrowse) {
  // "Modificare" on the lot of the validated receipt: its sale side stays
  // editable; a markup of 30 % makes the delivery price 2600.00; saved.
  keys().keys({key::Right, key::Right, key::Enter});
  keys().type("30");
  keys().keys({key::Enter, key::ctrl('W'), key::Enter, key::Esc});
  EXPECT_TRUE(run("OP_LOTM('', 'S')").logical());
  EXPECT_EQ(keys().scriptLeft(), 0u);
  // The bar's captions lose their padding blanks so that it fits the screen.
  EXPECT_TRUE(shown(joined({"Fereastra", "Vizualizare", "Modificare", "Transfer", "Modificari sel",
                            "Listare sel", "Revenire"})));
  EXPECT_TRUE(shown("Loturi de stoc [1. Loturi de stoc]"));
  EXPECT_TRUE(shown("MODIFICARE LOT DE INTRARE/STOC"));
  ASSERT_TRUE(seekLot(kValidated));
  EXPECT_EQ(ws->field("lotm", "PLIV").num(), 2600);
  EXPECT_EQ(ws->field("lotm", "NB_UPD").num(), 1);
  EXPECT_TRUE(ws->messages.empty()) << ws->messages.front();
}

TEST_F(LotBrowse, F3ShowsTheLotsOfTheItemsEquivalentItems) {
  keys().keys({key::F3, key::Esc, key::Esc});
  EXPECT_TRUE(run("OP_LOTM('', 'S')").logical());
  EXPECT_EQ(keys().scriptLeft(), 0u);
  EXPECT_TRUE(shown("Articole echivalente cu CALC01"));
}

TEST_F(LotBrowse, TheDispatcherDeletesEveryLotOfTheReceiptInOneTransaction) {
  ASSERT_TRUE(ws->at(kInternal));
  keys().keys({key::Left, key::Enter});  // the button " Stergere toate "
  EXPECT_TRUE(run("OP_LOTM('d')").logical());
  EXPECT_TRUE(shown("Stergeti toate randurile documentului de intrare ?"));
  EXPECT_FALSE(seekLot(kInternal));
  EXPECT_TRUE(seekLot(kImport));
  EXPECT_FALSE(Env::posix().exists(runJournal(ws->rt).journalPath(kTransactionName)));
  EXPECT_TRUE(ws->logged("lotm"));
}

}  // namespace
}  // namespace qv::stock
