// Crash safety of the recoding: a worker recodes twelve items (half of
// them into items that exist, half into new codes) and is killed with
// SIGKILL at a random point, many times (a short run under QV_CI=1). After
// the recovery of the next start each item is wholly old or wholly new:
// its stock lots, exit lots, supplier and customer rows and its catalogue
// row all name the same code.
#include <gtest/gtest.h>

#include <map>

#include "core/testing/crash_runs.h"
#include "entity/record/run_tables.h"
#include "platform/value/text.h"
#include "programs/utility/corrections.h"
#include "stock/stock_testkit.h"

namespace qv::utility {
namespace {

using rundata::text;

constexpr int kItems = 12;

std::string code(char letter, int k) {
  return std::string(1, letter) + std::to_string(100 + k);
}

bool recodeAll(stock::testing::Workstation& w) {
  rundata::closeTables(w.rt, {"lotm", "tran"});
  if (!holdRecodingTables(w.rt, 0)) return false;
  bool ok = true;
  for (int k = 0; k < kItems && ok; ++k)
    ok = recodeItem(w.rt, code('A', k), code('B', k), true, {}).finished;
  releaseRecodingTables(w.rt);
  return ok;
}

class HeavyRecoding : public stock::testing::Receipts {};

TEST_F(HeavyRecoding, KilledRecodingLeavesEachItemWholeOldOrNew) {
  for (int k = 0; k < kItems; ++k) {
    const std::string a = code('A', k), b = code('B', k);
    ws->append("nomm", {{"COD", Value::chr(a)}, {"DENUM", Value::chr("Articol")}});
    if (k % 2 == 0) ws->append("nomm", {{"COD", Value::chr(b)}, {"DENUM", Value::chr("Articol")}});
    for (int r = 0; r < 3; ++r) {
      const std::string receipt = std::to_string(900000 + k * 10 + r);
      ws->append("lotm", {{"NRTRAN", Value::chr(receipt)},
                          {"CODMAT", Value::chr(a)},
                          {"GEST", Value::chr("01")},
                          {"STOCI", Value::num(5)},
                          {"IESIRI", Value::num(1)}});
      ws->append("facr", {{"TIP", Value::chr("FAC")},
                          {"NRFAC", Value::chr(std::to_string(800000 + k * 10 + r))},
                          {"CODMAT", Value::chr(a)},
                          {"GEST", Value::chr("01")},
                          {"NRTRAN", Value::chr(receipt)},
                          {"CANT", Value::num(1)}});
    }
    ws->append(
        "furn",
        {{"FURN", Value::chr("0001")}, {"GRUPA", Value::chr("G")}, {"VELTO", Value::chr(a)}});
    ws->append(
        "clie",
        {{"CLIE", Value::chr("0001")}, {"GRUPA", Value::chr("G")}, {"VELTO", Value::chr(a)}});
  }
  ws.reset();
  const std::string pristine = path, dir = pristine + "_run";
  const int runs = coretest::crashRunCount(6, 40);
  coretest::killedRuns<stock::testing::Workstation>(
      pristine, dir, runs, 20240316, recodeAll, [&](int run) {
        stock::testing::Workstation w(dir);
        ASSERT_TRUE(w.ok);
        // As at a start: the journal is rolled back before the tables are
        // opened, so the rollback rebuilds the indexes of what it restored.
        rundata::closeTables(w.rt, {"lotm", "tran"});
        TransactionInfo info;
        if (runJournal(w.rt).exists(kTransactionName, &info).value_or(false)) {
          ASSERT_TRUE(runJournal(w.rt).rollback().value_or(false)) << "run " << run;
        }
        std::map<std::string, int> seen;  // "alias:code" -> rows
        for (const auto& [alias, field] :
             std::vector<std::pair<const char*, const char*>>{{"nomm", "COD"},
                                                              {"lotm", "CODMAT"},
                                                              {"facr", "CODMAT"},
                                                              {"furn", "VELTO"},
                                                              {"clie", "VELTO"}}) {
          ASSERT_TRUE(h_UseAlias(w.rt, {alias}));
          table::Table& t = w.t(alias);
          EXPECT_TRUE(t.verifyIndexes().ok()) << alias << " run " << run;
          (void)t.setOrder(0);
          for ((void)t.goTop(); !t.eof(); (void)t.skip(1))
            if (!t.deleted()) ++seen[std::string(alias) + ":" + trimBlanks(text(t, field))];
        }
        for (int k = 0; k < kItems; ++k) {
          const std::string a = code('A', k);
          const bool old = seen["nomm:" + a] == 1;
          const int lots = old ? 3 : 0, lists = old ? 1 : 0;
          EXPECT_EQ(seen["lotm:" + a], lots) << a << " run " << run;
          EXPECT_EQ(seen["facr:" + a], lots) << a << " run " << run;
          EXPECT_EQ(seen["furn:" + a], lists) << a << " run " << run;
          EXPECT_EQ(seen["clie:" + a], lists) << a << " run " << run;
          EXPECT_EQ(seen["lotm:" + code('B', k)], 3 - lots) << a << " run " << run;
          EXPECT_EQ(seen["nomm:" + code('B', k)], old ? k % 2 == 0 : 1) << a << " run " << run;
        }
      });
}

}  // namespace
}  // namespace qv::utility
