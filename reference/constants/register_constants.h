// Formula bindings of the named constants and interval functions: COFCT,
// CODICT, FUNI_DIRCALC, FUNI_INVCALC, CALC_FLD, CF_NUME, CF_FUNI_PICT and
// the entities cf and funi.
//
// Layer: reference. Called by registerReferenceFunctions.
#pragma once

#include "platform/formula/registry.h"

namespace qv::reference {

void registerConstantFunctions(Registry& reg);

}  // namespace qv::reference
