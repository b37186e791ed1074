// The revaluation under real processes: a run killed with SIGKILL at a
// random point leaves, once the next start rolled the journal back, every
// invoice either revalued whole (its one "REVC " record and its VALREV) or
// untouched.
#include <gtest/gtest.h>

#include <map>

#include "accounts/cards_testkit.h"
#include "accounts/revaluation.h"
#include "core/testing/crash_runs.h"
#include "entity/record/run_tables.h"

namespace qv::accounts::testing {
namespace {

using invoicing::testing::Station;

// Prepares one database with invoices, a rate and extracted cards, then has the revaluation killed
// over and over and inspects what each run left on disk. The first function given to killedRuns
// does the work, the second opens the run's directory, rolls back an open transaction and compares
// invoices with their records. The two counters outlive the runs, so the last check covers them
// all.
class HeavyRevaluations : public Cards {};

TEST_F(HeavyRevaluations, KilledRunLeavesEachInvoiceWholeOrUntouched) {
  // Twenty invoices of 100.00 EUR booked at 490.00 lei, revalued at 4.97:
  // 7.00 each.
  constexpr int kInvoices = 20;
  for (int i = 1; i <= kInvoices; ++i) {
    char nr[8];
    std::snprintf(nr, sizeof nr, "%06d", i);
    invoice({.nr = nr, .day = ymd(2024, 6, 3), .val = 490, .moneda = "EUR", .dol = 100});
  }
  // Names no invoice and carries no amount, so all twenty invoices remain unpaid at 100.00 EUR.
  cash({.nrfac = "",
        .day = ymd(2024, 6, 1),
        .lei = 0,
        .journal = "MIR  ",
        .sheet = "240601",
        .moneda = "EUR",
        .tipip = "S"});
  ws->append("csch", {{"MONEDA", Value::chr("EUR")},
                      {"DATAC", Value::date(ymd(2024, 6, 28))},
                      {"CURS", Value::num(4.97)},
                      {"CURSREV", Value::num(4.97)},
                      {"NB_UPD", Value::num(0)}});
  // Extracted once, before the runs, so that each of them only has to revalue.
  ASSERT_TRUE(extract(june('V'), " B F").done);
  // The station is closed before its directory serves as the source of the runs.
  ws.reset();
  const std::string pristine = path, dir = pristine + "_run";
  const int runs = coretest::crashRunCount(8, 60);
  int whole = 0, untouched = 0;
  coretest::killedRuns<Station>(
      pristine, dir, runs, 20240630,
      [](Station& w) {
        registerFunctions(w.rt);
        return openCards(w.rt, Side::Customers) && revalueMethod1(w.rt, Side::Customers).done;
      },
      [&](int run) {
        Station w(dir);
        ASSERT_TRUE(w.ok);
        Journal& j = runJournal(w.rt);
        TransactionInfo info;
        // A journal is found only if the kill fell inside a transaction. The rollback precedes the
        // opening of the tables, so the checks below see the restored state.
        if (j.exists(kTransactionName, &info).value_or(false)) {
          ASSERT_TRUE(j.rollback().value_or(false)) << "run " << run;
        }
        ASSERT_TRUE(h_UseAlias(w.rt, {"inc", "fac"}));
        // The scans below go by record number and would not notice a damaged index.
        for (const char* alias : {"inc", "fac"})
          EXPECT_TRUE(w.t(alias).verifyIndexes().ok()) << alias << " run " << run;
        // Per invoice: the sum of its records, their count, its VALREV.
        std::map<std::string, std::pair<double, int>> records;
        table::Table& inc = w.t("inc");
        for (std::uint32_t r = 1; r <= inc.lastRec(); ++r) {
          ASSERT_TRUE(inc.goTo(r).ok());
          if (inc.deleted() || rundata::text(inc, "TIPDOC") != "REVC ") continue;
          // A first access creates the pair as zero sum and zero count.
          auto& [sum, count] = records[rundata::text(inc, "NRFAC")];
          sum += rundata::num(inc, "SUMA");
          ++count;
        }
        table::Table& fac = w.t("fac");
        for (std::uint32_t r = 1; r <= fac.lastRec(); ++r) {
          ASSERT_TRUE(fac.goTo(r).ok());
          if (fac.deleted() || rundata::text(fac, "NRJUR") != "MVF  ") continue;
          const std::string nr = rundata::text(fac, "NRFAC");
          const double valrev = rundata::num(fac, "VALREV");
          const auto it = records.find(nr);
          if (valrev == 0) {
            ++untouched;
            // Catches a record written without its invoice's VALREV.
            EXPECT_EQ(it, records.end()) << nr << " run " << run;
          } else {
            ++whole;
            EXPECT_DOUBLE_EQ(valrev, 7.00) << nr << " run " << run;
            // Must stop here when the record is absent, as the next lines dereference the
            // iterator.
            ASSERT_NE(it, records.end()) << nr << " run " << run;
            EXPECT_EQ(it->second.second, 1) << nr << " run " << run;
            EXPECT_DOUBLE_EQ(it->second.first, 7.00) << nr << " run " << run;
          }
        }
      });
  // With 8 runs this is 160. A fatal assertion leaves only the check function, so a run cut short
  // shows up here as a lower total.
  EXPECT_EQ(whole + untouched, runs * kInvoices);
}

}  // namespace
}  // namespace qv::accounts::testing
