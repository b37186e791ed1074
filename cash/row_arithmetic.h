// The arithmetic of the cash and bank register, free of tables: which
// amounts count as open, when a cumulated amount passes a total, the VAT
// share that becomes due through a payment, the lei a currency row settles,
// and the numbers of the sub-rows a spread amount is written on.
//
// Layer: cash. Every rounding is the value layer's decimal rounding, half
// away from zero (ROUND(3.335, 2) = 3.34); every division is the safe one
// (0 by a zero divisor).
//
// Contents: isOpenAmount, exceedsTotal, VatShareCase, vatShare,
//           currencySettled, subRowBase, subRowNumber, dropSubRow.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qv::cash {

// DIP: with "-" in the flags any amount that is not 0 at 2 decimals is open,
// else only a positive one.
bool isOpenAmount(double amount, std::string_view flags);

// DEPCUMVAL: both rounded to 2 decimals; a total >= 0 is exceeded by a
// larger cumulative, a negative total by a smaller one.
bool exceedsTotal(double cumulative, double total);

// CALC_TVAIP: the VAT share of a payment of `amount` on a document of
// `total` (VAT `vatTotal`, of which `vatDue` is due already, `paid` paid).
struct VatShareCase {
  std::string state;      // "V  " validated
  std::string operation;  // the VAT operation: "z" = VAT on collection
  bool flag = true;
  double total = 0, paid = 0, vatTotal = 0, vatDue = 0, amount = 0;
};
double vatShare(const VatShareCase& c);

// The lei a currency amount `a` settles on a document whose open amounts
// are `openCurrency` and `openLei`: a x openLei / openCurrency at 2
// decimals; when `a` settles the currency completely and that share lies
// within `snap` of the open lei amount, the open lei amount itself (0.005:
// invoices, equal at 2 decimals; 0.5: receptions, under half a leu).
double currencySettled(double a, double openCurrency, double openLei, double snap);

// The base of a sub-row number (trimmed text ending in "/" and 2 digits),
// trimmed; nullopt for a plain number.
std::optional<std::string> subRowBase(std::string_view number);
// base + "/" + the 2-digit counter, padded to 20; a trailing "/nn" of the
// base is replaced.
std::string subRowNumber(std::string_view base, int counter);
// The number without a trailing "/nn" (trimmed).
std::string dropSubRow(std::string_view number);

}  // namespace qv::cash
