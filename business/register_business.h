// The shared business functions offered to formulas and scripts by name:
// the VAT-operation table, the cost-centre, fiscal-receipt and workstation
// settings, the documents' dialogs (due date, overdue-list kind, collection
// split, print destination), the interest bands, the payment evidence
// numbers, the document-number ranges of x2 and a few small helpers.
//
// Layer: business (a library above the entity template and below the
// business subsystems, which reach these only by name).
// registerBusinessFunctions() is called once by each program that links it.
// The argument checks that the functions' callers must never fail (a VAT
// table not loaded, a journal or status outside its values, a cost-centre
// key outside the six, a grid position out of reach) end the run at level 1.
#pragma once

namespace qv {
class Registry;
}

namespace qv::business {

void registerBusinessFunctions(Registry& reg);

}  // namespace qv::business
