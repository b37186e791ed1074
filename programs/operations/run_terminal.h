// The terminal of a run started from the command line: the full-screen one,
// or, when the edition reads the second argument as an unattended run, a
// headless one that never waits for a key; the unattended run's failures go
// to the error output and an ending signal stops it between two steps.
//
// Layer: programs.
#pragma once

#include <memory>

#include "platform/term/backend.h"
#include "programs/operations/operations_run.h"
#include "programs/startup/edition.h"

namespace qv::operations {

// Null when the full-screen terminal cannot be opened (told on the error
// output with the program's name). Fills args.errorLine and
// args.stopRequested for an unattended run.
std::unique_ptr<term::Backend> openRunTerminal(const char* program, const EditionHooks& ed,
                                               MainArgs& args);

}  // namespace qv::operations
