// Test support of the entity template: a test entity defined only by its
// table (a key, one related row, one delete guard, one list), the data
// directory it lives in, and a workstation run over that directory; other
// workstations are forked processes.
//
// Layer: entity/record (test support; header only).
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>

#include "core/core_test_util.h"
#include "core/oplog.h"
#include "core/register_records.h"
#include "core/schema.h"
#include "core/startup.h"
#include "core/tables.h"
#include "core/testing/other_station.h"
#include "entity/record/buffer.h"
#include "entity/record/entity_def.h"
#include "entity/record/register_record.h"

namespace qv::entity::testing {

using namespace coretest;

inline EntityRef testEntity() {
  auto d = std::make_shared<EntityDef>();
  d->alias = "tst";
  d->title = "Test";
  RelatedRow group;
  group.alias = "grp";
  group.keyField = "GRUPA";
  group.nameVar = "GRP_DENUM";
  group.counterVar = "GRP_NB_UPD";
  group.nameWidth = 20;
  d->related = {group};
  DeleteGuard moves;
  moves.alias = "mov";
  moves.order = 1;
  moves.progress = "Se verifica daca exista in Miscari";
  moves.message = "Cod existent in miscari. STERGERE ABANDONATA !";
  d->guards = {moves};
  d->lists = {{"Lista test", "TST", "Lista de test", {}}};
  return d;
}

inline Row item(const char* cod, const char* name, const char* group, double upd) {
  return {{"COD", Value::chr(cod)},
          {"DENUM", Value::chr(name)},
          {"GRUPA", Value::chr(group)},
          {"NB_UPD", Value::num(upd)}};
}

// The data directory: the test table, its groups, the moves that guard a
// delete, and the operations log.
inline void buildFixture(const std::string& dir) {
  auto rows = baseCatalogue();
  auto indexed = [](const char* alias, const char* name, const char* title) {
    Row r = cat(alias, name, "", title);
    r["INDF1"] = Value::chr(std::string(name) + "1");
    r["INDK1"] = Value::chr("COD");
    return r;
  };
  rows.push_back(indexed("tst", "TST", "Test"));
  rows.push_back(indexed("grp", "GRP", "Grupe"));
  rows.push_back(indexed("mov", "MOV", "Miscari"));
  rows.push_back(cat("hlog", "HLOG", "", "Lista evenimente"));
  buildDatabase(dir, rows);
  makeTable(
      dir + "/TST.DBF",
      {fld("COD", 'C', 6), fld("DENUM", 'C', 20), fld("GRUPA", 'C', 4), fld("NB_UPD", 'N', 3)},
      {item("A1", "Alfa", "G1", 5), item("B2", "Beta", "", 999), item("C3", "Gama", "G2", 0)});
  makeTable(
      dir + "/GRP.DBF",
      {fld("COD", 'C', 4), fld("DENUM", 'C', 20), fld("NB_UPD", 'N', 3), fld("ZONA", 'C', 8)},
      {{{"COD", Value::chr("G1")}, {"DENUM", Value::chr("Grupa unu")}, {"NB_UPD", Value::num(7)}},
       {{"COD", Value::chr("G2")}, {"DENUM", Value::chr("Grupa doi")}, {"NB_UPD", Value::num(0)}}});
  makeTable(dir + "/MOV.DBF", {fld("COD", 'C', 6), fld("CANT", 'N', 5)},
            {{{"COD", Value::chr("C3")}, {"CANT", Value::num(1)}}});
  ASSERT_TRUE(
      table::Table::create(Env::posix(), dir + "/HLOG.DBF", schema::structureOf("hlog")).ok());
  table::WorkAreas areas;
  for (const char* name : {"TST", "GRP", "MOV"}) {
    areas.select(1);
    ASSERT_TRUE(areas.use(dir + "/" + name, "", {true, false}).ok());
    ASSERT_TRUE(areas.table()->createIndex(dir + "/" + name + "1.NTX", "COD").ok());
    ASSERT_TRUE(areas.close(1).ok());
  }
}

// One workstation: its own run over the data directory, the test entity
// registered, its tables open, the operations log on.
struct Station {
  explicit Station(const std::string& dir) {
    rt.declarePublic("X_OPER", Value::chr("E"));
    ok = beginRun(rt, catcher, dir, "I").empty();
    ok = ok && h_UseAlias(rt, {"grp", "tst"});
    runLog(rt).state(true);
    registerEntityRecord(rt.registry(), def);
    declareBuffer(rt, *def);
  }
  table::Table& tst() { return *entityTable(rt, *def); }
  // Positions on a code and reads it into the buffer.
  bool read(const std::string& code) {
    table::Table& t = tst();
    return t.seek(Value::chr(code), table::SeekMode::Exact).ok() && t.found() &&
           readBuffer(rt, *def);
  }
  void set(const char* field, const char* text) { rt.setVar(def->var(field), Value::chr(text)); }
  Value var(const std::string& field) { return rt.getVar(def->var(field)); }

  Runtime rt;
  EndCatcher catcher{rt};
  EntityRef def = testEntity();
  Runtime::Frame frame{rt, "TEST"};
  bool ok = false;
};

// Runs `work` as another workstation (a process of its own) and waits for it;
// its exit code is work's answer (0 = done as expected).
inline int otherStation(const std::string& dir, const std::function<bool(Station&)>& work) {
  return inOtherStation<Station>(dir, work);
}

inline long liveCount(table::Table& t) {
  long n = 0;
  for ((void)t.goTop(); !t.eof(); (void)t.skip(1)) ++n;
  return n;
}

}  // namespace qv::entity::testing
