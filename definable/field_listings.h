// The field listings of the field editor, over the fields of the browse
// selection: the complete description (CMPS_CPRINT, boxed: name and
// characteristics, marks, titles, formulas), the calculation formulas
// (CMPS_FPRINT: each field's special initialisation, whether a record
// window lets it be changed by hand, every calculation formula with its
// condition value) and the formulas of one column export (CMPS_EPRINT:
// each operand row under its title, list 1 and list 2 side by side).
//
// Layer: definable (subsystem 13), over the print jobs of output/.
//
// Contents: cmpsCharacteristics, cmpsDescriptionListSpec, cmpsFormulaLines,
//           cmpsFormulaListSpec, cmpsExportListSpec, cmps_CPrint, cmps_FPrint,
//           cmps_EPrint.
#pragma once

#include <string>
#include <vector>

#include "output/printjob.h"
#include "platform/table/table.h"

namespace qv::definable {

// The items under the name of the current field of cmps, 31 wide each:
// its type's name, its width (and decimals for numbers), its condition
// field, its rubric or nomenclature file when set, open or closed.
std::vector<std::string> cmpsCharacteristics(table::Table& t);
// The job of the complete description over cmps as it stands (the caller
// positions it and ends it).
output::JobSpec cmpsDescriptionListSpec(Runtime& rt, table::Table& t);
// The formula column of the current field of cmps: "INITIALIZARE SPECIALA
// = " + its initialisation formula in lines of 72 (when set, not the
// field's own code and not beginning with "0"), "MODIFICABIL MANUAL" when
// a record window marks it "M" or "C", then its calculation formulas.
std::vector<std::string> cmpsFormulaLines(Runtime& rt, table::Table& t);
// The job of the calculation formulas over cmps as it stands.
output::JobSpec cmpsFormulaListSpec(Runtime& rt, table::Table& t);
// The job of the formulas of column export `exportCode` ("E1".."EJ") over
// cmps as it stands: the fields that have such formulas only.
output::JobSpec cmpsExportListSpec(Runtime& rt, table::Table& t, const std::string& exportCode);
// CMPS_CPRINT, CMPS_FPRINT, CMPS_EPRINT(cExport) over the field browse.
bool cmps_CPrint(Runtime& rt);
bool cmps_FPrint(Runtime& rt);
bool cmps_EPrint(Runtime& rt, const std::string& exportCode);

}  // namespace qv::definable
