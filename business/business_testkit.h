// Test support of the shared business functions: a run over a fresh demo
// database with the functions registered, the installation's parameter text
// set by the test, tables of later subsystems laid out as fixtures with the
// fields read here, and a headless screen with scripted keys on request.
//
// Layer: business (test support; header only).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "business/register_business.h"
#include "core/core_test_util.h"
#include "core/params.h"
#include "core/schema_demo.h"
#include "core/startup.h"
#include "core/submemo_port.h"
#include "core/testing/fixture_tables.h"
#include "scripts/testing/test_screen.h"

namespace qv::business::testing {

using namespace coretest;  // Fixture, addFixture, EnvVars, fld

class BusinessRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(schema::buildDemoDatabase(d.path).ok());
    fixtures();
    ASSERT_EQ(beginRun(rt, catcher, d.path, "M"), "");
    registerBusinessFunctions(rt.registry());
    setParamContext(rt, {[this] { return stateMemo; }, {}});
    params("");
  }
  void TearDown() override { setParamContext(rt, {}); }
  // Tables a test adds before the run starts.
  virtual void fixtures() {}
  // The parameter text S_PARAM of the state record ("[SECTION]\r\nNAME=value...").
  void params(const std::string& text) {
    std::string container;
    ASSERT_TRUE(subMemoPut(container, kParamSubMemo, text));
    stateMemo = container;
  }
  // A state table that cannot be read.
  void unreadableParams() { stateMemo.reset(); }
  Value eval(const std::string& formula) { return rt.eval(formula, Reach::Script); }
  // "level: text" of the end the formula caused, "" when it returned.
  std::string ends(const std::string& formula) {
    return catcher.end([&] { (void)eval(formula); });
  }
  scripts::testing::RecordingScreen& screen() {
    if (!screen_) screen_ = std::make_unique<scripts::testing::RecordingScreen>(rt);
    return *screen_;
  }
  std::string messageLine() { return screen().tk->term().cells().rowText(screen().tk->maxRow()); }

  TempDir d;
  Runtime rt;
  EndCatcher catcher{rt};
  std::optional<std::string> stateMemo;
  std::unique_ptr<scripts::testing::RecordingScreen> screen_;
};

}  // namespace qv::business::testing
