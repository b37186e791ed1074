// The window "TRANSFER LOT" of the stock browse (LOTM_TRANSF): the current
// lot of lotm, its source figures, the target warehouse and the quantity,
// "Salvati ? [D/N] : ", then the save of lot_transfer.h.
//
// Layer: stock, over the toolkit's form windows. The filter of lotm is
// cleared for the transfer and put back at the end; the access check of an
// add (X_ACCESTEST, by name) refuses silently.
//
// Contents: openTransferTables, lotmTransf.
#pragma once

#include <string>
#include <vector>

#include "platform/formula/runtime.h"

namespace qv::stock {

// Opens what a transfer reads beside lotm: tran, gest, nomm and, when
// catalogued, facr; *opened receives the aliases opened here.
bool openTransferTables(Runtime& rt, std::vector<std::string>* opened);

// LOTM_TRANSF: true when the lot was transferred.
bool lotmTransf(Runtime& rt);

}  // namespace qv::stock
