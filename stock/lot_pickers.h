// The lot pickers: HLP_LOTME, the lots with stock of an item and of the
// items equivalent to it, over the temporary table cech; HLP_LOTMF, the lot
// picker of the invoice lines; X_HLOTDISP, the help box of its
// availability mark.
//
// Layer: stock, over the toolkit's browse windows and the work areas.
//
// HLP_LOTME builds cech ("LOTECH" + workstation + ".DBF" in the temporary
// directory, opened exclusively) with a row per lot of a validated receipt
// whose stock ROUND(STOCI - IESIRI, 3) is not 0, for the item's
// equivalence group (nomm order 5 on its COD_ECH) or the item alone, and
// two indexes beside it: "LOTE1" + workstation on warehouse + item + stock
// + delivery price, "LOTE2" + workstation the same without the warehouse.
// Stock and price keys put non-negative values first, largest first
// ("A" + the descending text), then the negative ones ("B" + ascending).
//
// Guarantees:
//  1. The table and both index files are erased on return, whatever ends
//     the window; the caller's work area comes back.
//  2. The lots and the items are only read.
//
// Contents: EquivalentPick, hlpLotme, hlpLotmf, availabilityMark, xHlotdisp,
//           receiptState, pickedFrom.
#pragma once

#include <optional>
#include <string>

#include "platform/formula/runtime.h"
#include "platform/table/table.h"
#include "ui/toolkit/toolkit.h"

namespace qv::stock {

struct EquivalentPick {
  std::string item;    // the item of the picked row
  std::string gest;    // its warehouse
  std::string nrtran;  // its receipt
};

// HLP_LOTME: the window on `item` ("" for the current lot's); opens on
// `gest` + item when a warehouse is given. Enter picks: in return mode the
// item code is keyed in (Ctrl-Y, the code) and the pick handed back.
std::optional<EquivalentPick> hlpLotme(Runtime& rt, int top, int left, int bottom,
                                       const std::string& item, const std::string& gest,
                                       bool returnMode);

// HLP_LOTMF: the lots of `item` for an invoice line, from its first lot
// (order 3), filtered to the item, to validated receipts and, by default,
// to the lots marked "*" as available: those that pass the invoice type's
// lot filter held in xF_FiltLot2 (an expression over lotm), or without it
// "lotm->STOCI=0.OR.lotm->STOCI-lotm->IESIRI>0"; F1 on the mark column
// shows X_HLOTDISP. The price column is the sale price when the price kind
// holds "v" (either case), else the delivery price. Enter with a full
// (15-character) item code hands the lot back; with a shorter one it keys
// in the warehouse, then the item code and Enter.
std::optional<EquivalentPick> hlpLotmf(Runtime& rt, int top, int left, int bottom,
                                       const std::string& item, const std::string& priceKind);
// The availability mark of the current lot: "*" or " ".
std::string availabilityMark(Runtime& rt);

// X_HLOTDISP.
void xHlotdisp(Runtime& rt);

// The lot browses' pieces: the state of the current lot's receipt ("   "
// when it is missing; tran is moved to order 1), and a browse popped up
// with Enter (true) and Esc (false) as its exit keys.
Value receiptState(table::Table& lots, table::Table* receipts);
bool pickedFrom(ui::Toolkit& tk, const ui::WindowRef& w);

}  // namespace qv::stock
