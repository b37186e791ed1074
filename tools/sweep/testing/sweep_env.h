// Test support of the screen sweep: the process around its runs, laid out
// with the operating system itself as every test fixture is (a fresh demo
// database in /tmp/qv_sweep_<process> with the runs' working folder, what
// tells its data apart, the workstation "A ", the sweep's own debugging
// switches).
//
// Layer: tools (the screen sweep; test support, header only).
#pragma once

#include <unistd.h>

#include <cctype>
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

// What tells the data of the database at dir apart: each table and memo
// file (*.DBF, *.DBT at its top) with its size and the time it was last
// written. The operations log (HLOG) is left out: a view writes it too.
inline std::string dataFingerprint(const std::string& dir) {
  std::string out;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
    const std::string name = e.path().filename().string();
    std::string ext = e.path().extension().string();
    for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (!e.is_regular_file(ec) || (ext != ".DBF" && ext != ".DBT") || name.rfind("HLOG", 0) == 0)
      continue;
    out += name + " " + std::to_string(e.file_size(ec)) + " " +
           std::to_string(e.last_write_time(ec).time_since_epoch().count()) + "\n";
  }
  return out;
}

// A debugging switch of the sweep (QV_SWEEP_TRACE, QV_SWEEP_DUMP,
// QV_SWEEP_PATH, QV_SWEEP_DEPTH); null when unset.
inline const char* debugSwitch(const char* name) {
  return std::getenv(name);
}

}  // namespace qv::sweep::testing
