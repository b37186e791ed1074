// Commands in files (see files.h).
#include "scripts/cmdtext/files.h"

#include "core/paths.h"
#include "platform/os/textfile.h"
#include "scripts/store/file_bytes.h"

namespace qv::scripts {

// Writes a command's text form under a temporary name and renames it into place, and reads a
// command file back as raw bytes for parseCommandText to take apart.
std::optional<std::string> exportCommandFile(Env& env, const std::string& dir,
                                             const CommandFields& c) {
  std::string path = h_AddSl(dir) + exportFileName(c.cod);
  std::string part = path + ".~~~";
  if (!writeWholeFile(env, part, formatCommandText(c)).ok()) return std::nullopt;
  // For code ABC, ABC.PRGH.~~~ becomes ABC.PRGH; a failed rename removes the temporary file.
  if (!env.rename(part, path).ok()) {
    (void)env.remove(part);
    return std::nullopt;
  }
  return path;
}

std::optional<std::string> readCommandFile(Env& env, const std::string& path) {
  return readFileBytes(env, path);
}

}  // namespace qv::scripts
