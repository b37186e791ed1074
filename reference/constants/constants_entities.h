// The named constants (cf) and the intervals of the functions (funi) as
// entities over the template, and what their screens do differently: a form
// whose fields follow the type, an add per type, the intervals of the
// current function in their own browse (continuous add chaining each
// interval to the one before, F10 "CALCULE"), a function's delete taking its
// intervals with it inside the same log brackets.
//
// Layer: reference (subsystem 5), over the entity template.
// Guarantees:
//   1. Deleting a function deletes its intervals under a file lock of funi,
//      inside the log bracket of the delete; a refused lock refuses the
//      delete and nothing is deleted.
//   2. An interval's pair code + lower limit is unique: an add of a pair
//      another workstation saved meanwhile is abandoned with the template's
//      message.
//
// Contents: constantsEntity, intervalsEntity, nextInterval, currentFunction, calculations,
//           registerConstantEntities.
#pragma once

#include "entity/record/entity_def.h"
#include "reference/constants/constants.h"

namespace qv::reference {

entity::EntityRef constantsEntity();
entity::EntityRef intervalsEntity();

// The interval a continuous add proposes after `last`: LI = its LS, CF =
// its CF + ROUND((LS - LI) x CP / 100, 2).
Interval nextInterval(const Interval& last);

// The code of the function whose intervals the screens show now.
std::string& currentFunction(Runtime& rt);

// "CALCULE": Argument -> Valoare (COFCT) of the code, while "Continuati ?"
// is answered "D".
void calculations(Runtime& rt, const std::string& code);

void registerConstantEntities(Registry& reg);

}  // namespace qv::reference
