// The item catalogue (table nomm) as an entity definition over the entity
// template, and what it does differently: the price chain of its form, the
// declaration product codes.
//
// Layer: reference (subsystem 5), over the entity template (entity/).
//
// Contents: itemsEntity, PriceChain pricesFromCurrency pricesFromSale,
//           prodDict, currentVatRate, registerItems.
#pragma once

#include <string>

#include "entity/record/entity_def.h"

namespace qv::reference {

// The definition of nomm: fields, related group and unit, the lot guard,
// browse columns and layouts, lists.
entity::EntityRef itemsEntity();

// The price chain of the item form: a delivery price in a currency at a
// rate gives the price in lei and the sale price with VAT; a price in lei or
// a sale price gives the others and the rate back. Every step works on the
// decimal values the fields hold (the currency price with the decimals of
// its field, the rate with 6, prices in lei with 2) and rounds half away
// from zero, as ROUND does, so 16.50 x 4.97 is 82.01, never 82.00.
struct PriceChain {
  double pvinv = 0;          // delivery price in the currency
  double rate = 0;           // lei per unit of the currency
  double pvin = 0;           // delivery price in lei, without VAT
  double pvina = 0;          // sale price in lei, VAT included
  double vat = 0;            // VAT rate %
  int currencyDecimals = 3;  // of the currency price's field
};
// NOMM_CALCPVIN: pvin := ROUND(pvinv × rate, 2), pvina := ROUND(pvin × (1 + vat/100), 2).
void pricesFromCurrency(PriceChain& p);
// A changed sale price: pvin := ROUND(pvina / (100 + vat) × 100, 2), and the
// rate is their quotient again (CSCH_CALCUL).
void pricesFromSale(PriceChain& p);
// A changed price in lei: the rate again (ROUND(pvin / pvinv, 6), 0 without
// a currency price) and the sale price.
void pricesFromLei(PriceChain& p);

// PROD_DICT: "" when `code` is a term of `rubric` that may be chosen, else
// the refusal ("... cu descendenti !" for a 2-character heading with
// sub-codes, "...  INEXISTENT !" for no term).
std::string prodDict(Runtime& rt, const std::string& rubric, const std::string& code);

// The rate of the current row of a VAT type that is no chapter (icm open);
// *found false and 0 when there is none. The table keeps its record.
double currentVatRate(Runtime& rt, const std::string& type, bool* found);

// Registers the item catalogue's operations (OP_NOMM ..., PROD_DICT,
// NOMM_CALCPVIN, NOMM_CALCCURS, X_READ, and those of items_browse.h).
void registerItems(Registry& reg);

namespace text {
inline constexpr char kEmptyCurrency[] = "Moneda vida";
inline constexpr char kNoCurrency[] = "Moneda INEXISTENTA !";
inline constexpr char kLotGuard[] =
    "Articol existent in loturi de intrare/stoc. STERGERE ABANDONATA !";
inline constexpr char kLotProgress[] = "Se verifica daca exista in Loturi de intrare/stoc";
inline constexpr char kDescendants[] = "cu descendenti !";
}  // namespace text

}  // namespace qv::reference
