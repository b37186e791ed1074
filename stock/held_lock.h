// A lock held for the length of a save: the shared one of the entity
// record layer (entity/record/held_lock.h), under the stock's names.
//
// Layer: stock.
#pragma once

#include "entity/record/held_lock.h"

namespace qv::stock {

using entity::CurrentRecord;
using entity::HeldLock;
using entity::kCurrentRecord;

}  // namespace qv::stock
