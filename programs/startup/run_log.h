// The operations log of a run: the start record after the checks every
// edition makes, and the end record.
//
// Layer: programs. A run that cannot log does not start: the log must be
// catalogued, writable by this workstation unless the whole run only
// consults, lockable and writable; otherwise the run ends with exit level 1
// and the reason (which file, what is wrong and what to do).
#pragma once

#include <memory>
#include <string>

#include "core/oplog.h"
#include "platform/formula/runtime.h"

namespace qv::operations {

// The table file of a catalogue entry ("" when not catalogued).
std::string tablePath(Runtime& rt, const char* alias);

// Opens the run's log, makes it the log of the formulas and of a fatal end,
// and writes the start record "<" with startText ("" none) under the log's
// lock. Never returns on a failure (above).
std::unique_ptr<OpLog> openRunLog(Runtime& rt, const std::string& startText);

// The end record ("<" written with X_OPER ">") when the log can be locked
// (else none), then the log is closed.
void closeRunLog(Runtime& rt, OpLog& log);

inline constexpr const char* kNoOpLog = "Jurnal operatii nedefinit !";
inline constexpr const char* kOpLogReadOnly =
    "Fisierul Lista evenimente NU este accesibil in regim de scriere !";

}  // namespace qv::operations
