// The choice of an exit lot's item and stock lot in the row form (SCHVELTO,
// SCHLOT), with the values that follow them into the row buffer.
//
// Layer: invoicing, over the work areas nomm, grm, gest, tran, lotm and the
// VAT types at the document's date (GET_TVAC, GET_TVAT, GET_OPTVA by name).
//
// The item (when its code changed since the form last saw it): description
// and group; the currency and delivery prices from the item (its currency
// price x the document's rate when the item's currency is the document's);
// the rates (a VAT document: the item's VAT rate and type at the document's
// date, applied rate 0 for the exempt VAT operations; else the item's older
// tax); the sale price by model; warehouse and receipt cleared.
// The lot (leaving the warehouse; an empty warehouse opens the lot pick
// list): warehouse, receipt and lot must exist; then the lot's prices, the
// group markups of flags "G" / "D", the rates by lot kind, a sale price that
// already matches the delivery price at the rate is kept.
//
// Guarantees:
//  1. A code left unchanged changes nothing in the buffer.
//  2. An item or lot not found clears what came from it and gives
//     "Articol INEXISTENT !" / "Gestiune INEXISTENTA !" /
//     "Receptie INEXISTENTA !" / "Lot de stoc INEXISTENT !".
//
// Contents: RowVat, rowVat, forgetChoices, chooseItem, enterLot, chooseLot, chooseVatType,
//           pickVatType, runRowDescription, observationCheck, observationHelp.
#pragma once

#include <string>

#include "invoicing/invoice_row_buffer.h"
#include "platform/formula/runtime.h"

namespace qv::invoicing {

// The VAT of an item's VAT type at the document's date: its rate, its type
// (3 wide) and the rate applied (0 under an exempt VAT operation).
struct RowVat {
  double rate = 0, applied = 0;
  std::string type = "   ";
};
RowVat rowVat(Runtime& rt, const RowDocument& d, const std::string& itemType);

// The form begins: the item and lot of the buffer are the ones seen.
void forgetChoices(Runtime& rt);

// SCHVELTO on leaving the item field: "" or the refusal.
std::string chooseItem(Runtime& rt, bool returnRow);
// On entering the warehouse field (the return row's pick list).
void enterLot(Runtime& rt, bool returnRow);
// SCHLOT (SCHLOTR for a return row) on leaving the warehouse field.
std::string chooseLot(Runtime& rt, bool returnRow);

// SCHTVAPOZ: the VAT type changes only through its pick list.
std::string chooseVatType(Runtime& rt);
void pickVatType(Runtime& rt, int top, int left, int bottom);

// RUN_FACRD(mode) for types with "o": "<" at the start of a row operation
// clears FACR_DESC2..4 and runs the user command "FACRD " when it exists;
// "+" runs it again; ">" forgets whether it exists.
void runRowDescription(Runtime& rt, char mode);

// VAL_OBS(n): the observation's check; F1 of the observation field.
std::string observationCheck(Runtime& rt, int n);
void observationHelp(Runtime& rt, int n, int top, int left, int bottom);

}  // namespace qv::invoicing
