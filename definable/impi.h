// Keyed read of another definable file (IMPI), the target of the
// cross-file references that CVIMPI writes into formulas.
//
// Layer: definable (subsystem 13).
//
// Guarantees:
//   1. The other file's order, record, the caller's work area and the
//      current file (X_INDEX, X_FIL) come back on every path.
//   2. A current record with the key that is not deleted is used without a
//      search; a search that lands on another key or a deleted row ends the
//      run (level 1, "Indecsii fisierului <title> distrusi !").
//   3. A key not found reads the column's empty value; an unregistered or
//      unavailable file, a file without key or column gives nil.
#pragma once

#include <string>

#include "platform/formula/runtime.h"

namespace qv::definable {

Value impI(Runtime& rt, const std::string& code, const std::string& keyText,
           const std::string& column);

}  // namespace qv::definable
