// The operations log's record pair around a piece of work (see
// entity/record/log_pair.h).
//
// Layer: stock.
#pragma once

#include "entity/record/log_pair.h"

namespace qv::stock {

using rundata::LogPair;

}  // namespace qv::stock
