// INC_VALID under real processes: a validation killed with SIGKILL at a
// random point leaves, once the next start rolled the journal back, the row
// and the invoice as before or as after a whole validation; eight
// workstations validating collections of one invoice at once leave its
// VALPLA and TVAI equal to the sums of the validated rows.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include "cash/register_cash.h"
#include "cash/row_validation.h"
#include "cash/row_validation_testkit.h"
#include "core/testing/crash_runs.h"

namespace qv::cash {
namespace {

using testing::IncRow;
using testing::Valid;

// A workstation of its own process with the register's functions.
struct CashStation : invoicing::testing::Station {
  // The base constructor opens the station and sets ok; only then are the cash functions
  // registered and the three aliases opened, and ok ends false if either opening failed.
  explicit CashStation(const std::string& dir) : Station(dir) {
    if (!ok) return;
    registerCashFunctions(rt.registry());
    ok = h_UseAlias(rt, {"tdoc", "tjur", "inc"});
  }
  // INC_VALID on a row.
  bool validate(std::uint32_t recno) {
    // incValid gets no record number, so the row is positioned and its area selected before the
    // call.
    table::Table& inc = t("inc");
    if (!inc.goTo(recno).ok()) return false;
    auto& areas = coreState(rt).areas;
    areas.select(areas.areaOf("inc"));
    return incValid(rt, kValidated);
  }
  // Reads one field of invoice 000500 through order 5; the seek result is dropped, so the caller
  // must have added that invoice.
  double fac(const char* name) {
    table::Table& f = t("fac");
    (void)f.setOrder(5);
    (void)f.seek(Value::chr("MVF  000500"), table::SeekMode::Exact);
    return field("fac", name).num();
  }
};

// Plays the part of the next start: a journal left by a killed run is rolled back, then the
// indexes are checked. A failed ASSERT leaves only this helper, so the caller has to test
// HasFatalFailure itself.
void recover(CashStation& w, int run) {
  ASSERT_TRUE(w.ok);
  Journal& j = runJournal(w.rt);
  TransactionInfo info;
  if (j.exists(kTransactionName, &info).value_or(false)) {
    ASSERT_TRUE(j.rollback().value_or(false)) << "run " << run;
  }
  for (const char* alias : {"inc", "fac"})
    EXPECT_TRUE(w.t(alias).verifyIndexes().ok()) << alias << " run " << run;
}

class HeavyIncValid : public Valid {};

TEST_F(HeavyIncValid, KilledValidationLeavesBeforeOrAfter) {
  addInvoice({.optva = "Iz", .lei = 1190, .vat = 190});
  const std::uint32_t r = addIncRow({.lei = 595});
  // Closes the fixture before its directory serves as the pristine copy. The framework calls
  // TearDown again after the body, so it has to bear being run twice.
  TearDown();
  const std::string pristine = path, dir = pristine + "_run";
  // Both files are joined in one string, so a change to either of them alone breaks the later
  // comparison.
  const std::string before = stock::testing::dbfRecords(pristine + "/INC.DBF") +
                             stock::testing::dbfRecords(pristine + "/FAC.DBF");
  const int runs = coretest::crashRunCount(8, 60);
  int befores = 0, afters = 0;
  coretest::killedRuns<CashStation>(
      pristine, dir, runs, 20240310, [r](CashStation& w) { return w.validate(r); },
      [&](int run) {
        CashStation w(dir);
        recover(w, run);
        if (::testing::Test::HasFatalFailure()) return;
        (void)w.t("inc").goTo(r);
        // The row's state tells which side of the commit the kill fell on. A whole validation of
        // 595 out of 1190 takes 595 * 190 / 1190 = 95 of VAT, on the row and on the invoice alike.
        if (w.field("inc", "STARE").str() == "V  ") {
          ++afters;
          EXPECT_EQ(w.field("inc", "SUMAFAC").num(), 595) << "run " << run;
          EXPECT_EQ(w.field("inc", "TVAIP").num(), 95) << "run " << run;
          EXPECT_EQ(w.fac("VALPLA"), 595) << "run " << run;
          EXPECT_EQ(w.fac("TVAI"), 95) << "run " << run;
        } else {
          ++befores;
          EXPECT_EQ(stock::testing::dbfRecords(dir + "/INC.DBF") +
                        stock::testing::dbfRecords(dir + "/FAC.DBF"),
                    before)
              << "run " << run;
        }
      });
  // A run whose check stopped early was counted on neither side, so the sum would fall short.
  EXPECT_EQ(befores + afters, runs);
}

TEST_F(HeavyIncValid, EightStationsCollectOneInvoice) {
  constexpr int kStations = 8;
  const int perStation = Env::posix().variable("QV_CI") ? 2 : 5;
  addInvoice({.optva = "Iz", .lei = 100000, .vat = 15966.39});
  std::vector<std::uint32_t> rows;
  // The amounts differ by row, so a lost update shows in the sum. With 40 rows they total 4000 +
  // 7.31 * 780 = 9701.80, well under the invoice's 100000.
  for (int i = 0; i < kStations * perStation; ++i)
    rows.push_back(addIncRow({.number = std::to_string(240100 + i), .lei = 100.0 + i * 7.31}));
  TearDown();
  std::vector<pid_t> children;
  for (int s = 0; s < kStations; ++s) {
    pid_t pid = ::fork();
    if (pid == 0) {
      // Exit codes: 0 all rows validated, 1 a row refused, 2 the station did not open. The inner
      // block closes the station first, because _exit runs no destructors.
      int code = 0;
      {
        CashStation w(path);
        if (!w.ok) code = 2;
        // Each child has its own slice: with 5 rows per station, child 2 takes rows 10 to 14. They
        // compete for the invoice, not for a row.
        for (int i = 0; code == 0 && i < perStation; ++i)
          if (!w.validate(rows[s * perStation + i])) code = 1;
      }
      ::_exit(code);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  CashStation w(path);
  ASSERT_TRUE(w.ok);
  double settled = 0, vat = 0;
  int validated = 0;
  for (std::uint32_t r : rows) {
    (void)w.t("inc").goTo(r);
    if (w.field("inc", "STARE").str() != "V  ") continue;
    ++validated;
    // Rounding at each addition keeps binary residue out of the exact comparison with the stored
    // totals.
    settled = roundDecimal(settled + w.field("inc", "SUMAFAC").num(), 2);
    vat = roundDecimal(vat + w.field("inc", "TVAIP").num(), 2);
  }
  EXPECT_EQ(validated, kStations * perStation);
  EXPECT_EQ(w.fac("VALPLA"), settled);
  EXPECT_EQ(w.fac("TVAI"), vat);
  // The invoice's update counter must have moved once per validated row.
  EXPECT_EQ(w.fac("NB_UPD"), validated);
}

// Four workstations validate the same row at once: one does, the others are
// refused, and the invoice is settled once.
TEST_F(HeavyIncValid, OneRowValidatedByFourStationsSettlesOnce) {
  addInvoice({.optva = "Iz", .lei = 1190, .vat = 190});
  const std::uint32_t r = addIncRow({.lei = 595});
  TearDown();
  std::vector<pid_t> children;
  for (int s = 0; s < 4; ++s) {
    pid_t pid = ::fork();
    if (pid == 0) {
      int code = 2;
      {
        CashStation w(path);
        if (w.ok) code = w.validate(r) ? 0 : 1;
      }
      ::_exit(code);
    }
    children.push_back(pid);
  }
  int done = 0;
  for (pid_t pid : children) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A refusal (1) is expected from the losers, but a station that failed to open (2) would make
    // the race meaningless.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) <= 1);
    done += WEXITSTATUS(status) == 0;
  }
  EXPECT_EQ(done, 1);
  CashStation w(path);
  ASSERT_TRUE(w.ok);
  // A second settlement would show here as 1190 instead of 595.
  EXPECT_EQ(w.fac("VALPLA"), 595);
  EXPECT_EQ(w.fac("TVAI"), 95);
  EXPECT_EQ(w.fac("NB_UPD"), 1);
}

}  // namespace
}  // namespace qv::cash
