// Formula bindings of the exchange rates and the bank's rate feed: the csch
// entity and its own operations, the feed's H_ functions, the take-over
// dialogs and their checks.
//
// Layer: reference. Called by registerReferenceFunctions.
#pragma once

#include "platform/formula/registry.h"

namespace qv::reference {

void registerRateFunctions(Registry& reg);

}  // namespace qv::reference
