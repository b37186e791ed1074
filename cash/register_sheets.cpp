// The sheet functions as formulas and scripts call them. See
// register_sheets.h.
//
// Layer: cash.
#include "cash/register_sheets.h"

#include "cash/sheet_closing.h"
#include "platform/formula/registry.h"

namespace qv::cash {

void registerSheetFunctions(Registry& reg) {
  reg.add(
      "INC_INCH", +[](Runtime& rt, Args&) { return Value::logical(incInch(rt)); }, 0, 0);
}

}  // namespace qv::cash
