// The main menu of the operator edition: "Cataloage" (items, item groups,
// exchange rates), "Iesiri" (the sales documents and their lots, where the
// bar opens) and "Terminare".
//
// Layer: programs, over the operations program's menu table.
#pragma once

#include "platform/formula/runtime.h"
#include "programs/operations/main_menu.h"

namespace qv::operator_edition {

operations::MenuPlan operatorMenu(Runtime& rt);

}  // namespace qv::operator_edition
