// Offers the roundings, the division, the proportional distribution and the
// number texts of the core to formulas and scripts by name (DROUND, UROUND,
// TROUND, OROUND, H_DIV, H_REPARTN, STR0, H_TRANSFORM).
//
// Layer: core. Called once by the program's start-up on its Runtime's registry.
#pragma once

namespace qv {

class Registry;

void registerRoundingFunctions(Registry& reg);

}  // namespace qv
