// The supplier payment a receipt's validation script asks for
// (XR_PLATAFURN): the cash register's generated payment of the receipt,
// created by a final validation and cancelled by a cancellation, reached by
// registry name (INC_ADDEXT, INC_ANUEXT), so the receipts link without the
// cash register.
//
// Layer: stock, over the running validation (receipt_validation.h) and its
// XR_ variables.
//
// Outcomes, by the requested state XR_STAREREC of the running validation:
//   "V.."  INC_ADDEXT for receipt XR_NRREC, kind "F", explanation = the
//          trimmed supplier document + "-" + its date; done: XPLAFURN grows
//          by the amount paid; refused: "Plata: " + reason + " ! Validare
//          nereusita" and XR_STAREREC emptied (the validation rolls back);
//          a journal that is not open (no answer) does neither
//   "   "  INC_ANUEXT of the receipt's generated payment; done: XPLAFURN
//          shrinks by its amount; refused: "Plata: " + reason + " ! Anulare
//          nereusita" and XR_STAREREC back to "V  " (the cancellation rolls
//          back)
//   other  (a calculation) nothing
// Outside a validation, or without the cash register's functions, nothing
// is done and the answer is false.
//
// Contents: PaymentRequest, supplierPayment.
#pragma once

#include "platform/formula/runtime.h"

namespace qv::stock {

// XR_PLATAFURN(cJournal, @cSheet, @dDate, cDocType, @cDocNumber, @dDocDate,
// nAmount): sheet, date, number and document date are handed back.
struct PaymentRequest {
  Value journal, sheet, date, type, number, docDate, amount;
};

// True when the payment was made or cancelled.
bool supplierPayment(Runtime& rt, PaymentRequest& p);

}  // namespace qv::stock
