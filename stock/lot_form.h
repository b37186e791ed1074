// The lot form of a receipt (LOTM_GETS): window "LOT DE INTRARE/STOC" over
// the lot buffer (lot_buffer.h), its rows by lot kind ("I" import, "C"
// internal, "P" production, "S" services) and by the type's flag letters,
// the checks of its fields, and the price build-up wired to the fields: a
// price, a percentage or the quantity typed recomputes, through the one
// chain of lot_prices.h, every value that depends on it, and the form shows
// them again at once.
//
// Layer: stock, over the toolkit's form windows and the work areas.
//
// Field states (the operation and the receipt):
//   view, delete         everything shown only
//   add                  item (and the warehouse of a receipt without one),
//                        quantity, acquisition and sale-side prices
//   edit                 key fields fixed; quantity and acquisition prices
//                        while the receipt is open; sale-side prices while
//                        it is open, and after its validation unless the lot
//                        is kept at sale price (warehouse type "MA")
//   packaging            with the flag "u"; expiry and remarks with "o" (in
//                        an edit from a lot browse too); the lot centre (flag
//                        "2") except in view and delete, and shown only once
//                        the receipt date is on or before the archive date
//   own fields           with the flag "p", the installation's fields of lotm
//                        (LOTM_CS names them) in add and edit, all of them on
//                        rows of their own or, when they do not fit, none
//                        and the warning "Mariti fereastra, ..."
// F1 on the warehouse of an item chosen lists the stock accounts of the
// item's group (HLP_CNTS), else the warehouses.
//
// Guarantees:
//  1. A value typed recomputes only what depends on it; a field left
//     unchanged recomputes nothing.
//  2. After every recompute the user command "RLOTM " runs when the command
//     store has it (looked up once per run), and the form is drawn again.
//
// Contents: LotFormMode, lotForm, readLotForm.
#pragma once

#include "platform/formula/runtime.h"
#include "stock/lot_buffer.h"
#include "ui/toolkit/toolkit.h"

namespace qv::stock {

struct LotFormMode {
  char op = 'V';            // 'V' view, 'E' edit, 'A' add, 'D' delete
  bool fromBrowse = false;  // an edit from a lot browse (not from the receipt)
};

// The form of the buffer (read or initialised) for the lot of receipt r.
ui::WindowRef lotForm(Runtime& rt, const LotReceipt& r, const LotFormMode& m);

// Reads the form; true when it was accepted.
bool readLotForm(Runtime& rt, ui::Window& form);

}  // namespace qv::stock
