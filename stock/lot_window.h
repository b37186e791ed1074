// The lots of a receipt: the lot window of the receipt's screen
// (LOTM_WFILE) and the record operations on a lot of it (LOTM_VIEW,
// LOTM_EDIT, LOTM_ADD, LOTM_DELETE, LOTM_DELETEA), each over the lot form
// (lot_form.h) and saving through the receipt's saves (receipt_records.h).
//
// Layer: stock, over the toolkit's browse and form windows.
//
// The receipt is the current record of tran; the counter its form read is
// TRAN_NB_UPD (the receipt's own counter when no form is open). The window
// offers, by the receipt's operation (X_OPER of its screen) and state:
//   add, or edit of an open receipt   view, edit, add ("A" too), delete,
//                                     F10: those, delete all, the item's
//                                     view and the user commands of lotm
//   edit of a validated receipt       view and edit
//   anything else                     view
// Enter and Esc leave the window (false); Tab and Shift Tab move to the
// header and the free text of the receipt's multi-window (true).
//
// Guarantees:
//  1. The window shows only the receipt's live lots (lotm order 4).
//  2. Every operation declares X_OPER and the lot buffer private for its
//     run; a refusal leaves the data as it was and says why.
//
// Contents: lotWindow, lotView, lotEdit, lotAdd, lotDelete, lotDeleteAll,
//           followLotReceipt, viewLotItem.
#pragma once

#include <cstdint>

#include "platform/formula/runtime.h"
#include "ui/toolkit/toolkit.h"

namespace qv::stock {

// LOTM_WFILE(nFirstRow): the window (not run yet) from row firstRow down.
ui::WindowRef lotWindow(Runtime& rt, int firstRow);

// The operations on the current lotm record of the receipt on tran's.
// browse: the lot window, for PgDn / PgUp in a view.
bool lotView(Runtime& rt, ui::Window* browse = nullptr);
bool lotEdit(Runtime& rt, bool fromBrowse = false);
// Lots added one after another until Esc; the last one added (0 none).
std::uint32_t lotAdd(Runtime& rt);
bool lotDelete(Runtime& rt);
// The number of lots deleted.
int lotDeleteAll(Runtime& rt);

// Puts tran on the receipt of the current lot (past its end when the lot
// has none), keeping tran's order; a lot browse over several receipts
// calls it before each operation, and the view before each lot it pages to.
void followLotReceipt(Runtime& rt);
// The item of the current lot in the item catalogue's view; a beep without it.
void viewLotItem(Runtime& rt);

}  // namespace qv::stock
