// The register's arithmetic: open amounts, a cumulative past its total, the
// VAT share of payments on a VAT-on-collection invoice, the lei of currency
// rows settled in proportion (and the last one snapped), sub-row numbers.
#include "cash/row_arithmetic.h"

#include <gtest/gtest.h>

#include "platform/value/numfmt.h"

namespace qv::cash {
namespace {

TEST(CashRules, OpenAmountsAndTotals) {
  EXPECT_TRUE(isOpenAmount(0.01, ""));
  EXPECT_FALSE(isOpenAmount(0.004, ""));
  EXPECT_FALSE(isOpenAmount(-5, ""));
  EXPECT_TRUE(isOpenAmount(-5, "I-"));
  EXPECT_FALSE(isOpenAmount(-0.004, "-"));
  struct Case {
    double cumulative, total;
    bool exceeds;
  } cases[] = {{1190.01, 1190, true}, {1190.004, 1190, false}, {1190, 1190, false},
               {-150, -100, true},    {-50, -100, false},      {0.01, 0, true}};
  for (const Case& k : cases)
    EXPECT_EQ(exceedsTotal(k.cumulative, k.total), k.exceeds) << k.cumulative << " " << k.total;
}

TEST(CashRules, VatShareOfCollectionsOfAVatOnCollectionInvoice) {
  // 1190.00 with 190.00 VAT collected 595, 300, 295: 95.00, 47.90, 47.10.
  VatShareCase c{.state = "V  ", .operation = "Iz", .total = 1190, .vatTotal = 190};
  double due = 0, paid = 0;
  for (auto [amount, share] : {std::pair{595.0, 95.0}, {300.0, 47.90}, {295.0, 47.10}}) {
    c.paid = paid;
    c.vatDue = due;
    c.amount = amount;
    EXPECT_DOUBLE_EQ(vatShare(c), share) << amount;
    paid += amount;
    due += share;
  }
  EXPECT_DOUBLE_EQ(due, 190.00);
  // One collection over the total: the whole VAT.
  VatShareCase all{
      .state = "V  ", .operation = "Iz", .total = 1190, .vatTotal = 190, .amount = 1200};
  EXPECT_DOUBLE_EQ(vatShare(all), 190.00);
  // No "z", not validated, the flag off, everything due: nothing; a zero
  // total divides safely.
  for (VatShareCase k :
       {VatShareCase{.state = "V  ", .operation = "I", .total = 100, .vatTotal = 19, .amount = 50},
        VatShareCase{.state = "   ", .operation = "Iz", .total = 100, .vatTotal = 19, .amount = 50},
        VatShareCase{.state = "V  ",
        .operation = "Iz",
        .flag = false,
        .total = 100,
        .vatTotal = 19,
        .amount = 50},
        VatShareCase{.state = "V  ",
        .operation = "Iz",
        .total = 100,
        .vatTotal = 19,
        .vatDue = 19,
        .amount = 50}})
    EXPECT_DOUBLE_EQ(vatShare(k), 0);
  EXPECT_DOUBLE_EQ(
      vatShare({.state = "V", .operation = "z", .total = 0, .vatTotal = 19, .amount = -1}), 0);
}

TEST(CashRules, CurrencyRowsSettleInProportion) {
  // 100 USD / 450 lei: 50 USD settle 225.00.
  EXPECT_DOUBLE_EQ(currencySettled(50, 100, 450, 0.005), 225.00);
  // 3 USD / 10.00 lei in three collections of 1: 3.33, 3.34 (3.335 rounds
  // up), 3.33.
  double openCurrency = 3, openLei = 10, sum = 0;
  for (double expected : {3.33, 3.34, 3.33}) {
    const double l = currencySettled(1, openCurrency, openLei, 0.005);
    EXPECT_DOUBLE_EQ(l, expected);
    openCurrency -= 1;
    openLei = roundDecimal(openLei - l, 2);
    sum += l;
  }
  EXPECT_DOUBLE_EQ(roundDecimal(sum, 2), 10.00);
  // The last payment of a reception: under half a leu from the open lei
  // amount it settles exactly that; a partial one never snaps.
  EXPECT_DOUBLE_EQ(currencySettled(10, 10, 49.60, 0.5), 49.60);
  EXPECT_DOUBLE_EQ(currencySettled(5, 10, 49.61, 0.5), 24.81);
  EXPECT_DOUBLE_EQ(currencySettled(0, 10, 49.60, 0.5), 0);
  EXPECT_DOUBLE_EQ(currencySettled(5, 0, 49.60, 0.5), 0);
}

TEST(CashRules, SubRowNumbers) {
  EXPECT_EQ(subRowBase("240017/03           "), "240017");
  EXPECT_EQ(subRowBase("240017/3"), std::nullopt);
  EXPECT_EQ(subRowBase("/01"), "");
  EXPECT_EQ(subRowBase("240017"), std::nullopt);
  EXPECT_EQ(subRowNumber("NR", 1), "NR/01               ");
  EXPECT_EQ(subRowNumber("NR/07", 12), "NR/12               ");
  EXPECT_EQ(dropSubRow("240017/03 "), "240017");
}

}  // namespace
}  // namespace qv::cash
