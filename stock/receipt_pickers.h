// The receipts' pick lists for other windows: the unpaid documents of the
// current receipt's creditor (HLP_TRANNEIN, F2 of the browse).
//
// Layer: stock, over the toolkit's list windows.
//
// Contents: unpaidList.
#pragma once

#include <optional>

#include "platform/formula/runtime.h"

namespace qv::stock {

// HLP_TRANNEIN: the list of the supplier of the current receipt (in the
// window set " 7. Vama" its customs creditor, in " 8. Cheltuieli" its
// expenses creditor); nullopt (a beep) when that creditor is empty, else
// the total unpaid.
std::optional<double> unpaidList(Runtime& rt, int top, std::optional<int> left,
                                 std::optional<int> bottom);

}  // namespace qv::stock
