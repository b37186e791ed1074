// The totals form of a validation (FAC_IMPLGET): the document's totals as
// the type's sections summed them, which the user may correct before the
// validation asks "Salvati ? [D/N] : ".
//
// Layer: invoicing, over the form toolkit attached to the run.
//
// Fields (window rows 8-16, columns 17-62, pictures "999999999.99"):
//   export types: "Total livrare in valuta:" (XF_TOTLIVVAL, editable; leaving
//   it sets XF_TOTVINZ = the currency total x the document's rate, 2
//   decimals), "Total livrare in lei:" (locked); others: "Total livrare:"
//   (XF_TOTLIV); then "Total accize:" and "Total TVA:" (VAT documents) or
//   "Total accize:" and "Total ICM:" (locked for export types), "Total
//   vinzare:" (others), and "Total valoare contabila:" (XF_TOTCONT).
//
// Contents: facImplget.
#pragma once

#include "platform/formula/runtime.h"

namespace qv::invoicing {

// Shows the form over the run's XF_ totals; true when it was left with
// Enter or Ctrl-W (the totals then hold what was typed), false on Esc or
// without a screen.
bool facImplget(Runtime& rt, bool exportType);

}  // namespace qv::invoicing
