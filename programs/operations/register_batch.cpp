// The batch's functions for formulas. See register_batch.h.
#include "programs/operations/register_batch.h"

#include "programs/operations/batch.h"

namespace qv::operations {

// Both functions work on one stored command: M_IMPEXPC replaces it only when given text and
// returns what is then stored, while M_ISIMPCMD tests that stored value.
void registerBatchFunctions(Registry& reg) {
  reg.add(
      "M_IMPEXPC",
      +[](Runtime& rt, Args& a) {
        if (a[0].isText()) setImpExpCommand(rt, a[0].str());
        return Value::chr(impExpCommand(rt));
      },
      0, 1);
  reg.add(
      "M_ISIMPCMD",
      +[](Runtime& rt, Args&) { return Value::logical(isImpExpCommand(impExpCommand(rt))); }, 0, 0);
}

}  // namespace qv::operations
