// Starting a run over a benchmark's data folder, as a program starts one:
// the application code, h_Begin without the splash, and the run's end (a
// fatal message) turned into an exception that keeps its text.
//
// Layer: bench/support (benchmarks only).
// Contents: RunEnded, startRun.
#pragma once

#include <string>

#include "platform/formula/runtime.h"

namespace qv::bench {

// The run ended (fatalExit): the last line it showed.
struct RunEnded {
  std::string text;
};

// Begins the run of `rt` over `dataDir` as application `applCode`; throws
// RunEnded when the start-up ends the run.
void startRun(Runtime& rt, const std::string& dataDir, const char* applCode = "M");

}  // namespace qv::bench
