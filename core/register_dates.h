// Offers the dates, calendar, amounts in words and text utilities of the core to
// formulas and scripts by name (H_DTOC, X_CALCSCAD, H_NRLITERE, ...).
//
// Layer: core. Called once by the program's start-up on its Runtime's registry.
#pragma once

namespace qv {

class Registry;

void registerDateFunctions(Registry& reg);

}  // namespace qv
