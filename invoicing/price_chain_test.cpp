// The prices of an exit lot: the chain of every model with exact values,
// the rounding traps of the VAT base and amount, the sale price a lot
// keeps, the zero divisors.
#include "invoicing/price_chain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace qv::invoicing {
namespace {

// One expected price. The pointer to member lets a single loop read whichever double field of
// RowPrices is asked for, and field is only the label in the failure text.
struct Want {
  const char* field;
  double RowPrices::*member;
  double value;
};

// One edit and its outcome. Only the fields listed in want are checked, so a case says nothing
// about the others.
struct Case {
  const char* name;
  std::function<void(RowPrices&)> steps;
  std::vector<Want> want;
};

// Starts a row at quantity 1, so value fields equal unit prices until a case sets another
// quantity.
RowPrices row(const char* flags, double rate) {
  RowPrices r;
  r.flags = flags;
  r.rate = rate;
  r.quantity = 1;
  return r;
}

TEST(PriceChain, ModelsAndTheirChains) {
  const Case cases[] = {
      {"markup % over purchase (VAT line)",
       [](RowPrices& r) {
         r = row("al", 19);
         // The comma operator runs left to right, so the inputs are set before the edit. 25 % of
         // 80 is 20, delivery 100, tax 19, sale 119, and the sale markup is (119 - 80) / 80 =
         // 48.75 %.
         r.purchase = 80, r.markupPct = 25, applyRowEdit(r, RowEdit::MarkupPct);
       },
       {{"markup", &RowPrices::markupUnit, 20},
        {"delivery", &RowPrices::delivery, 100},
        {"tax", &RowPrices::taxUnit, 19},
        {"sale", &RowPrices::sale, 119},
        {"sale markup", &RowPrices::saleMarkup, 48.75}}},
      {"purchase changed keeps the markup %",
       [](RowPrices& r) {
         r = row("al", 19);
         // The percentage stands and the amounts move: 40 x 1.25 = 50, then 50 x 1.19 = 59.5.
         r.markupPct = 25, r.purchase = 40, applyRowEdit(r, RowEdit::PurchaseVat);
       },
       {{"delivery", &RowPrices::delivery, 50}, {"sale", &RowPrices::sale, 59.5}}},
      {"sale typed (VAT line)",
       [](RowPrices& r) {
         r = row("v", 19);
         // The chain runs backwards from the sale price: 119 / 1.19 = 100, and 20 over 80 is 25 %.
         // Quantity 2 doubles the two values but not the unit prices.
         r.purchase = 80, r.quantity = 2, r.sale = 119, applyRowEdit(r, RowEdit::SaleVat);
       },
       {{"tax", &RowPrices::taxUnit, 19},
        {"delivery", &RowPrices::delivery, 100},
        {"markup %", &RowPrices::markupPct, 25},
        {"delivery value", &RowPrices::deliveryValue, 200},
        {"sale value", &RowPrices::saleValue, 238}}},
      {"delivery typed (VAT line)",
       [](RowPrices& r) {
         r = row("l", 9);
         // 9 % of 11.50 is 1.035, a half cent that must go up to 1.04. The sale price is built on
         // the rounded tax: 11.50 + 1.04.
         r.purchase = 10, r.delivery = 11.5, applyRowEdit(r, RowEdit::DeliveryVat);
       },
       {{"markup", &RowPrices::markupUnit, 1.5},
        {"markup %", &RowPrices::markupPct, 15},
        {"tax", &RowPrices::taxUnit, 1.04},
        {"sale", &RowPrices::sale, 12.54}}},
      {"\"L\": delivery 90 at 10 %",
       [](RowPrices& r) {
         r = row("LR", 0);
         // The discount is a share of the sale price, so delivery is divided: 90 / (1 - 0.10) =
         // 100.
         r.delivery = 90, r.discountPct = 10, applyRowEdit(r, RowEdit::DiscountPct);
       },
       {{"sale", &RowPrices::sale, 100}, {"discount value", &RowPrices::discountValue, 10}}},
      {"\"V\": sale 100 at 10 %",
       [](RowPrices& r) {
         r = row("VR", 0);
         // Here the sale price is the given side and delivery is derived: 100 less 10 %.
         r.sale = 100, r.discountPct = 10, applyRowEdit(r, RowEdit::DiscountPct);
       },
       {{"delivery", &RowPrices::delivery, 90}, {"discount value", &RowPrices::discountValue, 10}}},
      {"\"AV\": delivery 100 at 10 %",
       [](RowPrices& r) {
         r = row("AV", 0);
         // With these flags the percentage goes on top of delivery, 100 x 1.10 = 110. Dividing as
         // the "L" case does would give 111.11.
         r.delivery = 100, r.discountPct = 10, applyRowEdit(r, RowEdit::DiscountPct);
       },
       {{"sale", &RowPrices::sale, 110}}},
      {"\"L\" at 100 % has no sale price, never infinity",
       [](RowPrices& r) {
         r = row("LR", 0);
         // The divisor 1 - 100 / 100 is zero, and the price must come out as 0.
         r.delivery = 90, r.discountPct = 100, applyRowEdit(r, RowEdit::DiscountPct);
       },
       {{"sale", &RowPrices::sale, 0}}},
      {"\"V\" own production: purchase follows delivery",
       [](RowPrices& r) {
         r = row("VR", 0);
         // 50 less 20 % is 40, and the purchase price takes the same 40.
         r.lotKind = "P", r.sale = 50, r.discountPct = 20, applyRowEdit(r, RowEdit::DiscountPct);
       },
       {{"delivery", &RowPrices::delivery, 40}, {"purchase", &RowPrices::purchase, 40}}},
      {"discount delivery typed: sale follows without \"V\", discount %",
       [](RowPrices& r) {
         r = row("L", 0);
         // No discount is set, so sale equals the typed delivery. The markup is 25 over 50.
         r.purchase = 50, r.quantity = 3, r.delivery = 75,
         applyRowEdit(r, RowEdit::DeliveryDiscount);
       },
       {{"sale", &RowPrices::sale, 75},
        {"discount", &RowPrices::discountValue, 0},
        {"markup %", &RowPrices::markupPct, 50}}},
      {"discount sale typed with \"G\" and LRV at quantity 0: no infinity",
       [](RowPrices& r) {
         r = row("LRVG", 0);
         // Delivery comes from the line value divided by the quantity, so quantity 0 is a zero
         // divisor here.
         r.quantity = 0, r.sale = 10, r.discountPct = 5, applyRowEdit(r, RowEdit::SaleDiscount);
       },
       {{"delivery", &RowPrices::delivery, 0}}},
      {"discount sale typed with \"G\" and LRV",
       [](RowPrices& r) {
         r = row("LRVG", 0);
         // The discount is worked out on the whole line: 4 x 10 = 40, 5 % of it is 2, leaving 38,
         // and 38 / 4 = 9.5.
         r.quantity = 4, r.sale = 10, r.discountPct = 5, applyRowEdit(r, RowEdit::SaleDiscount);
       },
       {{"discount value", &RowPrices::discountValue, 2},
        {"delivery value", &RowPrices::deliveryValue, 38},
        {"delivery", &RowPrices::delivery, 9.5}}},
      {"discount purchase typed: markups over a zero purchase are 0",
       [](RowPrices& r) {
         r = row("R", 0);
         // The purchase price is left unset on purpose, since it is the divisor of both markups.
         r.delivery = 10, r.sale = 12, applyRowEdit(r, RowEdit::PurchaseDiscount);
       },
       {{"markup %", &RowPrices::markupPct, 0}, {"sale markup %", &RowPrices::saleMarkup, 0}}},
      {"export: 10.00 at 4.975",
       [](RowPrices& r) {
         r = row("E", 0);
         // 10 x 4.975 = 49.75 for the unit, then twice that for the value. The value in currency
         // stays 10 x 2.
         r.docRate = 4.975, r.quantity = 2, r.currency = 10,
         applyRowEdit(r, RowEdit::CurrencyPrice);
       },
       {{"delivery", &RowPrices::delivery, 49.75},
        {"sale", &RowPrices::sale, 49.75},
        {"currency value", &RowPrices::currencyValue, 20},
        {"delivery value", &RowPrices::deliveryValue, 99.5}}},
      {"export purchase typed on a service lot, rate 0",
       [](RowPrices& r) {
         r = row("E", 0);
         // With no docRate there is nothing to convert by, so the typed 7 must survive while
         // delivery follows the purchase price.
         r.lotKind = "S", r.currency = 7, r.purchase = 30, applyRowEdit(r, RowEdit::PurchaseExport);
       },
       {{"delivery", &RowPrices::delivery, 30}, {"currency kept", &RowPrices::currency, 7}}},
      {"export purchase typed: currency price to 4 decimals",
       [](RowPrices& r) {
         r = row("E", 0);
         // 10 / 3 has no exact decimal form, which shows that this price keeps four places rather
         // than two.
         r.lotKind = "P", r.docRate = 3, r.purchase = 10, applyRowEdit(r, RowEdit::PurchaseExport);
       },
       {{"currency", &RowPrices::currency, 3.3333}}},
      {"quantity: values half away from zero",
       [](RowPrices& r) {
         r = row("l", 0);
         // 0.5 x 1.15 = 0.575 must become 0.58.
         r.delivery = 1.15, r.sale = 0.35, r.quantity = 0.5, applyRowEdit(r, RowEdit::Quantity);
       },
       {{"delivery value", &RowPrices::deliveryValue, 0.58}}},
  };
  // Each case gets a fresh row, so no price leaks from one into the next.
  for (const Case& c : cases) {
    RowPrices r;
    c.steps(r);
    for (const Want& w : c.want) {
      EXPECT_DOUBLE_EQ(r.*(w.member), w.value) << c.name << ": " << w.field;
      EXPECT_TRUE(std::isfinite(r.*(w.member))) << c.name << ": " << w.field;
    }
  }
}

TEST(PriceChain, ModelOfTheFlags) {
  const struct {
    const char* flags;
    PriceModel model;
  } cases[] = {
      {"al", PriceModel::VatLine},   {"raS", PriceModel::VatLine}, {"tS", PriceModel::VatLine},
      {"LRV", PriceModel::Discount}, {"AV", PriceModel::Discount}, {"E", PriceModel::Export},
      {"", PriceModel::Book},        {"r", PriceModel::Book},      {"S", PriceModel::Book}};
  // The leading "r" is taken off before the model is chosen, so "raS" counts as "aS" and "r" as no
  // flags. "S" alone selects nothing, though "tS" is a VAT line.
  for (const auto& c : cases) EXPECT_EQ(priceModel(flagsWithoutR(c.flags)), c.model) << c.flags;
  // Only the first "r" goes; the later one stays.
  EXPECT_EQ(flagsWithoutR("rLr"), "Lr");
}

TEST(PriceChain, VatBaseAndAmountRoundOnTheDecimalValue) {
  const struct {
    double quantity, delivery, rate, base, vat;
  } cases[] = {
      {1, 42.50, 19, 42.50, 8.08},  // binary rounding gives 8.07
      {1, 11.50, 9, 11.50, 1.04},   // binary rounding gives 1.03
      {0.5, 1.15, 19, 0.58, 0.11},  {1.5, 0.35, 0, 0.53, 0},
      {-2, 42.50, 19, -85, -16.15}, {3, 0, 19, 0, 0},
  };
  // The negative quantity must mirror the positive one, with halves rounded away from zero, and a
  // zero delivery must give plain zeros.
  for (const auto& c : cases) {
    const VatAmounts a = vatAmounts(c.quantity, c.delivery, c.rate);
    EXPECT_DOUBLE_EQ(a.base, c.base) << c.quantity << " x " << c.delivery;
    EXPECT_DOUBLE_EQ(a.vat, c.vat) << c.quantity << " x " << c.delivery;
  }
}

TEST(PriceChain, LotSalePriceKeptOnlyWhenItMatchesEitherWay) {
  EXPECT_TRUE(keepsSalePrice(100, 119, 19));
  // One cent off fails both ways: 100 x 1.19 is 119.00, and 118.99 / 1.19 rounds to 99.99.
  EXPECT_FALSE(keepsSalePrice(100, 118.99, 19));
  // 8.40 x 1.19 = 9.996 -> 10.00; 10.00 / 1.19 = 8.4034 -> 8.40.
  EXPECT_TRUE(keepsSalePrice(8.40, 10.00, 19));
  // Only the second way: 10.05 / 1.19 = 8.4454 -> 8.45, 8.45 x 1.19 = 10.0555.
  EXPECT_TRUE(keepsSalePrice(8.45, 10.05, 19));
  // Neither way fits: 8.41 x 1.19 rounds to 10.01, and 10.00 / 1.19 to 8.40.
  EXPECT_FALSE(keepsSalePrice(8.41, 10.00, 19));

  RowPrices r = row("l", 0);
  // 118.99 does not match 100 at 19 %, so applyRate must replace it with 119.
  r.delivery = 100, r.sale = 118.99;
  applyRate(r, 19);
  EXPECT_DOUBLE_EQ(r.sale, 119);
  EXPECT_DOUBLE_EQ(r.taxUnit, 19);
  RowPrices b = row("", 0);
  // 119 would match at 19 %, yet it is not kept, because without flags the model is not a VAT
  // line.
  b.delivery = 100, b.sale = 119;
  applyRate(b, 19);
  EXPECT_DOUBLE_EQ(b.sale, 100) << "outside the VAT-line model sale = delivery";
}

TEST(PriceChain, ExemptOperationClasses) {
  for (const char* a : {"b", "d", "t", "i", "f", "n"}) EXPECT_TRUE(exemptClass(a)) << a;
  // Case counts, so "B" is refused. The empty text is tested because a plain substring search
  // finds it in every string.
  for (const char* a : {"", " ", "x", "B", ","}) EXPECT_FALSE(exemptClass(a)) << a;
}

}  // namespace
}  // namespace qv::invoicing
