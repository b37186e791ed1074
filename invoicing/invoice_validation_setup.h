// The type's hooks around an add or edit of an outgoing document: its
// initialisation section and its lot filter.
//
// Layer: invoicing, over the template engine (SR_TDOC, TDOC_INIPROCESS) by
// registry name and the work area lotm.
//
//   FAC_INITIALIZARE: the type of the buffer (FAC_NRJUR + FAC_TIP +
//     FAC_MODEL) must exist ("Tip document inexistent ! Validare/anulare
//     interzisa"); XF_LOPTVA is emptied, the type's initialisation runs,
//     and XF_LOPTVA0 keeps the list it left.
//   FAC_LOTMFILT: when XF_FILTLOT is a valid expression text, the current
//     filter of lotm is kept (its text in XF_FILTLOT0) and lotm is filtered
//     by it.
//   FAC_TERMINARE: the filter kept by FAC_LOTMFILT comes back.
//
// Contents: facInitialize, facLotFilter, facTerminate.
#pragma once

#include "platform/formula/runtime.h"

namespace qv::invoicing {

bool facInitialize(Runtime& rt);
bool facLotFilter(Runtime& rt);
bool facTerminate(Runtime& rt);

}  // namespace qv::invoicing
