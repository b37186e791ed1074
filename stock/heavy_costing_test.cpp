// Crash safety of the monthly costing: a worker costs a month of 40 sale
// documents and is killed with SIGKILL at a random point, many times (a
// short run under QV_CI=1). After the recovery of the next start the exit
// documents and their lines are byte for byte as before, or as after the
// whole costing.
#include <gtest/gtest.h>

#include "core/testing/crash_runs.h"
#include "stock/costing.h"
#include "stock/stock_cards_testkit.h"

namespace qv::stock::testing {
namespace {

class HeavyCosting : public StockCards {};

bool costTheMonth(CardStation& w) {
  CardPeriod p;
  return costingRefusal(w.rt, &p) == CostingStop::None && costMonthly(w.rt, p).done;
}

TEST_F(HeavyCosting, KilledCostingLeavesBeforeOrAfter) {
  cardSettings("CRIT_CMPL = .T.");
  receipt("900001", ymd(2024, 2, 10));
  lot("900001", "ART1", "01", 100, 5.00);
  receipt("900002", ymd(2024, 3, 5));
  lot("900002", "ART1", "01", 100, 7.00);
  for (int i = 0; i < 40; ++i) {
    char nr[8];
    std::snprintf(nr, sizeof nr, "%06d", i + 1);
    document(nr, ymd(2024, 3, 6 + i % 20));
    line(nr, "ART1", "01", i % 2 ? "900001" : "900002", 1 + i % 3, i % 2 ? 5.00 : 7.00);
  }
  ASSERT_TRUE(extractByAccount(ws->rt, march()).done);
  ws.reset();
  const std::string pristine = path, dir = pristine + "_run", after = pristine + "_after";
  Env& env = Env::posix();
  const std::string facBefore = dbfLiveRecords(pristine + "/FAC.DBF");
  const std::string facrBefore = dbfLiveRecords(pristine + "/FACR.DBF");
  ASSERT_TRUE(coretest::copyTree(env, pristine, after).ok());
  {
    CardStation w(after);
    ASSERT_TRUE(w.ok);
    ASSERT_TRUE(costTheMonth(w));
  }
  const std::string facAfter = dbfLiveRecords(after + "/FAC.DBF");
  const std::string facrAfter = dbfLiveRecords(after + "/FACR.DBF");
  ASSERT_NE(facrAfter, facrBefore);
  const int runs = coretest::crashRunCount(8, 60);
  int befores = 0, afters = 0;
  coretest::killedRuns<CardStation>(pristine, dir, runs, 20240331, costTheMonth, [&](int run) {
    CardStation w(dir);
    ASSERT_TRUE(w.ok);
    Journal& j = runJournal(w.rt);
    TransactionInfo info;
    if (j.exists(kTransactionName, &info).value_or(false)) {
      ASSERT_TRUE(j.rollback().value_or(false)) << "run " << run;
    }
    const std::string fac = dbfLiveRecords(dir + "/FAC.DBF");
    const std::string facr = dbfLiveRecords(dir + "/FACR.DBF");
    if (facr == facrBefore) {
      ++befores;
      EXPECT_EQ(fac, facBefore) << "run " << run;
    } else {
      ++afters;
      EXPECT_EQ(facr, facrAfter) << "run " << run;
      EXPECT_EQ(fac, facAfter) << "run " << run;
    }
  });
  EXPECT_EQ(befores + afters, runs);
}

}  // namespace
}  // namespace qv::stock::testing
