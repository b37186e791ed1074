// Reading a whole file as bytes (see file_bytes.h).
#include "scripts/store/file_bytes.h"

#include <fstream>
#include <sstream>

namespace qv::scripts {

std::optional<std::string> readFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return s.str();
}

}  // namespace qv::scripts
