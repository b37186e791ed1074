// The Windows side of Env::start: CreateProcess with the streams redirected
// as asked, and the Process that owns the child's pipes.
//
// Layer: platform/os, internal to win_env.cpp. A program is always started
// from an argument vector: each argument is quoted so that the program's C
// run-time library gives it back whole. A batch file would be read by the
// command interpreter, so it is refused when an argument holds one of its
// special characters.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/os/env.h"

namespace qv::win {

// The command line that hands argv to a program whole (the quoting rules of
// the C run-time library's argument parser).
std::string commandLine(const std::vector<std::string>& argv);

// Whether a program is a batch file and an argument holds a character the
// command interpreter would act on.
bool unsafeForBatch(const std::vector<std::string>& argv);

Status startProcess(const std::vector<std::string>& argv, const StartOptions& o,
                    std::unique_ptr<Process>* out);

}  // namespace qv::win
