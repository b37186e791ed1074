// A small PARTS table for the tests of record edits (CODE C6, NAME C20,
// NB_UPD N3, the update counter), opened shared as each workstation opens it.
//
// Layer: ui (test support; header only).
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/table/table.h"
#include "platform/table/test_util.h"

namespace qv::ui {

inline std::unique_ptr<table::Table> openShared(const std::string& path) {
  std::unique_ptr<table::Table> t;
  EXPECT_TRUE(
      table::Table::open(Env::posix(), path, {false, false}, &table::fieldKeyCompiler(), &t).ok());
  return t;
}

// PARTS.DBF in dir with one record per {code, name}, counters at 0.
inline std::string makePartsTable(table::testing::TempDir& dir,
                                  const std::vector<std::pair<std::string, std::string>>& rows) {
  using table::testing::fld;
  std::string path = dir.file("PARTS.DBF");
  EXPECT_TRUE(
      table::Table::create(Env::posix(), path,
                           {fld("CODE", 'C', 6), fld("NAME", 'C', 20), fld("NB_UPD", 'N', 3)})
          .ok());
  auto t = openShared(path);
  for (const auto& [code, name] : rows) {
    EXPECT_TRUE(t->append().ok());
    t->put(1, Value::chr(code));
    t->put(2, Value::chr(name));
    t->put(3, Value::num(0, 3, 0));
  }
  EXPECT_TRUE(t->unlockAll().ok());
  t->close();
  return path;
}

}  // namespace qv::ui
