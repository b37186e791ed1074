// Test support of the definable-file engine: a run over a fresh demo
// database with the engine's functions registered, field definitions and
// formulas written into cmps and cmpf, definable files catalogued (their
// data files made by the engine from the definitions), and the registry
// X_FISIERE laid out as an edition builds it; the run's messages caught
// and data files opened as the browse has them.
//
// Layer: definable (test support; header only).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/core_state.h"
#include "core/core_test_util.h"
#include "core/interaction.h"
#include "core/register_core.h"
#include "core/register_dates.h"
#include "core/schema_build.h"
#include "core/schema_demo.h"
#include "core/tables.h"
#include "definable/definitions.h"
#include "definable/layout.h"
#include "definable/register_definable.h"
#include "platform/table/formula/formula_binding.h"
#include "platform/value/text.h"

namespace qv::definable::testing {

using namespace coretest;  // TempDir, EndCatcher, beginRun
using schema::Row;

// A cmps row: code, type, width, decimals and further columns.
inline Row field(const char* code, const char* type, int width, int dec = 0, Row more = {}) {
  Row r = {{"COMP", Value::chr(code)},
           {"TIP", Value::chr(type)},
           {"LGE", Value::num(width)},
           {"LGZ", Value::num(dec)},
           {"DESCH", Value::logical(true)}};
  r.insert(r.end(), more.begin(), more.end());
  return r;
}
// A cmpf row: field code, condition value (padded; "~" = catch-all) and formula.
inline Row formula(const char* code, const std::string& cond, const char* text,
                   const char* fexp = "  ") {
  std::string tipf = cond == "~" ? std::string(30, '~') : cond;
  return {{"COMP", Value::chr(code)},
          {"FEXP", Value::chr(fexp)},
          {"TIPF", Value::chr(tipf)},
          {"FCALC", Value::chr(text)}};
}

// A tfl row of file C3: kind, number, name and further columns.
inline Row definition(const char* ord, const char* nr, const char* name, Row more = {}) {
  Row r = {{"FIS", Value::chr("C3")},
           {"ORD", Value::chr(ord)},
           {"TIP", Value::chr(kindName(ord))},
           {"NR", Value::chr(nr)},
           {"DENUM", Value::chr(name)}};
  r.insert(r.end(), more.begin(), more.end());
  return r;
}

// A definable file of the catalogue: alias, file name, titles, index keys.
struct FileEntry {
  const char* alias;
  const char* name;
  const char* plural;
  const char* singular;
  std::vector<std::string> keys;
};

inline void catalogueFile(const std::string& dir, const FileEntry& f) {
  std::unique_ptr<table::Table> files;
  ASSERT_TRUE(
      table::Table::open(Env::posix(), dir + "/FILES.DBF", {true, false}, nullptr, &files).ok());
  // A file the demo catalogues already is described anew in its row.
  std::uint32_t listed = 0;
  for (Status st = files->goTop(); st.ok() && !files->eof(); st = files->skip(1))
    if (!files->deleted() &&
        rtrimBlanks(files->get(files->fieldPos("ALIAS")).str()) == rtrimBlanks(f.alias))
      listed = files->recNo();
  if (listed) {
    ASSERT_TRUE(files->goTo(listed).ok());
    for (int i = 1; i <= 8; ++i)
      for (const char* k : {"INDF", "INDK"})
        ASSERT_TRUE(files->put(files->fieldPos(k + std::to_string(i)), Value::chr("")).ok());
  } else {
    ASSERT_TRUE(files->append().ok());
  }
  Row row = {{"ALIAS", Value::chr(f.alias)},
             {"NAME", Value::chr(f.name)},
             {"USER", Value::chr(f.plural)},
             {"USER_SG", Value::chr(f.singular)}};
  for (std::size_t i = 0; i < f.keys.size(); ++i) {
    row.push_back({"INDF" + std::to_string(i + 1), Value::chr(f.name + std::to_string(i + 1))});
    row.push_back({"INDK" + std::to_string(i + 1), Value::chr(f.keys[i])});
  }
  for (const auto& [k, v] : row) ASSERT_TRUE(files->put(files->fieldPos(k), v).ok()) << k;
  ASSERT_TRUE(files->close().ok());
}

// Starts a run over dir as a workstation does: the engine's functions
// registered and X_FISIERE holding the codes with their catalogue names.
// The end text ("" when the start went through).
inline std::string startRun(Runtime& rt, EndCatcher& catcher, const std::string& dir,
                            const std::vector<const char*>& codes) {
  std::string end = beginRun(rt, catcher, dir, "M");
  if (!end.empty()) return end;
  registerCoreFunctions(rt.registry());
  table::registerTableFunctions(rt.registry());
  registerDateFunctions(rt.registry());
  registerDefinableFunctions(rt.registry());
  std::vector<Value> files;
  for (const char* code : codes)
    files.push_back(
        Value::array({Value::chr(code), Value::chr(""), Value::chr(""), Value(), Value::num(0)}));
  rt.declarePublic("X_FISIERE", Value::array(std::move(files)));
  rt.declarePublic("X_INDEX", Value::num(0));
  rt.declarePublic("X_FIL", Value::num(0));
  return catcher.end([&] {
    if (!rt.eval("SAL_GETNAMEXFIS()", Reach::Script).logical()) throw Ended{1, "no names"};
  });
}

class DefinableRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(schema::buildDemoDatabase(d.path).ok());
    fixtures();
    ASSERT_EQ(startRun(rt, catcher, d.path, registry()), "");
  }
  // The definitions and catalogue rows a test adds before the run starts.
  virtual void fixtures() {}
  // The codes of X_FISIERE.
  virtual std::vector<const char*> registry() { return {"C3", "X3"}; }
  // The field definitions and formulas of the test's files, in place of
  // the demo's rows of the same files.
  void definitions(const std::vector<Row>& cmps, const std::vector<Row>& cmpf = {}) {
    std::set<std::string> files;
    for (const Row& r : cmps)
      for (const auto& [k, v] : r)
        if (k == "COMP" && v.isText()) files.insert(v.str().substr(0, 2));
    for (const char* alias : {"cmps", "cmpf"}) {
      std::unique_ptr<table::Table> t;
      ASSERT_TRUE(
          schema::openForBuild(Env::posix(), d.path, *schema::findTable(alias), &t, "").ok());
      bool dropped = false;
      for (Status st = t->goTop(); st.ok() && !t->eof(); st = t->skip(1))
        if (files.count(t->get(t->fieldPos("COMP")).str().substr(0, 2))) {
          ASSERT_TRUE(t->deleteRecord().ok());
          dropped = true;
        }
      if (dropped) {
        ASSERT_TRUE(t->pack().ok());
      }
      ASSERT_TRUE(t->close().ok());
    }
    ASSERT_TRUE(schema::fillRows(Env::posix(), d.path, "cmps", cmps).ok());
    ASSERT_TRUE(schema::fillRows(Env::posix(), d.path, "cmpf", cmpf).ok());
  }
  Value eval(const std::string& formula) { return rt.eval(formula, Reach::Script); }
  // "level: text" of the end the formula caused, "" when it returned.
  std::string ends(const std::string& formula) {
    return catcher.end([&] { (void)eval(formula); });
  }
  // The messages the run shows go to `shown`.
  void catchMessages() {
    CoreUiHooks h;
    h.message = [this](std::string_view m) { shown.emplace_back(m); };
    setCoreUiHooks(rt, h);
  }
  // Each definable file's data file made and opened shared, as the browse
  // has them (a failure fails the test).
  void openDataFiles(std::initializer_list<const char*> aliases) {
    ASSERT_EQ(catcher.end([&] {
      for (const char* alias : aliases)
        if (!ensureDataFile(rt, alias) || !h_UseAlias(rt, {alias})) throw Ended{1, alias};
    }),
              "");
  }
  // The open table of an alias (nullptr when it is not open).
  table::Table* area(const char* alias) {
    return coreState(rt).areas.table(coreState(rt).areas.areaOf(alias));
  }

  TempDir d;
  Runtime rt;
  EndCatcher catcher{rt};
  std::vector<std::string> shown;
};

// Another workstation over the same data directory (for inOtherStation):
// in batch mode, so a lock refused after the retries answers Abandon.
struct Station {
  explicit Station(const std::string& dir) {
    ok = startRun(rt, catcher, dir, {"C3", "X3"}).empty();
    rt.declarePublic("APELBAT", Value::logical(true));
  }
  Value eval(const std::string& formula) { return rt.eval(formula, Reach::Script); }
  Runtime rt;
  EndCatcher catcher{rt};
  bool ok = false;
};

}  // namespace qv::definable::testing
