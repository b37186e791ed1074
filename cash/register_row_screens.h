// The cash and bank register's screens as formulas call them: OP_INC's
// differences from the template, INC_ALL, HLP_INC, INC_GETFILA, INC_SUM,
// INC_LOBSFAC.
//
// Layer: cash. registerCashFunctions calls both, the first before the
// entity is registered.
#pragma once

#include "entity/record/entity_def.h"

namespace qv {
class Registry;
}

namespace qv::cash {

// The browse, the keys and the dispatcher's operation into the definition.
void attachIncScreens(const entity::EntityRef& def);
void registerRowScreenFunctions(Registry& reg, const entity::EntityRef& def);

}  // namespace qv::cash
