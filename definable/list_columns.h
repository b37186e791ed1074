// What a list makes of a definable file's fields: the combination kind of a
// column (XTIPTOT) and the text of a field in a list's order key
// (SAL_IFLD).
//
// Layer: definable (subsystem 13), over the field descriptors and pictures.
//
// Combination kinds: 0 the column is summed; "" the common value (emptied
// at the first different one); "U" the common non-empty value; nil none.
//
// Contents: xTipTot, sal_IFld.
#pragma once

#include <string>

#include "platform/formula/runtime.h"

namespace qv::definable {

// XTIPTOT: the kind of the field of descriptor d in a list of kind
// listKind ("C" summary, others columnar) with its list mark.
Value xTipTot(const std::string& listKind, const std::string& mark, const Value& d);

// SAL_IFLD: "TRANSFORM(" + column + ",'" + list picture + "')" for a field of
// the current file, else the empty text literal "\"\"".
std::string sal_IFld(Runtime& rt, const std::string& code);

}  // namespace qv::definable
