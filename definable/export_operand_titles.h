// The titles of the operands of a column export: each operand number n
// that an export field's calculation formula reads as "CIMP(n)" takes that
// field's record-window label (CMPE_GETTITLE, REF_CIMP).
//
// Layer: definable (subsystem 13), over cmps and cmpf.
//
// Contents: refCimp, cmpe_GetTitle, registerExportOperandTitles.
#pragma once

#include <array>
#include <string>

#include "definable/export_formula_pack.h"
#include "platform/formula/runtime.h"

namespace qv::definable {

// REF_CIMP: the number of the next "CIMP(" reference at or after *from in
// the text (upper case, no blanks), *from moved past it; 0 when there is
// none, or the next one is part of a longer name (which ends the search).
int refCimp(const std::string& text, std::size_t* from);
// CMPE_GETTITLE: the 15 operand titles of export file `exportCode` for the
// current file; with details each is followed by the field's type and width.
std::array<std::string, kOperands> cmpe_GetTitle(Runtime& rt, const std::string& exportCode,
                                                 bool details);

// REF_CIMP(@cText), CMPE_GETTITLE(cExport, lDetails).
void registerExportOperandTitles(Registry& reg);

}  // namespace qv::definable
