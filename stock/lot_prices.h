// The price build-up of a stock lot: the chain of unit prices in lei that
// the lot form derives one from another, for each lot kind ("I" import,
// "C" internal purchase, "P" own production, "S" services), the sale side
// common to all of them, the percentages derived when a lot is read, and
// the "!" mark of a sale price that does not match its delivery price.
//
// Layer: stock (pure functions: no tables, no run).
//
// Every price is rounded to 2 decimals half away from zero on the decimal
// value (roundDecimal: 1.50 x 19 / 100 = 0.285 gives 0.29, never 0.28); a
// division by a price goes through h_Div, which answers 0 for a zero
// divisor, so no field ever receives NaN or infinity.
//
// Editing one value recomputes the values that depend on it, downstream in
// the chain; a percentage is kept when a price above it changes (the value
// it gives is recomputed), a value typed below it gives the percentage.
//
// Contents: LotKind, LotPrices, Edit, applyEdit, deriveOnRead, saleMismatch,
//           lotValue, kindLabel.
#pragma once

#include <string>

namespace qv::stock {

// The decimals of the currency purchase price PACHDOL.
inline constexpr int kCurrencyPriceDecimals = 4;

// The form's values of one lot: the stored prices and the form-only
// percentages and amounts (LOTM_INVAMA ... LOTM_VERR).
struct LotPrices {
  char kind = 'C';        // TIP: 'I', 'C', 'P', 'S'
  bool expenses = false;  // the type's flag "H" (import and internal lots)
  double rate = 0;        // lei per currency unit (LOTM_FCVLEI)
  double quantity = 0;    // STOCI
  double vatRate = 0;     // LOTM_TVA
  double dutyRate = 0;    // customs duty % (LOTM_VAMA), proposed from the item
  double exciseRate = 0;  // import excise % (LOTM_ACCR), production excise % (LOTM_ACC)
  // Stored unit prices.
  double pachdol = 0, pach = 0, pinvama = 0, pvama = 0, paccr = 0, ptaxe = 0, pchelt = 0;
  double pini = 0, pinr = 0, pliv = 0, pvin = 0;
  // Form-only percentages and amounts.
  double customsPct = 0;   // LOTM_INVAMA: customs value as % of PACH
  double taxPct = 0;       // LOTM_TAXE: non-deductible VAT %
  double expensesPct = 0;  // LOTM_ADCACH: internal lots, PCHELT as % of PACH
  double markupPct = 0;    // LOTM_ADCVIN: markup (import, internal) or margin
  double padvin = 0;       // LOTM_PADVIN: markup amount
  double vat = 0;          // LOTM_VTVA: VAT amount of the sale price
  double pacc = 0;         // LOTM_PACC: excise included in a production delivery price
};

// The value the user typed (the field that changed).
enum class Edit {
  CurrencyPrice,  // PACHDOL
  Purchase,       // PACH
  CustomsPct,     // customs value %
  CustomsValue,   // PINVAMA
  DutyPct,        // customs duty %
  ExcisePct,      // import excise % / production excise %
  TaxPct,         // non-deductible VAT %
  Expenses,       // PCHELT
  ExpensesPct,    // internal lots: expenses %
  Registration,   // PINR
  MarkupPct,      // markup / margin %
  Markup,         // PADVIN
  Delivery,       // PLIV
  Sale,           // PVIN
  VatRate,        // the lot's VAT rate changed (the item or the date)
  Quantity,       // STOCI
};

// Recomputes the chain of the lot's kind after `what` was typed.
void applyEdit(LotPrices& p, Edit what);

// The percentages and amounts a stored lot shows when it is read (they are
// not stored): customs, duty, excise and non-deductible %, expenses %,
// markup % and amount, the production excise, the VAT amount.
void deriveOnRead(LotPrices& p);

// The "!" mark: PVIN differs from ROUND(PLIV x (100 + rate) / 100, 2) and
// PLIV differs from ROUND(PVIN - ROUND(PVIN x rate / (100 + rate), 2), 2).
bool saleMismatch(double pliv, double pvin, double vatRate);

// A value of the lot: ROUND(quantity x unit price, 2).
double lotValue(double quantity, double unitPrice);

// TRAN_PROV: the 12-character label of a lot kind ("IMPORT      " ...),
// 12 blanks for another letter.
std::string kindLabel(const std::string& kind);

}  // namespace qv::stock
