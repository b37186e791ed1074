// The sweep's walk over a program's menus.
//
// Layer: tools (the screen sweep).
#pragma once

#include <string>

#include "tools/sweep/program_session.h"

namespace qv::sweep {

// Walks every menu of the program at rows x cols on the data directory and
// prints the findings, their count, the entries opened and the run time;
// the process exit code (0: no finding).
int sweepProgram(Program p, const std::string& dir, int rows, int cols);

}  // namespace qv::sweep
