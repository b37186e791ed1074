// The error log: one entry per run-time error, written for the support of
// the system (LOGERROR).
//
// Layer: core. Entry layout, line by line with CR LF ends: title, date and
// workstation, " Error message", the screen dump (hidden fields blanked by the
// screen hook), " Trace Through:", " Environmental Information ", "Detailed
// Work Area Items", " Internal Error Handling Information ".
//
// Several workstations share the log: the entry is first written whole under
// a temporary name of this workstation ("_error" + station + ".log" beside
// the log) and then appended to the log in one write under an exclusive lock
// of the log file, so entries never interleave and the log is never
// rewritten. Entries accumulate, the newest last. A log that cannot be
// written is skipped silently.
#pragma once

#include <string>
#include <vector>

#include "platform/formula/error.h"
#include "platform/formula/runtime.h"

namespace qv {

// The name of the log (the run's setting, an extension of its runtime;
// "error.log" by default).
std::string& errorLogName(Runtime& rt);

// The text of one entry (CR LF line ends).
std::string errorLogEntry(Runtime& rt, const Error* error, const std::vector<std::string>& message);
// LOGERROR(oError, xMessage): writes the entry; always false.
bool logError(Runtime& rt, const Error* error, const std::vector<std::string>& message);

}  // namespace qv
