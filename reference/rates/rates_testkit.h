// Test support of the exchange rates and the bank feed: the demo database
// with a run over it, the reference functions registered, the feed's two
// addresses pointed at a loopback server, and rate files in the bank's shape.
//
// Layer: reference (test support; header only).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/core_test_util.h"
#include "core/params.h"
#include "core/register_records.h"
#include "core/schema_demo.h"
#include "core/submemo_port.h"
#include "core/tables.h"
#include "platform/net/testing/loopback_server.h"
#include "reference/register_reference.h"

namespace qv::reference::testing {

using namespace coretest;

// One Rate: currency, text, multiplier ("" none).
using Rate = std::tuple<std::string, std::string, std::string>;
using Cube = std::pair<std::string, std::vector<Rate>>;  // "aaaa-ll-zz"

inline std::string bankFile(const std::string& published, const std::vector<Cube>& cubes,
                            const std::string& ns = "http://www.bnr.ro/xsd") {
  std::string x = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<DataSet xmlns=\"" + ns +
                  "\">\n<Header><Publisher>National Bank of Romania</Publisher><PublishingDate>" +
                  published + "</PublishingDate><MessageType>DR</MessageType></Header>\n<Body>" +
                  "<Subject>Reference rates</Subject><OrigCurrency>RON</OrigCurrency>\n";
  for (const auto& [day, rates] : cubes) {
    x += "<Cube date=\"" + day + "\">\n";
    for (const auto& [cur, value, mult] : rates)
      x += "<Rate currency=\"" + cur + "\"" + (mult.empty() ? "" : " multiplier=\"" + mult + "\"") +
           ">" + value + "</Rate>\n";
    x += "</Cube>\n";
  }
  return x + "</Body>\n</DataSet>\n";
}

// The real files of the bank, beside the source tree ("" when absent).
inline std::string bankFixtures() {
  return table::testing::fixtureDir("bnr", "README.md");
}

class RatesRun : public ::testing::Test {
 protected:
  void SetUp() override {
    Status built = schema::buildDemoDatabase(d.path);
    ASSERT_TRUE(built.ok()) << built.toString();
    ASSERT_EQ(beginRun(rt, catcher, d.path, "M"), "");
    keepSampleRates();
    registerReferenceFunctions(rt.registry());
    pointFeedAt(server.url("/daily.xml"), server.url("/yearaaaa.xml"));
  }
  void TearDown() override { setParamContext(rt, {}); }
  // The demo's rates of its sample month only: the rows it adds for the
  // working month and the month before depend on today's date.
  void keepSampleRates() {
    Value saved = Value::array();
    ASSERT_TRUE(h_UseAlias(rt, {"csch"}, saved.arrayRef().get(), "E"));
    table::Table* t = coreState(rt).areas.table(coreState(rt).areas.areaOf("csch"));
    ASSERT_NE(t, nullptr);
    for (std::uint32_t r = 1; r <= t->lastRec(); ++r) {
      ASSERT_TRUE(t->goTo(r).ok());
      if (t->get(t->fieldPos("DATAC")).date() > Date::fromYmd(2024, 3, 31)) {
        ASSERT_TRUE(t->deleteRecord().ok());
      }
    }
    ASSERT_TRUE(t->pack().ok());
    h_CloseAlias(rt, nullptr, saved.arrayRef().get());
  }
  // The parameters of section CURS_SCHIMB (and nothing else).
  void pointFeedAt(const std::string& daily, const std::string& yearly) {
    std::string memo;
    ASSERT_TRUE(subMemoPut(
        memo, kParamSubMemo,
        "[CURS_SCHIMB]\r\nBNRLINKULT = \"" + daily + "\"\r\nBNRLINKAN = \"" + yearly + "\"\r\n"));
    ParamContext ctx;
    ctx.stateMemo = [memo]() -> std::optional<std::string> { return memo; };
    ctx.reader = formulaParamReader(rt);
    setParamContext(rt, std::move(ctx));
  }
  table::Table& open(const char* alias) {
    EXPECT_TRUE(h_UseAlias(rt, {alias}));
    return *coreState(rt).areas.table(coreState(rt).areas.areaOf(alias));
  }

  EnvVars station{{"STATION", "T7"}};
  TempDir d;
  Runtime rt;
  EndCatcher catcher{rt};
  net::testing::LoopbackServer server;
};

}  // namespace qv::reference::testing
