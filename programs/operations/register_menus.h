// The formula functions of the operations program's menus: PULLDWNFISGEN,
// CALC_WIDTH, XLINE.
//
// Layer: programs.
#pragma once

namespace qv {
class Registry;
}

namespace qv::operations {

void registerMenuFunctions(Registry& reg);

}  // namespace qv::operations
