// Test support of the screen sweep: the process around its runs, laid out
// with the operating system itself as every test fixture is (a fresh demo
// database in /tmp/qv_sweep_<process>, the workstation "A ", the sweep's
// own debugging switches).
//
// Layer: tools (the screen sweep; test support, header only).
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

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

}  // namespace qv::sweep::testing
