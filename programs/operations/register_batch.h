// The batch's functions as formulas and scripts call them: M_IMPEXPC (the
// stored batch command) and M_ISIMPCMD (whether it is an import/export one).
//
// Layer: programs (operations). See batch.h.
#pragma once

#include "platform/formula/registry.h"

namespace qv::operations {

void registerBatchFunctions(Registry& reg);

}  // namespace qv::operations
