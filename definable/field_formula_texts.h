// The texts of a field's formulas in the field listings: each calculation
// formula with its condition value (CMPF_PRINT, CMPF_FPRINT) and an export
// formula's operands side by side under their titles (CMPF_EPRINT).
//
// Layer: definable (subsystem 13), over cmpf.
//
// Contents: cmpf_Print, cmpf_FPrint, cmpf_EPrint, registerFieldFormulaTexts.
#pragma once

#include <string>
#include <vector>

#include "definable/export_formula_pack.h"
#include "platform/formula/runtime.h"

namespace qv::definable {

// CMPF_PRINT: per calculation formula of the field, "     CAL: " + its
// condition value + " =" padded to 60, then the formula in lines of 50
// behind 10 blanks (empty lines left out).
std::vector<std::string> cmpf_Print(Runtime& rt, const std::string& field);
// CMPF_FPRINT: per non-empty calculation formula, condition value + " = " +
// the first 72 characters, the rest on lines behind 33 blanks; each line
// padded to 106.
std::vector<std::string> cmpf_FPrint(Runtime& rt, const std::string& field);
// CMPF_EPRINT: the rows of an export formula up to the last operand row
// with an operand, one block per such row: the title padded to 20 and a
// blank (21 blanks on its further lines), then list 1 and list 2 side by
// side, 36 wide each and a blank.
std::vector<std::string> cmpf_EPrint(const std::array<std::string, kOperands>& titles,
                                     const ExportLists& lists);

// CMPF_PRINT(cField), CMPF_FPRINT(cField) (arrays of lines).
void registerFieldFormulaTexts(Registry& reg);

}  // namespace qv::definable
