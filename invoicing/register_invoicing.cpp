// The invoices' functions as formulas and scripts call them. See
// register_invoicing.h.
//
// Layer: invoicing.
#include "invoicing/register_invoicing.h"

#include "platform/formula/registry.h"

namespace qv::invoicing {

void registerInvoicingFunctions(Registry& reg) {
  (void)reg;
}

}  // namespace qv::invoicing
