// Test support of the screen sweep: the process around its runs, laid out
// with the operating system itself as every test fixture is (a fresh demo
// database in /tmp/qv_sweep_<process>, the workstation "A ", the sweep's
// own debugging switches, the known-findings file read as lines).
//
// Layer: tools (the screen sweep; test support, header only).
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/schema_demo.h"

namespace qv::sweep::testing {

// A fresh demo database for this process; "" when it could not be built.
inline std::string freshDemoDatabase() {
  std::string dir = "/tmp/qv_sweep_" + std::to_string(::getpid());
  std::filesystem::remove_all(dir);
  if (!schema::buildDemoDatabase(dir).ok()) return "";
  ::setenv("STATION", "A ", 1);
  return dir;
}

inline void removeDatabase(const std::string& dir) {
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

// A debugging switch of the sweep (QV_SWEEP_TRACE, QV_SWEEP_DUMP,
// QV_SWEEP_PATH); null when unset.
inline const char* debugSwitch(const char* name) {
  return std::getenv(name);
}

inline std::vector<std::string> fileLines(const std::string& path) {
  std::vector<std::string> out;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

}  // namespace qv::sweep::testing
