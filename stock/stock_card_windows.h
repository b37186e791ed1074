// The stock cards' windows: the form "EXTRAGERE" and the extraction it
// starts (LOTF_INC(1) the working month, LOTF_INC(2) a chosen period), the
// per-lot extraction's grouping choice (LOTF_INC of the per-lot cards), the
// costing's refusals, confirmation "Calcul iesiri" and run (LOTF_CMPL), the
// row view "MISCARE" (LOTF1_VIEW, LOTF0_VIEW) and the question of leaving
// a browse, "Golire fise de magazie ? [D,N]:".
//
// Layer: stock, over the forms, option boxes and text viewer of ui/.
//
// Contents: lotfInc, lotfIncByLot, lotfCmpl, lotfView, leaveCards.
#pragma once

#include "platform/formula/runtime.h"

namespace qv::stock {

// how 1: the working month (dates shown only); 2: the period asked.
bool lotfInc(Runtime& rt, int how);
// The per-lot extraction over the lots of validated receipts.
bool lotfIncByLot(Runtime& rt);
bool lotfCmpl(Runtime& rt);
// The row view; PgDn/PgUp move along lotf.
bool lotfView(Runtime& rt);
// The question on leaving; "D" empties lotf under its log record.
void leaveCards(Runtime& rt);

}  // namespace qv::stock
