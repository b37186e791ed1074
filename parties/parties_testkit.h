// Test support of the parties: the demo database (its firms, persons,
// localities, counties and countries), tables of later subsystems and of
// other applications laid out as fixtures with only the fields the parties
// read and catalogued beside the demo's, and a run over the directory with
// the parties registered.
//
// Layer: parties (test support; header only).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/access.h"
#include "core/core_test_util.h"
#include "core/schema_demo.h"
#include "core/startup.h"
#include "core/tables.h"
#include "entity/record/buffer.h"
#include "parties/register_parties.h"

namespace qv::parties::testing {

using namespace coretest;

// A table of another subsystem or application: its rows, and its index
// files (each catalogued as the next order) with their keys.
struct Fixture {
  const char* alias;
  const char* name;
  table::Structure fields;
  std::vector<Row> rows;
  std::vector<std::string> keys;  // order 1, 2, ...
};

// Lays the fixture out in the data directory and adds it to the catalogue.
inline void addFixture(const std::string& dir, const Fixture& f) {
  makeTable(dir + "/" + f.name + ".DBF", f.fields, f.rows);
  Row entry = cat(f.alias, f.name, "", f.name);
  std::unique_ptr<table::Table> t;
  ASSERT_TRUE(table::Table::open(Env::posix(), dir + "/" + f.name + ".DBF",
                                 {.exclusive = true, .readOnly = false}, nullptr, &t)
                  .ok());
  for (std::size_t i = 0; i < f.keys.size(); ++i) {
    std::string file = std::string(f.name) + std::to_string(i + 1);
    Status s = t->createIndex(dir + "/" + file + ".NTX", f.keys[i]);
    ASSERT_TRUE(s.ok()) << f.keys[i] << ": " << s.toString();
    entry["INDF" + std::to_string(i + 1)] = Value::chr(file);
    entry["INDK" + std::to_string(i + 1)] = Value::chr(f.keys[i]);
  }
  ASSERT_TRUE(t->close().ok());
  std::unique_ptr<table::Table> files;
  ASSERT_TRUE(
      table::Table::open(Env::posix(), dir + "/FILES.DBF", {true, false}, nullptr, &files).ok());
  ASSERT_TRUE(files->append().ok());
  for (const auto& [k, v] : entry) ASSERT_TRUE(files->put(files->fieldPos(k), v).ok()) << k;
  ASSERT_TRUE(files->close().ok());
}

// A run of application "M" over the demo directory, the parties registered.
class Parties : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(schema::buildDemoDatabase(d.path).ok());
    fixtures();
    ASSERT_EQ(beginRun(rt, catcher, d.path, "M"), "");
    registerPartiesFunctions(rt.registry());
    // No passwords: every access check lets the tests through.
    resetAccessState(rt);
    AccessHooks ah;
    ah.passwords = [](const std::string&) {
      return std::optional<StoredPasswords>(StoredPasswords{});
    };
    setAccessHooks(rt, ah);
  }
  void TearDown() override {
    setAccessHooks(rt, {});
    resetAccessState(rt);
  }
  // Tables a test adds before the run starts.
  virtual void fixtures() {}
  Value eval(const std::string& formula) { return rt.eval(formula); }
  table::Table& table(const char* alias) {
    return *coreState(rt).areas.table(coreState(rt).areas.areaOf(alias));
  }
  // Opens the tables and reads the row of `key` into the entity's buffer.
  bool readRow(const entity::EntityDef& def, const std::string& key) {
    table::Table& t = table(def.alias.c_str());
    (void)t.setOrder(1);
    return t.seek(Value::chr(key), table::SeekMode::Exact).ok() && t.found() &&
           entity::readBuffer(rt, def);
  }

  TempDir d;
  Runtime rt;
  EndCatcher catcher{rt};
};

}  // namespace qv::parties::testing
