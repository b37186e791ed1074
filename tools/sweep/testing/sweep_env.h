// Test support of the screen sweep: the process around its runs, laid out
// with the operating system itself as every test fixture is (a fresh demo
// database in /tmp/qv_sweep_<process> with the runs' working folder, the
// workstation "A ", the sweep's own debugging switches).
//
// Layer: tools (the screen sweep; test support, header only).
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/schema_demo.h"

namespace qv::sweep::testing {

// The folder the sweep was started in, while its runs work elsewhere.
inline std::filesystem::path& startFolder() {
  static std::filesystem::path start;
  return start;
}

// A fresh demo database for this process; "" when it could not be built.
// The runs work in its folder "lucru": what an entry writes to the current
// directory (the demo's packages when no package folder is declared, a
// list sent to a text file) goes with the database.
inline std::string freshDemoDatabase() {
  std::string dir = "/tmp/qv_sweep_" + std::to_string(::getpid());
  std::filesystem::remove_all(dir);
  if (!schema::buildDemoDatabase(dir).ok()) return "";
  ::setenv("STATION", "A ", 1);
  std::error_code ec;
  std::filesystem::create_directory(dir + "/lucru", ec);
  startFolder() = std::filesystem::current_path(ec);
  std::filesystem::current_path(dir + "/lucru", ec);
  return ec ? "" : dir;
}

inline void removeDatabase(const std::string& dir) {
  std::error_code ec;
  if (!startFolder().empty()) std::filesystem::current_path(startFolder(), ec);
  std::filesystem::remove_all(dir, ec);
}

// A debugging switch of the sweep (QV_SWEEP_TRACE, QV_SWEEP_DUMP,
// QV_SWEEP_PATH, QV_SWEEP_DEPTH); null when unset.
inline const char* debugSwitch(const char* name) {
  return std::getenv(name);
}

}  // namespace qv::sweep::testing
