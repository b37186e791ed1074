// The lot browses: OP_LOTM and LOTM_ALL over the entity template, in two
// modes held in X_INTSTOC for the run of the dispatcher:
//   "I"     lots of receipts, "Loturi de intrare [set]", 8 window sets;
//           view only (the lot, its item, its receipt) and the lists
//   other   stock lots, "Loturi de stoc [set]", 6 window sets; view, edit
//           from the stock browse (LOTM_EDIT(.T.) by name), the transfer,
//           the bulk corrections over the lots the browse shows, the lists
//           and F3, the lots of the item's equivalent items (HLP_LOTME);
//           in the simple-invoicing edition (X_FSIMPL) sets 1 and 2 only,
//           with the delivery price for the book price and the lots of the
//           workstation's allowed warehouses (H_GESTALLOWED)
// The record operations of OP_LOTM ("V" "E" "A" "D", "d" delete all) are
// the lot window's (lot_window.h) on the current lot and its receipt.
//
// Layer: stock, over the entity template's table screen.
//
// Guarantees:
//  1. Every operation works on the receipt of the lot it acts on: tran is
//     put on that receipt first, and a receipt form's variables of an outer
//     screen are hidden from the browse's operations.
//  2. The columns read the receipt, the item and the supplier without
//     moving tran off the record it stands on.
//  3. The bulk corrections walk exactly the lots the browse shows (its
//     typed filters included); the table's filter comes back after them.
//
// Contents: LotMode, lotBrowseEntity, registerLotBrowse.
#pragma once

#include "entity/record/entity_def.h"
#include "platform/formula/registry.h"

namespace qv::stock {

enum class LotMode {
  Receipts,     // "I"
  Stock,        // the stock lots
  StockByCost,  // application "R" without stock accounts or with invoice lines open
  Simple,       // the stock lots in the simple-invoicing edition
};

entity::EntityRef lotBrowseEntity(LotMode mode);

// OP_LOTM(cOp, cMode), LOTM_ALL, LOTM_REPO and the template's names of lotm
// (those the lot window registers replace them afterwards).
void registerLotBrowse(Registry& reg);

}  // namespace qv::stock
