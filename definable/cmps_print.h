// The field listings of the field editor: CMPS_FPRINT, the calculation
// formulas of the fields of the browse selection, each field's special
// initialisation, whether a record window lets it be changed by hand, and
// every calculation formula with its condition value.
//
// Layer: definable (subsystem 13), over the print jobs of output/.
//
// Contents: cmpsFormulaLines, cmpsFormulaListSpec, cmps_FPrint.
#pragma once

#include <string>
#include <vector>

#include "output/printjob.h"
#include "platform/table/table.h"

namespace qv::definable {

// The formula column of the current field of cmps: "INITIALIZARE SPECIALA
// = " + its initialisation formula in lines of 72 (when set, not the
// field's own code and not beginning with "0"), "MODIFICABIL MANUAL" when
// a record window marks it "M" or "C", then its calculation formulas.
std::vector<std::string> cmpsFormulaLines(Runtime& rt, table::Table& t);
// The job over cmps as it stands (the caller positions it and ends it).
output::JobSpec cmpsFormulaListSpec(Runtime& rt, table::Table& t);
// CMPS_FPRINT over the field browse.
bool cmps_FPrint(Runtime& rt);

}  // namespace qv::definable
