// The record buffer of a stock lot (LOTM_INIT, LOTM_READ, LOTM_WRITE): one
// memory variable LOTM_<FIELD> per field of lotm (LOTM_MONACH for MONEDA),
// and the form's own values: the receipt date LOTM_DATAINT, the rate
// LOTM_FCVLEI, the item's unit LOTM_UM and rates LOTM_TVA, LOTM_ACC, its
// catalogue prices LOTM_PNOM, LOTM_PNOMA, the percentages LOTM_INVAMA
// (customs value), LOTM_VAMA (duty), LOTM_ACCR (import excise), LOTM_TAXE
// (non-deductible VAT), LOTM_ADCACH (expenses on the purchase price),
// LOTM_ADCVIN (markup or margin), the amounts LOTM_PADVIN, LOTM_VTVA,
// LOTM_PACC, LOTM_VACH, LOTM_VCHELT, the stock LOTM_STOCF, the mark
// LOTM_VERR ("!" or " ") and LOTM_CS (the supplementary fields).
//
// Layer: stock, over the work areas lotm, tran, nomm and the receipt's type.
//
// The receipt of a lot is the current record of tran; its flag letters are
// the receipt form's TRAN_FL when one is open, else its type's.
//
// Guarantees:
//  1. The percentages and amounts shown are derived from the stored prices
//     by the one price build-up (lot_prices.h): nothing divides by zero,
//     every amount is rounded half away from zero on its decimals.
//  2. LOTM_WRITE hands back exactly the fields of lotm, each in its field's
//     kind.
//
// Contents: LotReceipt, lotReceipt, declareLotBuffer, lotInit, lotRead,
//           lotFields, lotPrices, putLotPrices, lotItem.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/formula/runtime.h"
#include "platform/table/table.h"
#include "stock/lot_prices.h"

namespace qv::stock {

// The receipt a lot belongs to.
struct LotReceipt {
  bool found = false;
  std::uint32_t record = 0;
  std::string number, journal, type, warehouse, state, flags, currency, centre;
  Date date;
  double val = 0, valdol = 0, counter = 0;
  bool open() const;  // never validated, or cancelled
};
// The receipt on the current record of tran (not found while the receipt
// form, TRAN_NRTRAN, holds another number: a receipt not saved yet).
LotReceipt lotReceipt(Runtime& rt);

// The variable of a lotm field ("MONEDA" -> "LOTM_MONACH").
std::string lotVar(const std::string& field);

// Declares the buffer private in the current frame.
void declareLotBuffer(Runtime& rt);
// LOTM_INIT: a new lot of the receipt.
void lotInit(Runtime& rt, const LotReceipt& r);
// LOTM_READ: the current lotm record, with its item's values.
void lotRead(Runtime& rt, const LotReceipt& r);
// LOTM_WRITE: the fields of lotm from the buffer, by name.
std::vector<std::pair<std::string, Value>> lotFields(Runtime& rt);

// The price chain of the buffer, and back (with the values and the mark).
LotPrices lotPrices(Runtime& rt, const std::string& flags);
void putLotPrices(Runtime& rt, const LotPrices& p);

// The item of LOTM_CODMAT taken into the buffer: its unit, VAT rate at the
// receipt date, excise and duty rates and catalogue prices; not its group,
// which a lot read keeps and a new lot takes from the item itself. False
// when nomm has no such item (the values are then blank and 0).
bool lotItem(Runtime& rt, const LotReceipt& r, bool proposeRates, std::string* name = nullptr);

}  // namespace qv::stock
