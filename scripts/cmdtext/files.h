// Commands in files: the export of a command to the temporary directory and
// the reading of a command file chosen for an import.
//
// Layer: scripts, over the text form (format.h). Files are written
// whole under a temporary name and renamed, so a reader never sees half a
// command.
#pragma once

#include <optional>
#include <string>

#include "platform/os/env.h"
#include "scripts/cmdtext/format.h"

namespace qv::scripts {

// GCMD_EXP's file: dir + the trimmed upper-case code + ".PRGH". The path
// written, or nullopt when it could not be written.
std::optional<std::string> exportCommandFile(Env& env, const std::string& dir,
                                             const CommandFields& c);
// The bytes of a command file (nullopt when it cannot be read).
std::optional<std::string> readCommandFile(Env& env, const std::string& path);

}  // namespace qv::scripts
