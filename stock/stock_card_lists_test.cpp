// The stock cards' lists over a fixture month: every line adds up (opening
// + in - out = final, and equals its card's total row), the synthetic
// balance of an account is the sum of its analytic lines, the balances and
// the inventory list against golden files, a card without its opening row
// stops a list.
#include "stock/stock_card_lists.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/value/numfmt.h"
#include "stock/stock_cards_testkit.h"

namespace qv::stock::testing {
namespace {

class CardLists : public StockCards {
 protected:
  void SetUp() override {
    StockCards::SetUp();
    ASSERT_TRUE(h_UseAlias(ws->rt, {"nomm"}));
    // ART1 in warehouse 01 (371, MARF): 10 at 5.00 before the month, 10 at
    // 7.00 in it, a sale of 5 and a transfer of 2. CALC01 in 02 (372,
    // ALTE): 3 at 4.00, a sale of 1. A card with nothing left is dropped.
    receipt("900001", ymd(2024, 2, 10));
    lot("900001", "ART1", "01", 10, 5.00);
    receipt("900002", ymd(2024, 3, 5));
    lot("900002", "ART1", "01", 10, 7.00);
    lot("900002", "CALC01", "02", 3, 4.00, 0, "ALTE", "372");
    document("000001", ymd(2024, 3, 8), "G");
    line("000001", "ART1", "01", "900001", 2, 5.00);
    document("000002", ymd(2024, 3, 9));
    line("000002", "ART1", "01", "900002", 5, 7.00);
    line("000002", "CALC01", "02", "900002", 1, 4.00, "ALTE");
    const Extraction x = extractByAccount(ws->rt, march());
    ASSERT_TRUE(x.done) << x.error;
  }
  std::string run(output::JobSpec spec) { return printed(std::move(spec), ymd(2024, 3, 31)); }
};

TEST_F(CardLists, EveryLineAddsUpAndTheSyntheticBalanceIsTheSumOfItsLines) {
  const std::vector<CardRow> rows = readCards(ws->rt);
  std::string error;
  const std::vector<CardLine> lines = cardLines(rows, true, Date{}, &error);
  ASSERT_TRUE(error.empty());
  ASSERT_FALSE(lines.empty());
  // Each card's line against its total row.
  std::map<std::string, const CardRow*> totals;
  for (const CardRow& r : rows)
    if (r.tip == kTotal) totals[r.codmat + r.gest] = &r;
  std::map<std::string, double> byAccount;
  for (const CardLine& l : lines) {
    EXPECT_EQ(l.qf(), roundDecimal(l.q0 + l.qi - l.qe, 3));
    EXPECT_EQ(l.vf(), roundDecimal(l.v0 + l.vi - l.ve, 2));
    const CardRow* t = totals[l.codmat + l.gest];
    ASSERT_NE(t, nullptr) << l.codmat;
    EXPECT_EQ(l.qf(), roundDecimal(t->canti - t->cante, 3)) << l.codmat;
    EXPECT_EQ(l.vf(), roundDecimal(t->vali - t->vale, 2)) << l.codmat;
    byAccount[l.cont] = roundDecimal(byAccount[l.cont] + l.vf(), 2);
  }
  EXPECT_EQ(byAccount["371        "], 2075.00);  // 50 + 70 - 10 - 35 and the demo's calculator
  // The per-account and analytic lists against their golden files.
  const Grouping g;
  EXPECT_EQ(run(balanceJob(ws->rt, lines, BalanceKind::Synthetic, g, "martie 2024", 0)),
            golden("cards_bala_sintetica.lst"));
  EXPECT_EQ(run(balanceJob(ws->rt, lines, BalanceKind::Analytic, g, "martie 2024", 0)),
            golden("cards_bala_analitica.lst"));
  EXPECT_EQ(run(inventoryJob(ws->rt, lines, g, ymd(2024, 3, 31), 0.10)),
            golden("cards_inventar.lst"));
}

TEST_F(CardLists, TheInventoryIgnoresLaterRowsAndAnIncoherentCardStopsTheList) {
  std::string error;
  std::vector<CardRow> rows = readCards(ws->rt);
  const std::vector<CardLine> at7 = cardLines(rows, true, ymd(2024, 3, 7), &error);
  for (const CardLine& l : at7)
    if (trimBlanks(l.codmat) == "ART1") {
      EXPECT_EQ(l.qf(), 20);
      EXPECT_EQ(l.vf(), 120);
    }
  // The title's day has its two digits, as every "zz" date.
  const Grouping g;
  EXPECT_EQ(inventoryJob(ws->rt, at7, g, ymd(2024, 3, 7), 0.10).name,
            "Lista de inventariere la data:07 martie 2024");
  // The opening row gone: the list stops with its message.
  rows.erase(rows.begin());
  EXPECT_TRUE(cardLines(rows, true, Date{}, &error).empty());
  EXPECT_EQ(error, "Eroare de coerenta in Fise de magazie ! Executati Extragere");
}

TEST_F(CardLists, UnderATransferFilterOnlyItsRowsCountAndTheQuantitiesGo) {
  std::string error;
  const RowFilter transfers = [](const CardRow& r) { return r.trsf == "D"; };
  const std::vector<CardLine> lines = cardLines(readCards(ws->rt), true, Date{}, &error, transfers);
  ASSERT_TRUE(error.empty());
  for (const CardLine& l : lines)
    if (trimBlanks(l.codmat) == "ART1") {
      // The opening stays; of the month only the transfer of 2 at 5.00.
      EXPECT_EQ(l.v0, 50.00);
      EXPECT_EQ(l.vi, 0.00);
      EXPECT_EQ(l.ve, 10.00);
      EXPECT_EQ(l.vf(), 40.00);
    }
  const Grouping g;
  for (BalanceKind kind : {BalanceKind::Analytic, BalanceKind::AnalyticA4}) {
    const std::string without = run(balanceJob(ws->rt, lines, kind, g, "martie 2024", 0, false));
    EXPECT_EQ(without.find("Cantitate"), std::string::npos);
    EXPECT_EQ(without.find("Stoc"), std::string::npos);
    EXPECT_NE(without.find("40.00"), std::string::npos);
    EXPECT_NE(run(balanceJob(ws->rt, lines, kind, g, "martie 2024", 0)).find("Stoc"),
              std::string::npos);
  }
}

}  // namespace
}  // namespace qv::stock::testing
