// The functions of the items and reference tables offered to formulas and
// scripts by name: VF_DICT, VF_CSCHD, VF_CSCHREV, CSCH_CALCUL.
//
// Layer: reference. registerReferenceFunctions() is called once by each
// program that links this subsystem; other subsystems reach these only by
// name.
#pragma once

#include <string>
#include <vector>

namespace qv {
class Registry;
}

namespace qv::reference {

void registerReferenceFunctions(Registry& reg);
const std::vector<std::string>& referenceFunctionNames();

}  // namespace qv::reference
