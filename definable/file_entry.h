// The single entry point through which a program opens a definable file
// (OP_SAL): the file and everything its formulas need are opened, its start
// formula runs, then either its browse or one of its operations, then its
// end formula; everything opened is closed again.
//
// Layer: definable (subsystem 13), over the registry, the record operations
// (operation_run.h), the operation's field filter, the operations log, the
// access gate and the core's tables by alias.
//
// Guarantees:
//   1. Tables the call found open keep their order, filter and record;
//      the caller's work area and current file come back on every path
//      (a formula's error included: the call runs inside a recovery point).
//   2. An operation holds the file exclusively ("I", and "O" on an export
//      file) or file-locked ("O") from opening to the end.
//   3. The start formula runs before and the end formula after every use
//      of the file, browse or operation.
//   4. A definition missing between menu and run is reported ("Modificari
//      de alt utilizator. Operatie abandonata !") and nothing runs.
//
// Contents: op_Sal, x_UseXFis, runningDefinition.
#pragma once

#include <optional>
#include <string>

#include "definable/definition_row.h"
#include "platform/formula/runtime.h"

namespace qv::definable {

// OP_SAL(mode, number, no-question flag, operation code): mode nil (or "")
// shows the browse; "I" runs initial operation number; "O" operation number.
bool op_Sal(Runtime& rt, const Value& mode, const std::string& number, bool noQuestion,
            const Value& operationCode);
// X_USE_X_FIS: opens the current data file for the mode (recorded in save
// for h_CloseAlias) and file-locks it for "O"; false when refused.
bool x_UseXFis(Runtime& rt, ArrayData* save, const std::string& mode);
// The definition of the operation running now (for SAL_CALCN called by a
// formula); none outside an operation.
const std::optional<Definition>& runningDefinition(Runtime& rt);

inline constexpr const char* kBadCall = "Apel op_sal ERONAT !";

}  // namespace qv::definable
