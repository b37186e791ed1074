// Test support of the document and journal types: a workstation over the
// demo database with the types registered, helpers to add rows and read or
// save through the record protocol, and other workstations as forked
// processes.
//
// Layer: scripts/doctypes (test support; header only).
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <string>

#include "core/access.h"
#include "core/core_test_util.h"
#include "core/interaction.h"
#include "core/oplog.h"
#include "core/register_records.h"
#include "core/schema_demo.h"
#include "core/startup.h"
#include "core/tables.h"
#include "core/testing/other_station.h"
#include "core/textutil.h"
#include "entity/record/buffer.h"
#include "entity/record/lookup.h"
#include "entity/record/record_protocol.h"
#include "entity/record/register_record.h"
#include "scripts/doctypes/entities.h"
#include "scripts/doctypes/register_doctypes.h"
#include "scripts/doctypes/sections.h"

namespace qv::doctypes::testing {

using namespace coretest;

// One workstation over a data directory, application "M".
struct Workstation {
  explicit Workstation(const std::string& dir) {
    ok = beginRun(rt, catcher, dir, "M").empty();
    runLog(rt).state(true);
    registerRecordFunctions(rt.registry());
    registerDocTypeFunctions(rt.registry());
    // No passwords: every access check lets the tests through.
    AccessHooks ah;
    ah.passwords = [](const std::string&) {
      return std::optional<StoredPasswords>(StoredPasswords{});
    };
    setAccessHooks(rt, ah);
  }
  table::Table* open(const std::string& alias) {
    auto& areas = coreState(rt).areas;
    if (!areas.areaOf(alias) && !h_UseAlias(rt, {alias})) return nullptr;
    return areas.table(areas.areaOf(alias));
  }
  // Positions the table on a key of order 1 and reads it into the buffer.
  bool read(const entity::EntityDef& def, const std::string& key) {
    table::Table* t = open(def.alias);
    if (!t) return false;
    (void)t->setOrder(1);
    (void)t->seek(Value::chr(key), table::SeekMode::Exact);
    return t->found() && !t->eof() && entity::readBuffer(rt, def);
  }
  // A new record from the defaults and `values`, saved.
  entity::Result add(const entity::EntityDef& def, const std::map<std::string, Value>& values) {
    open(def.alias);
    entity::initBuffer(rt, def);
    for (const auto& [field, v] : values) rt.setVar(def.var(field), v);
    for (const entity::RelatedRow& r : def.related)
      (void)entity::captureRelated(rt, r, rt.getVar(def.var(r.keyField)).str());
    return entity::saveAdd(rt, def);
  }
  Value eval(const std::string& f) { return rt.eval(f, Reach::Script); }

  Runtime rt;
  EndCatcher catcher{rt};
  entity::EntityRef tdoc = docTypeEntity(), tjur = journalEntity();
  Runtime::Frame frame{rt, "TEST"};
  bool ok = false;
  bool buffers = [this] {
    rt.declarePrivate("X_OPER", Value::chr("E"));
    entity::declareBuffer(rt, *tdoc);
    entity::declareBuffer(rt, *tjur);
    return true;
  }();
};

// The demo database and one workstation over it; no passwords.
class DocTypes : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(schema::buildDemoDatabase(d.path).ok());
    ws = std::make_unique<Workstation>(d.path);
    ASSERT_TRUE(ws->ok);
  }
  void TearDown() override { ws.reset(); }
  // A document type added with its sections (a container built here).
  void addType(const std::string& journal, const std::string& code, const std::string& model,
               const std::string& descr = "", const std::string& ok = "") {
    std::map<std::string, Value> v{{"NRJUR", Value::chr(journal)},
                                   {"COD", Value::chr(code)},
                                   {"MODEL", Value::chr(model)},
                                   {"DENUM", Value::chr("Tip " + code)},
                                   {"DESCR", Value::memo(descr)}};
    if (!ok.empty()) v["OK"] = Value::chr(ok);
    // The page format of the container is the one saved (the model rule
    // writes it from the buffer).
    const PageFormat page = readPageFormat(sectionOf(descr, kPageDescr));
    for (std::size_t i = 0; i < page.size(); ++i)
      v[std::string(kPageVars[i]).substr(5)] = Value::num(page[i]);
    entity::Result r = ws->add(*ws->tdoc, v);
    ASSERT_TRUE(r.ok()) << r.message;
  }

  TempDir d;
  std::unique_ptr<Workstation> ws;
};

// DocTypes that keeps the messages the run shows (the core's message hook).
class Messages : public DocTypes {
 protected:
  void SetUp() override {
    DocTypes::SetUp();
    CoreUiHooks h;
    h.message = [this](std::string_view t) { messages.emplace_back(t); };
    setCoreUiHooks(ws->rt, h);
  }
  void TearDown() override {
    setCoreUiHooks(ws->rt, {});
    DocTypes::TearDown();
  }
  std::vector<std::string> messages;
};

// Runs `work` as another workstation (a process of its own) and waits for
// it; its exit code is work's answer (0 = done as expected).
inline int otherStation(const std::string& dir, const std::function<bool(Workstation&)>& work) {
  return inOtherStation<Workstation>(dir, work);
}

}  // namespace qv::doctypes::testing
