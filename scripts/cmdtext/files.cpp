// Commands in files (see files.h).
#include "scripts/cmdtext/files.h"

#include <cstdio>
#include <fstream>

#include "core/paths.h"
#include "scripts/store/file_bytes.h"

namespace qv::scripts {

std::optional<std::string> exportCommandFile(const std::string& dir, const CommandFields& c) {
  std::string path = h_AddSl(dir) + exportFileName(c.cod);
  std::string part = path + ".~~~";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out << formatCommandText(c);
    out.close();
    if (out.fail()) {
      std::remove(part.c_str());
      return std::nullopt;
    }
  }
  if (std::rename(part.c_str(), path.c_str()) != 0) {
    std::remove(part.c_str());
    return std::nullopt;
  }
  return path;
}

std::optional<std::string> readCommandFile(const std::string& path) {
  return readFileBytes(path);
}

}  // namespace qv::scripts
