// The export pass (X_EXPORT): an export file, a definable file whose code
// begins "E", is filled with records computed from the records of the
// source files whose export definitions (tfl kind "7", number "0" + the
// export file's second letter) feed it, by record ("A": one export record
// per source record) or by field ("C": per source record, one export
// record per source field that has export formulas for this export file;
// a second one when both of its operand lists are defined).
//
// Layer: definable (subsystem 13), over the field variables and formulas
// of the export file, the operation's field filter and the keyed reads of
// the source (IMPI, whose X_NOSEARCH names the source being walked).
//
// The export file's formulas reach the source field being exported
// through CIMP(n): n = 0 the field's own value (an empty one writes no
// record), n = 1.. the field's export operands of the active list.
// BREAK(1) in a formula skips the export record, BREAK(2) abandons the
// pass (the records written so far stay).
//
// Guarantees:
//   1. The export file is emptied first: it holds the last run's result.
//   2. The pass answers false when a source could not be opened, a
//      definition was faulty or the pass was abandoned (after its message).
//   3. The sources' order, record and filter and the caller's work area
//      come back on every path.
//
// Contents: x_Export, cimp, registerExportPass.
#pragma once

#include <string>

#include "platform/formula/registry.h"
#include "platform/formula/runtime.h"

namespace qv::definable {

// X_EXPORT(selection) over the current file (the export file, open
// exclusively).
bool x_Export(Runtime& rt, const Value& selection);

// CIMP(n) inside a field export.
Value cimp(Runtime& rt, const Value& n);

// X_EXPORT, CIMP, X_NOSEARCH.
void registerExportPass(Registry& reg);

}  // namespace qv::definable
