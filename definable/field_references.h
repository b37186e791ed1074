// Whether a field is referred to anywhere before it may be deleted:
// CMPS_REFERIT, three searches over the descriptions of every file.
//
// Layer: definable (subsystem 13), over the cmps, cmpf and tfl tables.
//
// Guarantees:
//   1. Each search is announced on the message line, waiting for nothing;
//      the first reference found is shown (once) and ends the check.
//   2. Formula texts are searched for the code as a whole word (field_code_words.h);
//      condition, file-filter and group columns must equal it.
//
// Contents: cmps_Referit, registerFieldReferences.
//
// Names: the cmps_Xxx functions keep the names of the formulas they are
// (cmps_Referit is CMPS_REFERIT); the registry holds those names as data.
#pragma once

#include <string>

#include "platform/formula/runtime.h"

namespace qv::definable {

// The message of the first reference to the field code ("" when none).
// Tables that cannot be opened are passed over.
std::string cmps_Referit(Runtime& rt, const std::string& code);

// CMPS_REFERIT([cCode]): true, after showing why, when the field (the
// form's CMPS_COMP when no code is given) is referred to.
void registerFieldReferences(Registry& reg);

}  // namespace qv::definable
