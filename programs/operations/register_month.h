// The working-month operations as formulas and scripts call them: CALCDATAC,
// DATACURENTA, VALIDLUNA, LPERARHIVA, STARETVA and OP_STAT.
//
// Layer: programs. The host (and its operations log) must outlive the runtime's use.
#pragma once

#include "programs/operations/month_dialog.h"

namespace qv::operations {

void registerMonthFunctions(Runtime& rt, const MonthDialogHost& host);

}  // namespace qv::operations
