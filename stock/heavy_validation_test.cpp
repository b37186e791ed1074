// Crash safety of the receipt validation: a worker validates a receipt of
// 50 lots and is killed with SIGKILL at a random point, many times (a short
// run under QV_CI=1). After the recovery of the next start the header and
// every lot are byte for byte as before, or as after a complete validation,
// and every index agrees with its table.
#include <gtest/gtest.h>

#include "core/testing/crash_runs.h"
#include "stock/receipt_validation.h"
#include "stock/stock_testkit.h"

namespace qv::stock {
namespace {

using testing::dbfRecords;
using testing::kInternal;
using testing::Receipts;
using testing::recoverAfterKill;
using testing::Workstation;

constexpr int kLots = 50;

// 50 items and a lot of each on the internal receipt.
void fiftyLots(Workstation& w) {
  for (int i = 1; i < kLots; ++i) {
    const std::string code = "ART" + std::to_string(100 + i);
    w.append("nomm", {{"COD", Value::chr(code)},
                      {"DENUM", Value::chr("Articol " + code)},
                      {"UM", Value::chr("BUC")},
                      {"TVA", Value::num(19)}});
    w.append("lotm", {{"NRTRAN", Value::chr(kInternal)},
                      {"CODMAT", Value::chr(code)},
                      {"GEST", Value::chr("01")},
                      {"TIP", Value::chr("C")},
                      {"PACH", Value::num(10 + i)},
                      {"STOCI", Value::num(i)}});
  }
}

// The heavy label goes by the suite's name.
class HeavyReceipts : public Receipts {};

TEST_F(HeavyReceipts, KilledValidationLeavesBeforeOrAfter) {
  fiftyLots(*ws);
  ws.reset();
  const std::string pristine = path, dir = pristine + "_run";
  const std::string before = dbfRecords(pristine + "/TRAN.DBF");
  const std::string lotsBefore = dbfRecords(pristine + "/LOTM.DBF");
  const int runs = coretest::crashRunCount(8, 60);
  int befores = 0, afters = 0;
  coretest::killedRuns<Workstation>(
      pristine, dir, runs, 20240315,
      [](Workstation& w) { return w.at(kInternal) && tranValid(w.rt, kValidate); },
      [&](int run) {
        Workstation w(dir);
        recoverAfterKill(w, run);
        if (::testing::Test::HasFatalFailure()) return;
        ASSERT_TRUE(w.at(kInternal));
        if (w.field("tran", "STARE").str() == "V  ") {
          ++afters;
          EXPECT_EQ(w.field("tran", "NB_UPD").num(), 1);
          table::Table& lots = w.t("lotm");
          (void)lots.setOrder(4);
          int n = 0;
          for ((void)lots.seek(Value::chr(kInternal), table::SeekMode::Soft);
               !lots.eof() && lots.get(lots.fieldPos("NRTRAN")).str() == kInternal;
               (void)lots.skip(1), ++n) {
            EXPECT_EQ(w.field("lotm", "NB_UPD").num(), 1) << "run " << run;
            EXPECT_EQ(w.field("lotm", "PCONT").num(), w.field("lotm", "PACH").num());
          }
          EXPECT_EQ(n, kLots);
        } else {
          ++befores;
          EXPECT_EQ(dbfRecords(dir + "/TRAN.DBF"), before) << "run " << run;
          EXPECT_EQ(dbfRecords(dir + "/LOTM.DBF"), lotsBefore) << "run " << run;
        }
      });
  EXPECT_EQ(befores + afters, runs);
}

}  // namespace
}  // namespace qv::stock
