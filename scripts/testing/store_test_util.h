// Test helpers of the command store and the interpreter: a runtime with the
// script functions, a gcmd table in a temporary directory registered in the
// catalogue, and rows written through the table engine.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/core_state.h"
#include "core/schema.h"
#include "platform/os/env.h"
#include "platform/table/table.h"
#include "platform/table/test_util.h"
#include "scripts/bindings/register_scripts.h"
#include "scripts/interpreter/interpreter.h"
#include "scripts/store/command_store.h"

namespace qv::scripts::testing {

struct Cmd {
  std::string code, name, text;
  bool open = true;
  std::string applications;
  std::array<std::string, 4> explanations{};
};

// A runtime with the script functions; messages and Esc go through hooks the
// test reads.
struct ScriptRun {
  Runtime rt;
  std::vector<std::string> messages;
  int escAfter = -1;  // Esc after this many polls (-1: never)

  ScriptRun() {
    registerScriptFunctions(rt);
    auto& ih = interpreterHooks(rt);
    ih.message = [this](const std::string& m) { messages.push_back(m); };
    ih.escPressed = [this] { return escAfter >= 0 && escAfter-- == 0; };
    commandStoreHooks(rt).message = [this](const std::string& m) { messages.push_back(m); };
    rt.declarePublic("RES", Value::chr(""));
    rt.declarePublic("H_APPLCODE", Value::chr("M"));
  }
  std::string res() const { return rt.getVar("RES").str(); }
};

// A gcmd table in a temporary directory, registered as catalogue entry 1.
struct CommandTable {
  table::testing::TempDir dir;
  std::string file() const { return dir.path + "/GCMD"; }

  void create(Runtime& rt, const std::vector<Cmd>& rows) {
    ASSERT_TRUE(
        table::Table::create(Env::posix(), file() + ".DBF", schema::structureOf("gcmd")).ok());
    append(rows);
    CatalogueEntry e;
    e.alias = "gcmd";
    e.dir = dir.path + "/";
    e.file = file();
    e.title = "Comenzi";
    auto& reg = coreState(rt).registry;
    reg.push_back(e);
    setSlot(rt, "gcmd", static_cast<int>(reg.size()));
  }

  void append(const std::vector<Cmd>& rows) {
    std::unique_ptr<table::Table> t;
    ASSERT_TRUE(table::Table::open(Env::posix(), file() + ".DBF", {true, false}, nullptr, &t).ok());
    for (const auto& c : rows) {
      ASSERT_TRUE(t->append().ok());
      ASSERT_TRUE(t->put(t->fieldPos("COD"), Value::chr(c.code)).ok());
      ASSERT_TRUE(t->put(t->fieldPos("NUME"), Value::chr(c.name)).ok());
      ASSERT_TRUE(t->put(t->fieldPos("APLIC"), Value::chr(c.applications)).ok());
      for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(t->put(t->fieldPos("EXPL" + std::to_string(i + 1)),
                           Value::chr(c.explanations[static_cast<std::size_t>(i)]))
                        .ok());
      ASSERT_TRUE(t->put(t->fieldPos("DESCH"), Value::logical(c.open)).ok());
      ASSERT_TRUE(t->put(t->fieldPos("CMD"), Value::memo(c.text)).ok());
      ASSERT_TRUE(t->flush().ok());
    }
    ASSERT_TRUE(t->close().ok());
  }
};

}  // namespace qv::scripts::testing
