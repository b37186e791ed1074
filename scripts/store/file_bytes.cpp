// Reading a whole file as bytes (see file_bytes.h).
#include "scripts/store/file_bytes.h"

#include "platform/os/textfile.h"

namespace qv::scripts {

std::optional<std::string> readFileBytes(Env& env, const std::string& path) {
  std::string bytes;
  if (!readWholeFile(env, path, &bytes).ok()) return std::nullopt;
  return bytes;
}

}  // namespace qv::scripts
