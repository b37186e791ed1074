// The bulk corrections of the stock browse: the price recalculation by its
// three methods with the report's lines (method 2 on 10.00 / 12.00 at 19 %
// gives 11.90), lots of type "MA" and unknown items, the negative markup;
// the regrouping of lots with their warehouse type and stock account.
#include "stock/lot_corrections.h"

#include <gtest/gtest.h>

#include "platform/os/textfile.h"
#include "stock/lot_transfer_testkit.h"

namespace qv::stock {
namespace {

using testing::kValidated;
using testing::LotTransfers;

// Fixture over the lot transfer kit: a test prepares a lot, narrows the browse with
// onlyTheValidatedLot(), runs a correction and reads back the table and the report file.
class LotCorrections : public LotTransfers {
 protected:
  // The browse shows the lot of receipt 240003 only.
  void onlyTheValidatedLot() {
    table::Table& lots = lots_();
    // The filter decides which lots a correction touches, as the corrections walk lotm under it.
    // It tests the receipt number alone, so lots a test appends under the same number are walked
    // too.
    lots.setFilter([&lots] { return lots.get(lots.fieldPos("NRTRAN")).str() == kValidated; },
                   "NRTRAN='240003'");
  }
  table::Table& lots_() { return lots->t("lotm"); }
  std::string report() {
    // The check is an EXPECT because ASSERT needs a void function. After a failed read the test
    // goes on, and the searches in the returned text then fail as well.
    std::string all;
    EXPECT_TRUE(readWholeFile(Env::posix(), reportPath(lots->rt), &all).ok());
    return all;
  }
};

// Each case writes its own starting prices to the same lot, so the cases do not depend on one
// another. At 19 %, 10.00 gives 11.90, 12.00 gives back 12.00 / 1.19 = 10.08, and the catalogue's
// 2485.00 gives 2957.15. The two catalogue cases show that a lot gets one line: the sale price
// when that moves, the delivery price when only that one does.
TEST_F(LotCorrections, TheThreeMethodsAndTheirReportLines) {
  struct Case {
    PriceMethod method;
    double pliv, pvin;  // the lot's before
    double wantPliv, wantPvin;
    std::string line;
  } cases[] = {
      {PriceMethod::FromDelivery, 10.00, 12.00, 10.00, 11.90,
       "    240003/CALC01         /01   PuVan:            12.00 -->           11.90"},
      {PriceMethod::FromSale, 10.00, 12.00, 10.08, 12.00,
       "    240003/CALC01         /01   PuLiv:            10.00 -->           10.08"},
      {PriceMethod::Catalogue, 10.00, 12.00, 2485.00, 2957.15,
       "    240003/CALC01         /01   PuVan:            12.00 -->         2957.15"},
      {PriceMethod::Catalogue, 10.00, 2957.15, 2485.00, 2957.15,
       "    240003/CALC01         /01   PuLiv:            10.00 -->         2485.00"},
      // Prices that match at the rate are left alone.
      {PriceMethod::FromDelivery, 10.00, 11.90, 10.00, 11.90, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ASSERT_TRUE(lots->lot("01"));
    // PINI of 5 stays under every delivery price here, which keeps the negative markup line out of
    // the results. NB_UPD starts at 0 so that a written lot shows exactly 1.
    lots->set("lotm", {{"PLIV", Value::num(c.pliv)},
                       {"PVIN", Value::num(c.pvin)},
                       {"PINI", Value::num(5)},
                       {"NB_UPD", Value::num(0)}});
    onlyTheValidatedLot();
    PriceRun run = recalcPrices(lots->rt, c.method);
    ASSERT_TRUE(run.done);
    // The lot is fetched again because the run walks lotm and the current record can no longer be
    // relied on.
    ASSERT_TRUE(lots->lot("01"));
    // The comparison is exact, so a computed price must be stored rounded to two decimals: 10.084
    // has to come back as 10.08.
    EXPECT_EQ(lots->field("lotm", "PLIV").num(), c.wantPliv);
    EXPECT_EQ(lots->field("lotm", "PVIN").num(), c.wantPvin);
    EXPECT_EQ(lots->field("lotm", "NB_UPD").num(), c.line.empty() ? 0 : 1);
    EXPECT_EQ(run.lines,
              c.line.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.line});
    const std::string all = report();
    EXPECT_EQ(all.rfind("Recalculare selectiva pret vanzare\r\nSocietatea:      ", 0), 0u);
    EXPECT_NE(all.find("\r\nStatia de lucru: "), std::string::npos);
    EXPECT_NE(all.find("\r\n" + std::string(120, '-') + "\r\n"), std::string::npos);
    EXPECT_NE(all.find("\r\n\r\nTerminat Recalculare selectiva pret vanzare\r\n"),
              std::string::npos);
    if (!c.line.empty()) {
      EXPECT_NE(all.find(c.line + "\r\n"), std::string::npos);
    }
  }
  // The file read here is that of the last case, hence the heading of the FromDelivery method.
  EXPECT_NE(report().find("Algoritm: pe baza pretului de livrare si a cotei TVA din Nomenclator"),
            std::string::npos);
}

// Three lots under one receipt number take three paths: the "MA" lot yields no line, the unknown
// item a "***" line, and ZAH01 a "*" line because its PINI of 6.00 is above its PLIV of 4.50.
TEST_F(LotCorrections, SalePriceLotsUnknownItemsAndANegativeMarkup) {
  ASSERT_TRUE(lots->lot("01"));
  lots->set("lotm",
            {{"PLIV", Value::num(10)}, {"PVIN", Value::num(12)}, {"TIPGEST", Value::chr("MA")}});
  lots->append("lotm", {{"NRTRAN", Value::chr(kValidated)},
                        {"CODMAT", Value::chr("NUEXISTA")},
                        {"GEST", Value::chr("01")},
                        {"STOCI", Value::num(1)}});
  // 4.91 is 4.50 with 9 % added and rounded (4.905), so the sale price already fits and the markup
  // line is the only one expected for this lot.
  lots->append("lotm", {{"NRTRAN", Value::chr(kValidated)},
                        {"CODMAT", Value::chr("ZAH01")},
                        {"GEST", Value::chr("01")},
                        {"PINI", Value::num(6)},
                        {"PLIV", Value::num(4.5)},
                        {"PVIN", Value::num(4.91)},
                        {"STOCI", Value::num(1)}});
  onlyTheValidatedLot();
  PriceRun run = recalcPrices(lots->rt, PriceMethod::FromDelivery);
  ASSERT_TRUE(run.done);
  EXPECT_EQ(run.lines,
            (std::vector<std::string>{"*** NUEXISTA -nedefinit in Nomenclator articole !",
                                      "*   240003/ZAH01          /01   Adaos c.negativ: PuIni:     "
                                      "    6.00 PuLiv:         4.50"}));
  ASSERT_TRUE(lots->lot("01"));
  EXPECT_EQ(lots->field("lotm", "PVIN").num(), 12);  // "MA" keeps its prices
}

TEST_F(LotCorrections, RegroupingTakesTheItemsGroupAndTheWarehousesAccount) {
  ASSERT_TRUE(lots->lot("01"));
  lots->set("lotm", {{"GRUPA", Value::chr("X")},
                     {"TIPGEST", Value::chr("")},
                     {"CONT", Value::chr("999")},
                     {"NB_UPD", Value::num(0)}});
  lots->append("lotm", {{"NRTRAN", Value::chr(kValidated)},
                        {"CODMAT", Value::chr("NUEXISTA")},
                        {"GEST", Value::chr("04")},
                        {"STOCI", Value::num(1)}});
  onlyTheValidatedLot();
  ASSERT_TRUE(regroupLots(lots->rt));
  ASSERT_TRUE(lots->lot("01"));
  EXPECT_EQ(lots->field("lotm", "GRUPA").str(), "MARF  ");
  EXPECT_EQ(lots->field("lotm", "TIPGEST").str(), "MF");
  EXPECT_EQ(lots->field("lotm", "CONT").str(), "371        ");
  EXPECT_EQ(lots->field("lotm", "NB_UPD").num(), 1);
  EXPECT_TRUE(lots->heard("Articolul:NUEXISTA        inexistent !"));
  EXPECT_TRUE(lots->heard("Gestiunea:04   grupa:???    fara cont de stoc !"));
  table::Table& t = lots_();
  (void)t.setOrder(1);
  // The key is built at full field widths, 6 for the receipt, 15 for the item and 4 for the
  // warehouse, as an exact seek needs the padding.
  ASSERT_TRUE(
      t.seek(Value::chr(std::string(kValidated) + "NUEXISTA       04  "), table::SeekMode::Exact)
          .ok());
  // Question marks are written to the lot itself and not just reported, each value filled to its
  // field's width.
  EXPECT_EQ(lots->field("lotm", "GRUPA").str(), "???   ");
  EXPECT_EQ(lots->field("lotm", "TIPGEST").str(), "??");
  EXPECT_EQ(lots->field("lotm", "CONT").str(), "???        ");
}

}  // namespace
}  // namespace qv::stock
