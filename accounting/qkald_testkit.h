// Test support of the accounting access: a run of application "M" over the
// demo database (working month June 2024) whose accounting product is the
// stand-in of core/schema_qkald.h, in one of its variants, mapped as the
// start-up maps it; the error messages kept.
//
// Layer: accounting (test support; header only).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "accounting/register_qkald.h"
#include "core/company.h"
#include "core/core_state.h"
#include "core/core_test_util.h"
#include "core/journal_binding.h"
#include "core/register_records.h"
#include "core/schema_demo.h"
#include "core/schema_qkald.h"
#include "core/tables.h"

namespace qv::accounting::testing {

using namespace coretest;

class Qkald : public ::testing::Test {
 protected:
  void start(const schema::QkaldStandIn& variant = {}) {
    ASSERT_TRUE(schema::buildDemoDatabase(d.path, {.month = Date::fromYmd(2024, 6, 1)}).ok());
    if (!defaultVariant(variant)) {
      std::string dir = d.path + "/" + schema::kQkaldDirectory;
      ASSERT_TRUE(Env::posix().removeTree(dir).ok());
      ASSERT_TRUE(schema::buildQkaldStandIn(Env::posix(), dir, variant).ok());
    }
    ASSERT_EQ(beginRun(rt, catcher, d.path, "M"), "");
    ownDataOwner(rt);
    installParamContext(rt);
    registerRecordFunctions(rt.registry());
    RecordsUiHooks hooks;
    hooks.refuse = [this](const std::vector<std::string>& lines) {
      for (const std::string& l : lines) messages.push_back(l);
    };
    setRecordsUiHooks(rt, hooks);
    registerQkaldFunctions(rt.registry());
    rt.registry().addCallable("H_MESERR", [this](Runtime&, Args& a) {
      messages.push_back(a[0].str());
      return Value::chr("");
    });
  }
  // The data and program owners the start-up reads from our company table.
  static void ownDataOwner(Runtime& rt) {
    x_WriteXs(rt, "xSocProg", Value::chr("MERIDIAN TRADE SRL"));
    x_WriteXs(
        rt, "xSocObj",
        Value::array({Value::array({Value::chr("SH_NAME"), Value::chr("MERIDIAN TRADE SRL")})}));
  }
  static bool defaultVariant(const schema::QkaldStandIn& v) {
    return v.units && v.destination && v.programOwner == v.dataOwner;
  }
  bool map() {
    bool ok = false;
    std::string end = catcher.end([&] { ok = mapNow(); });
    EXPECT_EQ(end, "");
    for (const std::string& m : messages) ADD_FAILURE() << m;
    return ok;
  }
  bool mapNow() { return mapAll(rt); }
  static bool mapAll(Runtime& run) {
    auto pair = [](const char* a, const char* b) {
      return Value::array({Value::chr(a), Value::chr(b)});
    };
    std::vector<Value> tables = {pair("stat", "xstat"), pair("apl", "xapl"), pair("comp", "xcom")};
    for (const char* t : {"aart", "acm", "ainr", "cart", "cbal", "cinr", "cm", "cnr1", "cont",
                          "crt1", "tbal", "tfis"})
      tables.push_back(Value::chr(t));
    std::vector<Value> args = {Value::chr("C"), Value::chr("qKALD"),
                               Value::array(std::move(tables)), Value::logical(true)};
    Value ok = run.callFunction("X_MAPW", args);
    return ok.isLogical() && ok.logical();
  }
  Value eval(const std::string& text) { return rt.eval(text); }
  double num(const std::string& text) { return rt.eval(text).num(); }

  TempDir d;
  Runtime rt;
  EndCatcher catcher{rt};
  std::vector<std::string> messages;
};

}  // namespace qv::accounting::testing
