// The invoices' functions as formulas and scripts call them.
//
// Layer: invoicing. Called once by each program that links the invoices, after
// the layers below.
#pragma once

namespace qv {
class Registry;
}

namespace qv::invoicing {

void registerInvoicingFunctions(Registry& reg);

}  // namespace qv::invoicing
