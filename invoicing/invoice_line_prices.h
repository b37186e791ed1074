// The change handlers of the row form (SCHTADAOS ... SCHCANT) and
// FACR_CALCUL over the buffer FACR_<field>: each remembers its field's value
// and recomputes the price chain (price_chain.h) only when that value
// changed since it last looked; FACR_CALCUL recomputes everything and
// forgets what the handlers remembered.
//
// Layer: invoicing, over the run's variables (the buffer, FAC_FL and FAC_CURS
// of the header) and the lot of the row (its kind, from lotm).
//
// Buffer names: FACR_CANT, FACR_ICM (rate), FACR_PUINI, FACR_PULIV,
// FACR_PUVIN, FACR_PUDOL, FACR_ADLIV, FACR_PUADLIV, FACR_ADVIN, FACR_PUICM,
// FACR_VLIV, FACR_VVIN, FACR_VDOL, FACR_RABAT, FACR_VRABAT.
//
// Contents: rememberField, runChangeHandler, facrCalcul,
//           registerInvoiceLinePrices.
#pragma once

#include <string>

#include "invoicing/price_chain.h"
#include "platform/formula/registry.h"
#include "platform/formula/runtime.h"

namespace qv::invoicing {

// What the field holds when the cursor enters it (SCHxxx(.T.)).
void rememberField(Runtime& rt, const std::string& field);
// The handler of `what` watching the buffer field `field`: true when it
// recomputed (the field changed since the handler last saw it).
bool runChangeHandler(Runtime& rt, RowEdit what, const std::string& field);
// FACR_CALCUL.
void facrCalcul(Runtime& rt);

// SCHTADAOS, SCHTRIDIC1, SCHTRIDIC2, SCHTLIV, SCHTVIN, SCHPUDOL, SCHPUDOL1,
// SCHPULIV, SCHRABAT, SCHPUVIN, SCHCANT and FACR_CALCUL by name.
void registerInvoiceLinePrices(Registry& reg);

}  // namespace qv::invoicing
