// The posting run offered to formulas, scripts and the document families by
// name: CEXP_VELTO, the families' filters TRAN_FILTER, FAC_FILTER and
// INC_FILTER, the progress CEXP_MONITOR, the run log's CEXP_LOG and LOG_VID;
// the purge of old documents DELVELTOM with its state marks SETX and ISX.
//
// Layer: accounting (bindings).
#pragma once

#include "platform/formula/registry.h"

namespace qv::accounting {

void registerPostingFunctions(Registry& reg);

}  // namespace qv::accounting
