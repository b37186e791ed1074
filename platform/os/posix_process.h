// The POSIX side of Env::start: posix_spawnp with the streams redirected as
// asked, and the Process that owns the child's pipes.
//
// Layer: platform/os, internal to posix_env.cpp. A program is always started
// from an argument vector, never through a shell.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/os/env.h"

namespace qv::posix {

Status startProcess(const std::vector<std::string>& argv, const StartOptions& o,
                    std::unique_ptr<Process>* out);

}  // namespace qv::posix
