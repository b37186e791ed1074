// Test support: a workbook read back by xlsx_dump.py (python3-openpyxl).
//
// Layer: platform/sheet (test support; header only). available() is false
// when the module is absent: the test then skips.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/os/env.h"

namespace qv::sheet::testing {

inline const char* const kDumpPython = "/usr/bin/python3";

inline bool openpyxlAvailable() {
  std::unique_ptr<Process> p;
  StartOptions o;
  o.out = Stream::Null;
  o.err = Stream::Null;
  ProcessEnd end;
  return Env::posix().start({kDumpPython, "-c", "import openpyxl"}, o, &p).ok() &&
         p->wait(&end).ok() && end.success();
}

// The dump of the workbook at path; a null value when it could not be read.
inline nlohmann::json dumpXlsx(const std::string& path) {
  std::unique_ptr<Process> p;
  StartOptions o;
  o.out = Stream::Pipe;
  o.err = Stream::Null;
  const std::string script = std::string(QV_SOURCE_DIR) + "/platform/sheet/testing/xlsx_dump.py";
  if (!Env::posix().start({kDumpPython, script, path}, o, &p).ok()) return nullptr;
  std::string out;
  char buf[4096];
  std::size_t got = 0;
  while (p->read(buf, sizeof buf, &got).ok() && got > 0) out.append(buf, got);
  ProcessEnd end;
  if (!p->wait(&end).ok() || !end.success()) return nullptr;
  return nlohmann::json::parse(out, nullptr, false);
}

}  // namespace qv::sheet::testing
