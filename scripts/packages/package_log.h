// The operations-log records of a package run, each written under a short
// lock of the log: another workstation's save never waits for a whole run.
//
// Layer: scripts/packages, over the run's operations log.
//
// Contents: logOpening, logClosing, logPair.
#pragma once

#include <string>

#include "platform/formula/runtime.h"

namespace qv::packages {

// The opening record ('<', operation "O") with the text; false when the log
// could not be locked or written.
bool logOpening(Runtime& rt, const std::string& text);
// The closing record ('>') under the record lock.
void logClosing(Runtime& rt);
// Both, one after the other.
bool logPair(Runtime& rt, const std::string& text);

}  // namespace qv::packages
