// The movements and cards of the per-lot stock cards ("LISMS") over lots
// of February to April 2024, from March on: the stock and balance brought
// forward, the running stock and balance, a value-only "MVI" correction,
// the monthly subtotals and a page per card against a golden file; a card
// with nothing left before March and nothing after is left out; an item
// missing from the catalogue stops the list.
#include "stock/stock_card_movements.h"

#include <gtest/gtest.h>

#include "stock/stock_cards_testkit.h"

namespace qv::stock::testing {
namespace {

class CardMovements : public StockCards {
 protected:
  void SetUp() override {
    StockCards::SetUp();
    ASSERT_TRUE(h_UseAlias(ws->rt, {"nomm"}));
    // ZAH01 in 01: 10 at 5.00 in February, 3 out in February, 2 in March,
    // a value correction of 5.00 in March, 1 in April. CALC01 in 02: 3 at
    // 4.00 in March, 1 out. CALC01 in 01: 1 in and out in February.
    receipt("900001", ymd(2024, 2, 10));
    lot("900001", "ZAH01", "01", 10, 5.00);
    lot("900001", "CALC01", "01", 1, 4.00);
    receipt("900002", ymd(2024, 3, 5));
    lot("900002", "CALC01", "02", 3, 4.00);
    document("000001", ymd(2024, 2, 20));
    line("000001", "ZAH01", "01", "900001", 3, 5.00);
    line("000001", "CALC01", "01", "900001", 1, 4.00);
    document("000002", ymd(2024, 3, 8));
    line("000002", "ZAH01", "01", "900001", 2, 5.00);
    line("000002", "CALC01", "02", "900002", 1, 4.00);
    document("000003", ymd(2024, 3, 15), "C", "MVI01");
    line("000003", "ZAH01", "01", "900001", 0, 5.00);
    document("000004", ymd(2024, 4, 2));
    line("000004", "ZAH01", "01", "900001", 1, 5.00);
  }
  // The per-lot extraction over the fixture's lots.
  void extract(const char* code) {
    table::Table& lots = ws->t("lotm");
    std::vector<std::uint32_t> chosen;
    for ((void)lots.goTop(); !lots.eof(); (void)lots.skip(1))
      if (lots.get(lots.fieldPos("NRTRAN")).str()[0] == '9') chosen.push_back(lots.recNo());
    const Extraction x = extractByLot(ws->rt, code, chosen);
    ASSERT_TRUE(x.done) << x.error;
  }
  std::string run(output::JobSpec spec) { return printed(std::move(spec), ymd(2024, 4, 30)); }
};

TEST_F(CardMovements, CardsFromMarchWithMonthlySubtotals) {
  extract("G L");
  std::string error;
  const MovementsList list{ymd(2024, 3, 1), true, true};
  EXPECT_EQ(run(movementsJob(ws->rt, readCards(ws->rt), list, &error)), golden("cards_lisms.lst"));
  EXPECT_TRUE(error.empty()) << error;
}

TEST_F(CardMovements, MovementsByItemAndPriceTitleAndAMissingItem) {
  extract("   ");
  std::string error;
  const std::string text =
      run(movementsJob(ws->rt, readCards(ws->rt), {ymd(2024, 3, 1), false, false}, &error));
  EXPECT_TRUE(error.empty()) << error;
  EXPECT_NE(text.find("Miscari si stocuri pe articole si preturi"), std::string::npos) << text;
  EXPECT_NE(text.find("Incepind din 01/03/2024"), std::string::npos);
  EXPECT_EQ(text.find("TOTAL martie"), std::string::npos);
  EXPECT_EQ(text.find("Lot :"), std::string::npos);
  // An item the catalogue does not know stops the list.
  receipt("900003", ymd(2024, 3, 6));
  lot("900003", "NOSUCH", "01", 1, 1.00);
  extract("G L");
  (void)movementsJob(ws->rt, readCards(ws->rt), {ymd(2024, 3, 1), false, false}, &error);
  EXPECT_EQ(error, "Reindexati Nomenclatorul !");
}

}  // namespace
}  // namespace qv::stock::testing
