// The lists of an entity: one list of the browse's rows per ListDef, with
// the definition's columns, through the list dialog.
//
// Layer: entity, over output/ (print jobs, the list driver over a browse).
#pragma once

#include "entity/record/entity_def.h"
#include "ui/toolkit/toolkit.h"

namespace qv::entity {

// List n (1-based) of the definition over the rows of `browse` (its order and
// filters); false when abandoned or not printed.
bool printEntity(Runtime& rt, const EntityDef& def, int n, ui::Window* browse);

}  // namespace qv::entity
