// Crash safety of the lot transfer: a worker transfers 4 of the lot of
// receipt 240003 to warehouse 02 and is killed with SIGKILL at a random
// point, many times (a short run under QV_CI=1). After the recovery of the
// next start the receipt and both lots are byte for byte as before, or as
// after the whole transfer, and every index agrees with its table.
#include <gtest/gtest.h>

#include "core/testing/crash_runs.h"
#include "stock/lot_transfer_testkit.h"

namespace qv::stock {
namespace {

using testing::dbfLiveRecords;
using testing::kValidated;
using testing::LotStation;
using testing::LotTransfers;
using testing::recoverAfterKill;

// The heavy label goes by the suite's name.
class HeavyLotTransfers : public LotTransfers {};

TEST_F(HeavyLotTransfers, KilledTransferLeavesBeforeOrAfter) {
  lots.reset();
  const std::string pristine = path, dir = pristine + "_run";
  const std::string tranBefore = dbfLiveRecords(pristine + "/TRAN.DBF");
  const std::string lotsBefore = dbfLiveRecords(pristine + "/LOTM.DBF");
  const int runs = coretest::crashRunCount(8, 60);
  int befores = 0, afters = 0;
  coretest::killedRuns<LotStation>(
      pristine, dir, runs, 20240316, [](LotStation& w) { return w.transfer("01", "02", 4); },
      [&](int run) {
        LotStation w(dir);
        recoverAfterKill(w, run);
        if (::testing::Test::HasFatalFailure()) return;
        if (w.lot("02")) {
          ++afters;
          EXPECT_EQ(w.field("lotm", "STOCI").num(), 4) << "run " << run;
          EXPECT_EQ(w.lotNum("01", "STOCI"), 6) << "run " << run;
          ASSERT_TRUE(w.at(kValidated));
          EXPECT_EQ(w.field("tran", "GEST").str(), "    ") << "run " << run;
        } else {
          ++befores;
          EXPECT_EQ(dbfLiveRecords(dir + "/TRAN.DBF"), tranBefore) << "run " << run;
          EXPECT_EQ(dbfLiveRecords(dir + "/LOTM.DBF"), lotsBefore) << "run " << run;
        }
      });
  EXPECT_EQ(befores + afters, runs);
}

}  // namespace
}  // namespace qv::stock
