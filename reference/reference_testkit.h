// Test support of the reference tables: a run over a fresh demo database
// with the subsystem's functions registered and the operations log on, rows
// saved through the record protocol, and other workstations as processes.
//
// Layer: reference (test support; header only).
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/core_state.h"
#include "core/core_test_util.h"
#include "core/oplog.h"
#include "core/register_records.h"
#include "core/schema_demo.h"
#include "core/startup.h"
#include "core/tables.h"
#include "core/testing/other_station.h"
#include "entity/record/buffer.h"
#include "entity/record/record_protocol.h"
#include "reference/register_reference.h"

namespace qv::reference::testing {

using namespace coretest;

// One workstation over a data directory.
struct Workstation {
  explicit Workstation(const std::string& dir) {
    ok = beginRun(rt, catcher, dir, "M").empty();
    runLog(rt).state(true);
    registerReferenceFunctions(rt.registry());
  }
  table::Table* open(const std::string& alias) {
    if (!coreState(rt).areas.areaOf(alias) && !h_UseAlias(rt, {alias})) return nullptr;
    return coreState(rt).areas.table(coreState(rt).areas.areaOf(alias));
  }
  // A new record of the entity from its defaults and `values`, saved.
  entity::Result add(const entity::EntityDef& def, const std::map<std::string, Value>& values) {
    open(def.alias);
    Runtime::Frame f(rt, "ADD");
    rt.declarePrivate("X_OPER", Value::chr("A"));
    entity::declareBuffer(rt, def);
    entity::initBuffer(rt, def);
    for (const auto& [field, v] : values) rt.setVar(def.var(field), v);
    return entity::saveAdd(rt, def);
  }
  // Positions the entity's table on the first live row passing `pick`.
  bool find(const entity::EntityDef& def, const std::function<bool(table::Table&)>& pick) {
    table::Table* t = open(def.alias);
    if (!t) return false;
    (void)t->setOrder(0);
    for ((void)t->goTop(); !t->eof(); (void)t->skip(1))
      if (!t->deleted() && pick(*t)) return true;
    return false;
  }
  // The current record read into a buffer, changed and saved / deleted.
  entity::Result edit(const entity::EntityDef& def, const std::map<std::string, Value>& values) {
    Runtime::Frame f(rt, "EDIT");
    rt.declarePrivate("X_OPER", Value::chr("E"));
    entity::declareBuffer(rt, def);
    if (!entity::readBuffer(rt, def)) return {entity::Outcome::Failed, "read"};
    for (const auto& [field, v] : values) rt.setVar(def.var(field), v);
    return entity::saveEdit(rt, def);
  }
  entity::Result remove(const entity::EntityDef& def) {
    Runtime::Frame f(rt, "DELETE");
    rt.declarePrivate("X_OPER", Value::chr("D"));
    entity::declareBuffer(rt, def);
    if (!entity::readBuffer(rt, def)) return {entity::Outcome::Failed, "read"};
    return entity::deleteCurrent(rt, def);
  }
  std::string text(table::Table& t, const char* field) { return t.get(t.fieldPos(field)).str(); }

  Runtime rt;
  EndCatcher catcher{rt};
  bool ok = false;
};

// A fresh demo database and one workstation over it.
class DemoDatabase : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(schema::buildDemoDatabase(d.path).ok());
    ws = std::make_unique<Workstation>(d.path);
    ASSERT_TRUE(ws->ok);
  }
  Runtime& rt() { return ws->rt; }
  TempDir d;
  std::unique_ptr<Workstation> ws;
};

// A table of the data directory made again with the fields `extra` after
// its own and without those named in `drop`, its rows copied in their order
// (so its index files stay right: their keys read none of the changed fields).
inline void restructure(const std::string& file, const table::Structure& extra,
                        const std::vector<std::string>& drop = {}) {
  std::unique_ptr<table::Table> old;
  ASSERT_TRUE(table::Table::open(Env::posix(), file, {}, nullptr, &old).ok());
  table::Structure fields;
  for (const table::FieldDesc& f : old->fields())
    if (std::find(drop.begin(), drop.end(), f.name) == drop.end()) fields.push_back(f);
  fields.insert(fields.end(), extra.begin(), extra.end());
  std::vector<std::vector<std::pair<std::string, Value>>> rows;
  for ((void)old->goTop(); !old->eof(); (void)old->skip(1)) {
    rows.emplace_back();
    for (const table::FieldDesc& f : fields)
      if (int pos = old->fieldPos(f.name)) rows.back().emplace_back(f.name, old->get(pos));
  }
  ASSERT_TRUE(old->close().ok());
  ASSERT_TRUE(table::Table::create(Env::posix(), file, fields).ok());
  std::unique_ptr<table::Table> t;
  ASSERT_TRUE(table::Table::open(Env::posix(), file, {true, false}, nullptr, &t).ok());
  for (const auto& row : rows) {
    ASSERT_TRUE(t->append().ok());
    for (const auto& [name, v] : row) ASSERT_TRUE(t->put(t->fieldPos(name), v).ok());
  }
  ASSERT_TRUE(t->close().ok());
}

// Runs `work` as another workstation (a process of its own) and waits; its
// exit code is work's answer (0 = done as expected).
inline int otherWorkstation(const std::string& dir, const std::function<bool(Workstation&)>& work) {
  return inOtherStation<Workstation>(dir, work);
}

}  // namespace qv::reference::testing
