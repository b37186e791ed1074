// Test support: a table of another subsystem or application laid out in a
// data directory with only the fields a test reads, its index files built
// (keys such as TIPFURN+"-"+FURNIZOR through the formula runtime), and
// catalogued beside the demo's in FILES.DBF.
//
// Layer: core (test support; header only).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/core_test_util.h"
#include "platform/table/formula/formula_binding.h"
#include "platform/value/text.h"

namespace qv::coretest {

// A table: its rows, and its index files (each catalogued as the next
// order) with their keys.
struct Fixture {
  const char* alias;
  const char* name;
  table::Structure fields;
  std::vector<Row> rows;
  std::vector<std::string> keys;  // order 1, 2, ...
};

// Lays the fixture out in the data directory and adds it to the catalogue.
inline void addFixture(const std::string& dir, const Fixture& f) {
  // A fixture stands in for a table the demo has already: that table's file
  // and catalogue row go first.
  {
    for (const char* ext : {".DBF", ".DBT"})
      (void)Env::posix().removeEntry(dir + "/" + f.name + ext);  // none there: nothing to do
    std::unique_ptr<table::Table> files;
    ASSERT_TRUE(
        table::Table::open(Env::posix(), dir + "/FILES.DBF", {true, false}, nullptr, &files).ok());
    for ((void)files->goTop(); !files->eof(); (void)files->skip(1)) {
      if (trimBlanks(files->get(files->fieldPos("ALIAS")).str()) == f.alias) {
        ASSERT_TRUE(files->deleteRecord().ok());
      }
    }
    ASSERT_TRUE(files->close().ok());
  }
  makeTable(dir + "/" + f.name + ".DBF", f.fields, f.rows);
  Row entry = cat(f.alias, f.name, "", f.name);
  Runtime keys;
  table::WorkAreas areas;
  table::TableBinding binding(keys, areas);
  ASSERT_TRUE(
      areas.use(dir + "/" + f.name + ".DBF", f.alias, {.exclusive = true, .readOnly = false}).ok());
  table::Table* t = areas.table();
  for (std::size_t i = 0; i < f.keys.size(); ++i) {
    std::string file = std::string(f.name) + std::to_string(i + 1);
    Status s = t->createIndex(dir + "/" + file + ".NTX", f.keys[i]);
    ASSERT_TRUE(s.ok()) << f.keys[i] << ": " << s.toString();
    entry["INDF" + std::to_string(i + 1)] = Value::chr(file);
    entry["INDK" + std::to_string(i + 1)] = Value::chr(f.keys[i]);
  }
  ASSERT_TRUE(areas.close().ok());
  std::unique_ptr<table::Table> files;
  ASSERT_TRUE(
      table::Table::open(Env::posix(), dir + "/FILES.DBF", {true, false}, nullptr, &files).ok());
  ASSERT_TRUE(files->append().ok());
  for (const auto& [k, v] : entry) ASSERT_TRUE(files->put(files->fieldPos(k), v).ok()) << k;
  ASSERT_TRUE(files->close().ok());
}

}  // namespace qv::coretest
