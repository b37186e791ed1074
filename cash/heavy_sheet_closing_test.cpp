// Sheet closing under real processes: a closing killed with SIGKILL at a
// random point leaves, once the next start rolled the journal back, the
// sheet open with its rows untouched, or closed with its revaluation row
// and balance row both written.
#include <gtest/gtest.h>

#include "cash/sheet_closing.h"
#include "cash/sheet_testkit.h"
#include "core/testing/crash_runs.h"

namespace qv::cash {
namespace {

using testing::Station;

class HeavySheetClosing : public testing::Sheets {};

TEST_F(HeavySheetClosing, KilledClosingLeavesOpenOrClosedAndRevalued) {
  euroSheet(4950);
  ws.reset();
  const std::string pristine = path, dir = pristine + "_run";
  const std::string before = incRecords();
  const int runs = coretest::crashRunCount(8, 60);
  int opens = 0, closes = 0;
  coretest::killedRuns<Station>(
      pristine, dir, runs, 20240331,
      [](Station& w) { return closeSheet(w.rt, "MIB  ", "240001").closed; },
      [&](int run) {
        Station w(dir);
        ASSERT_TRUE(w.ok);
        Journal& j = runJournal(w.rt);
        TransactionInfo info;
        if (j.exists(kTransactionName, &info).value_or(false)) {
          ASSERT_TRUE(j.rollback().value_or(false)) << "run " << run;
        }
        EXPECT_TRUE(w.t("inc").verifyIndexes().ok()) << "run " << run;
        if (w.row("MIB  240001S")) {
          ++closes;
          EXPECT_EQ(w.num("SUMA"), 4975) << "run " << run;
          ASSERT_TRUE(w.row("MIB  240001I20240331")) << "run " << run;
          EXPECT_EQ(w.str("TIPDOC"), "REEV ") << "run " << run;
          EXPECT_EQ(w.num("SUMA"), 25) << "run " << run;
        } else {
          ++opens;
          EXPECT_EQ(testing::dbfLiveRecords(dir + "/INC.DBF"), before) << "run " << run;
        }
      });
  EXPECT_EQ(opens + closes, runs);
}

}  // namespace
}  // namespace qv::cash
