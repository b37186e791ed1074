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
#include "core/testing/fixture_tables.h"
#include "entity/record/buffer.h"
#include "parties/register_parties.h"

namespace qv::parties::testing {

using namespace coretest;

using coretest::addFixture;
using coretest::Fixture;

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
