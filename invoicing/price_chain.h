// The prices of an exit lot (a row of facr): the four price models of the
// document type, the chain of unit prices the row form derives one from
// another when a value is typed, the lot's prices a row starts from, and
// the VAT base and amount that validation writes.
//
// Layer: invoicing (pure functions: no tables, no run).
//
// Guarantees:
//  1. Every price and value is rounded to 2 decimals (a currency price to
//     4, a currency price derived from lei to 3) half away from zero on the
//     decimal value: a base of 42.50 at 19 % gives a VAT of 8.08, never the
//     8.07 of binary rounding.
//  2. Every division goes through h_Div, which answers 0 for a zero
//     divisor: a discount of 100 % in model "L" or a quantity of 0 gives 0,
//     and no field ever receives NaN or infinity.
//  3. A step recomputes only what follows the value typed; the others keep
//     what the user typed before.
//
// Models (from the first letter of the type's flags without a leading "r"):
//   "a" "l" "t" "v" VAT line; "L" "R" "A" "V" discount; "E" export; any
//   other (or no flags) book value.
//
// Contents: PriceModel, priceModel, flagsWithoutR, RowPrices, RowEdit,
//           applyRowEdit, recalcRow, keepsSalePrice, vatAmounts,
//           exemptClass, applyRate.
#pragma once

#include <string>
#include <string_view>

namespace qv::invoicing {

enum class PriceModel { VatLine, Discount, Export, Book };

// FAC_FL_NOR: the type's flags without a leading "r".
std::string flagsWithoutR(std::string_view flags);
// The model of the flags (FAC_FL_NOR).
PriceModel priceModel(std::string_view flagsNoR);

// The values of one row the price chain works on (the buffer's FACR_*).
struct RowPrices {
  std::string flags;      // FAC_FL_NOR of the document's type
  std::string lotKind;    // the lot's TIP: "P" and "S" sell at purchase price
  double docRate = 0;     // the document's exchange rate (lei per unit)
  double quantity = 0;    // CANT
  double rate = 0;        // ICM: the rate applied (VAT or tax)
  double purchase = 0;    // PUINI
  double delivery = 0;    // PULIV
  double sale = 0;        // PUVIN
  double currency = 0;    // PUDOL
  double markupPct = 0;   // ADLIV: delivery over purchase, %
  double markupUnit = 0;  // PUADLIV
  double saleMarkup = 0;  // ADVIN: sale over purchase, %
  double taxUnit = 0;     // PUICM
  double deliveryValue = 0, saleValue = 0, currencyValue = 0;  // VLIV VVIN VDOL
  double discountPct = 0, discountValue = 0;                   // RABAT VRABAT
};

// The value the user typed (the change handler that runs).
enum class RowEdit {
  MarkupPct,         // SCHTADAOS
  PurchaseVat,       // SCHTRIDIC1: VAT line whose purchase drives the markup
  PurchaseDiscount,  // SCHTRIDIC2
  DeliveryVat,       // SCHTLIV
  SaleVat,           // SCHTVIN
  CurrencyPrice,     // SCHPUDOL
  PurchaseExport,    // SCHPUDOL1
  DeliveryDiscount,  // SCHPULIV
  DiscountPct,       // SCHRABAT
  SaleDiscount,      // SCHPUVIN
  Quantity,          // SCHCANT
};

// Recomputes the row after `what` was typed.
void applyRowEdit(RowPrices& r, RowEdit what);

// FACR_CALCUL's arithmetic: the values, the markups, the tax per unit and
// the discount from the prices as they are.
void recalcRow(RowPrices& r);

// Whether a lot's sale price matches its delivery price at the rate, tested
// both ways: ROUND(delivery x (100 + rate) / 100, 2) = sale, or
// ROUND(sale / (100 + rate) x 100, 2) = delivery.
bool keepsSalePrice(double delivery, double sale, double rate);

// The VAT base (ROUND(quantity x delivery, 2)) and amount (ROUND(base x
// rate / 100, 2)) of a row of a VAT document.
struct VatAmounts {
  double base = 0, vat = 0;
};
VatAmounts vatAmounts(double quantity, double delivery, double rate);

// Whether a VAT operation's attribute "a" is one of the exempt classes
// "b,d,t,i,f,n," (the rate applied is then 0).
bool exemptClass(std::string_view attribute);

// A new rate applied to the row: tax per unit and, in the VAT-line and
// export models, sale = delivery + tax; in the others sale = delivery.
void applyRate(RowPrices& r, double rate);

}  // namespace qv::invoicing
