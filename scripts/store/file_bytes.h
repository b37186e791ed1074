// Reading a whole file of the user's as bytes (command files, edited
// scripts, the editor's settings, files chosen in a dialog): nothing is
// translated, CR LF stays as written.
//
// Layer: scripts, over the run's Env.
#pragma once

#include <optional>
#include <string>

#include "platform/os/env.h"

namespace qv::scripts {

// The bytes of `path`; nullopt when it cannot be opened or read.
std::optional<std::string> readFileBytes(Env& env, const std::string& path);

}  // namespace qv::scripts
