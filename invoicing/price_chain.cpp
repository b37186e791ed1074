// The prices of an exit lot. See price_chain.h.
//
// Layer: invoicing.
#include "invoicing/price_chain.h"

#include "core/rounding.h"
#include "platform/value/numfmt.h"

namespace qv::invoicing {
namespace {

// Derives a row's unit prices, values and markups from one another, working in place on a
// RowPrices. applyRowEdit picks the chain for the field that was typed, while recalcRow and
// applyRate refresh a row outside typing. The chains settle the unit prices first and then the
// values and percentages, because each step reads fields that the one before has just written.
// Intermediate results are rounded too, so changing the order of steps can change the last
// decimal.
bool has(std::string_view s, char c) {
  return s.find(c) != std::string_view::npos;
}
bool startsWith(std::string_view s, std::string_view p) {
  return s.substr(0, p.size()) == p;
}

// Lots of own production and services sell at their purchase price.
bool purchaseFollows(const RowPrices& r) {
  return r.lotKind == "P" || r.lotKind == "S";
}
// The purchase price is overwritten for lot kinds P and S only; other lots keep theirs and show
// the difference as markup.
void followPurchase(RowPrices& r) {
  if (purchaseFollows(r)) r.purchase = r.delivery;
}

// A price of 60 over a base of 50 gives 20; a base of 0 gives 0 through h_Div.
double pctOver(double price, double base) {
  return roundAmount(h_Div((price - base) * 100, base));
}

// Must run after the last change of a unit price, or the values lag behind it.
void values(RowPrices& r) {
  r.deliveryValue = roundAmount(r.quantity * r.delivery);
  r.saleValue = roundAmount(r.quantity * r.sale);
  r.currencyValue = roundAmount(r.quantity * r.currency);
}

// The markup of delivery and of sale over purchase.
void markups(RowPrices& r) {
  r.markupUnit = roundAmount(r.delivery - r.purchase);
  r.markupPct = pctOver(r.delivery, r.purchase);
  r.saleMarkup = pctOver(r.sale, r.purchase);
}

// The VAT-line tail: tax per unit on the delivery price, sale = delivery +
// tax, the values.
void taxAndSale(RowPrices& r) {
  // The tax is rounded before it is added, so the stored unit prices add up: 42.50 at 19 % gives
  // 8.08 and a sale price of 50.58.
  r.taxUnit = roundAmount(r.delivery * r.rate / 100);
  r.sale = roundAmount(r.delivery + r.taxUnit);
  values(r);
}

// Models beginning "AV" measure the discount (a markup there) against the
// delivery value, the others against the sale value.
void discountFromValues(RowPrices& r) {
  values(r);
  r.discountValue = roundAmount(r.saleValue - r.deliveryValue);
  // With a delivery value of 80 and a sale value of 100 the discount is 20: 20 % of the sale
  // value, but 25 % for "AV".
  const double base = startsWith(r.flags, "AV") ? r.deliveryValue : r.saleValue;
  r.discountPct = roundAmount(h_Div(r.discountValue * 100, base));
}

// The typed percentage is not computed back from the rounded prices, so it stays as typed.
// Purchase 100 with 20 % at a rate of 19 gives delivery 120, tax 22.80 and sale 142.80.
void fromMarkupPct(RowPrices& r) {
  r.markupUnit = roundAmount(r.purchase * r.markupPct / 100);
  r.delivery = roundAmount(r.purchase + r.markupUnit);
  taxAndSale(r);
  r.saleMarkup = pctOver(r.sale, r.purchase);
}

// The flags decide which price gives way. "V" keeps the sale price: 100 less 20 % delivers at 80.
// "L" keeps the delivery price: 80 at 20 % sells at 100. "AV" adds the percentage to delivery: 80
// at 25 % sells at 100. Other flags move neither price and take the discount value from the sale
// value.
void discountPctTyped(RowPrices& r) {
  const double pct = r.discountPct;
  if (startsWith(r.flags, "AV")) {
    r.sale = roundAmount(r.delivery + r.delivery * pct / 100);
  } else if (startsWith(r.flags, "V")) {
    r.delivery = roundAmount(r.sale * (100 - pct) / 100);
    followPurchase(r);
  } else if (startsWith(r.flags, "L")) {
    // 100 % has no sale price: the safe division gives 0.
    r.sale = roundAmount(h_Div(100 * r.delivery, 100 - pct));
  }
  values(r);
  r.discountValue = roundAmount(r.saleValue - r.deliveryValue);
  if (!startsWith(r.flags, "AV") && !startsWith(r.flags, "V") && !startsWith(r.flags, "L"))
    r.discountValue = roundAmount(r.saleValue * pct / 100);
  markups(r);
}

void saleTypedDiscount(RowPrices& r) {
  values(r);
  // Here L counts anywhere in the flags, not just as the first letter. Without it, and outside
  // "AV", delivery is set equal to the typed sale price.
  if (!has(r.flags, 'L') && !startsWith(r.flags, "AV")) {
    r.delivery = r.sale;
    followPurchase(r);
  }
  const bool groupMarkup = has(r.flags, 'G') || has(r.flags, 'D');
  // With this set of flags the discount percentage is kept and delivery is worked back from it: 3
  // pieces at 10 with 10 % give values of 30, 3 and 27, so delivery is 9. Otherwise the percentage
  // is derived from the two prices.
  if (groupMarkup && has(r.flags, 'L') && has(r.flags, 'R') && has(r.flags, 'V')) {
    r.discountValue = roundAmount(r.saleValue * r.discountPct / 100);
    r.deliveryValue = roundAmount(r.saleValue - r.discountValue);
    r.delivery = roundAmount(h_Div(r.deliveryValue, r.quantity));
    followPurchase(r);
  } else {
    discountFromValues(r);
  }
  markups(r);
}

}  // namespace

// One leading lower-case "r" goes; a capital "R" stays, as it names a discount model.
std::string flagsWithoutR(std::string_view flags) {
  if (!flags.empty() && flags[0] == 'r') flags.remove_prefix(1);
  return std::string(flags);
}

// Case matters: "l" is a VAT line and "L" a discount. Flags still carrying their leading "r" would
// fall to Book.
PriceModel priceModel(std::string_view flagsNoR) {
  if (flagsNoR.empty()) return PriceModel::Book;
  switch (flagsNoR[0]) {
    case 'a':
    case 'l':
    case 't':
    case 'v':
      return PriceModel::VatLine;
    case 'L':
    case 'R':
    case 'A':
    case 'V':
      return PriceModel::Discount;
    case 'E':
      return PriceModel::Export;
    default:
      return PriceModel::Book;
  }
}

void applyRowEdit(RowPrices& r, RowEdit what) {
  switch (what) {
    case RowEdit::MarkupPct:
    case RowEdit::PurchaseVat:
      fromMarkupPct(r);
      break;
    case RowEdit::PurchaseDiscount:
      r.markupPct = pctOver(r.delivery, r.purchase);
      r.saleMarkup = pctOver(r.sale, r.purchase);
      r.markupUnit = roundAmount(r.delivery - r.purchase);
      break;
    case RowEdit::DeliveryVat:
      taxAndSale(r);
      markups(r);
      break;
    case RowEdit::SaleVat:
      // The typed sale price includes the tax, so the tax is taken out of it: 119 at 19 % holds
      // 19, leaving 100. Subtracting the rounded tax makes the two parts add up to the typed
      // price.
      r.taxUnit = roundAmount(h_Div(r.sale * r.rate, 100 + r.rate));
      r.delivery = roundAmount(r.sale - r.taxUnit);
      values(r);
      markups(r);
      break;
    case RowEdit::CurrencyPrice:
      r.currencyValue = roundAmount(r.quantity * r.currency);
      r.delivery = roundAmount(r.currency * r.docRate);
      followPurchase(r);
      r.sale = r.delivery;
      values(r);
      markups(r);
      break;
    case RowEdit::PurchaseExport:
      if (purchaseFollows(r)) r.delivery = r.purchase;
      // A document rate of 0 leaves the currency price as it was; this division does not go
      // through h_Div, so the test is what prevents dividing by zero.
      if (r.docRate != 0) r.currency = roundDecimal(r.delivery / r.docRate, 4);
      r.sale = r.delivery;
      values(r);
      markups(r);
      break;
    case RowEdit::DeliveryDiscount:
      followPurchase(r);
      // Without a V in the flags the sale price follows delivery, and the discount computed next
      // comes out as 0.
      if (!has(r.flags, 'V')) r.sale = r.delivery;
      discountFromValues(r);
      markups(r);
      break;
    case RowEdit::DiscountPct:
      discountPctTyped(r);
      break;
    case RowEdit::SaleDiscount:
      saleTypedDiscount(r);
      break;
    case RowEdit::Quantity:
      values(r);
      if (priceModel(r.flags) == PriceModel::Discount) discountFromValues(r);
      break;
  }
}

// Purchase, delivery and sale are taken as given. The tax per unit is therefore the gap between
// sale and delivery, not a figure worked out from the rate.
void recalcRow(RowPrices& r) {
  values(r);
  markups(r);
  const PriceModel m = priceModel(r.flags);
  r.taxUnit =
      (m == PriceModel::VatLine || m == PriceModel::Export) ? roundAmount(r.sale - r.delivery) : 0;
  if (m == PriceModel::Discount) discountFromValues(r);
}

bool keepsSalePrice(double delivery, double sale, double rate) {
  return roundAmount(delivery * (100 + rate) / 100) == roundAmount(sale) ||
         roundAmount(h_Div(sale, 100 + rate) * 100) == roundAmount(delivery);
}

VatAmounts vatAmounts(double quantity, double delivery, double rate) {
  VatAmounts a;
  a.base = roundAmount(quantity * delivery);
  // The VAT is taken on the rounded base, so it agrees with the base returned beside it.
  a.vat = roundAmount(a.base * rate / 100);
  return a;
}

bool exemptClass(std::string_view attribute) {
  if (attribute.empty()) return false;
  constexpr std::string_view kExempt = "b,d,t,i,f,n,";
  // Steps over letter and comma in pairs, so a comma never matches; only the attribute's first
  // character is compared.
  for (size_t i = 0; i + 1 < kExempt.size(); i += 2)
    if (attribute.substr(0, 1) == kExempt.substr(i, 1)) return true;
  return false;
}

// Delivery is the fixed point: 100 at 19 % sells at 119 in the VAT-line and export models, and at
// 100 in the others, where the rate is stored but adds no tax.
void applyRate(RowPrices& r, double rate) {
  r.rate = rate;
  const PriceModel m = priceModel(r.flags);
  if (m == PriceModel::VatLine || m == PriceModel::Export) {
    r.taxUnit = roundAmount(r.delivery * rate / 100);
    r.sale = roundAmount(r.delivery + r.taxUnit);
  } else {
    r.taxUnit = 0;
    r.sale = r.delivery;
  }
  values(r);
  markups(r);
}

}  // namespace qv::invoicing
