// Helpers of the printing layer's tests: a whole file as bytes, and the
// files another xBase program wrote, kept beside the project.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace qv::output::testing {

inline std::string readFile(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline std::string fixture(const char* name) {
  return std::string(QV_SOURCE_DIR) + "/testdata/xbase/" + name;
}

}  // namespace qv::output::testing
