// The reference tables' name for the entity template's table scope (a
// table for one look-up or one change; see entity/record/table_scope.h).
//
// Layer: reference.
#pragma once

#include "entity/record/table_scope.h"

namespace qv::reference {
using entity::TableScope;
}  // namespace qv::reference
