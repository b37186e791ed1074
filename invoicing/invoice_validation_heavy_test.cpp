// The invoice validation under real processes: a worker killed with SIGKILL
// at a random point leaves the header, the rows and the lots as before or as
// after (once the next start rolled the journal back); eight workstations
// validating invoices on the same lots with the refusing policy leave every
// lot's exits equal to the sum of its validated rows, no lot that had stock
// below -0.0009, and every refused invoice as it was.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <map>

#include "core/testing/crash_runs.h"
#include "invoicing/invoice_validation.h"
#include "invoicing/invoice_validation_testkit.h"

namespace qv::invoicing {
namespace {

using testing::Doc;
using testing::Row;
using testing::Station;
using testing::Validations;

std::string number(int i) {
  char b[16];
  std::snprintf(b, sizeof b, "%06d", 100 + i);
  return b;
}

// The next start after a killed worker: the transaction it left is rolled
// back, and the indexes agree with their tables.
void recoverAfterKill(Station& w, int run) {
  ASSERT_TRUE(w.ok);
  Journal& j = runJournal(w.rt);
  TransactionInfo info;
  if (j.exists(kTransactionName, &info).value_or(false)) {
    ASSERT_TRUE(j.rollback().value_or(false)) << "run " << run;
  }
  for (const char* alias : {"fac", "facr", "lotm"})
    EXPECT_TRUE(w.t(alias).verifyIndexes().ok()) << alias << " run " << run;
}

std::string bytesOf(const std::string& dir) {
  std::string all;
  for (const char* f : {"/FAC.DBF", "/FACR.DBF", "/LOTM.DBF"}) all += testing::dbfRecords(dir + f);
  return all;
}

class HeavyValidations : public Validations {};

TEST_F(HeavyValidations, KilledValidationLeavesBeforeOrAfter) {
  std::vector<Row> rows;
  for (int i = 0; i < 30; ++i) rows.push_back({i % 2 ? "240001" : "240003", 0.01, 100, 19});
  addDoc({}, rows);
  ws.reset();
  const std::string pristine = path, dir = pristine + "_run";
  const std::string before = bytesOf(pristine);
  const int runs = coretest::crashRunCount(8, 60);
  int befores = 0, afters = 0;
  coretest::killedRuns<Station>(
      pristine, dir, runs, 20240310,
      [](Station& w) { return w.at("FTVA ", "000100") && facValid(w.rt, "V  ", false); },
      [&](int run) {
        Station w(dir);
        recoverAfterKill(w, run);
        if (::testing::Test::HasFatalFailure()) return;
        ASSERT_TRUE(w.at("FTVA ", "000100"));
        if (w.field("fac", "STARE").str() == "V  ") {
          ++afters;
          EXPECT_EQ(w.field("fac", "NB_UPD").num(), 1) << "run " << run;
          ASSERT_TRUE(w.lot("240001"));
          EXPECT_NEAR(w.field("lotm", "IESIRI").num(), 0.15, 1e-9) << "run " << run;
          ASSERT_TRUE(w.lot("240003"));
          EXPECT_NEAR(w.field("lotm", "IESIRI").num(), 0.15, 1e-9) << "run " << run;
        } else {
          ++befores;
          EXPECT_EQ(bytesOf(dir), before) << "run " << run;
        }
      });
  EXPECT_EQ(befores + afters, runs);
}

TEST_F(HeavyValidations, EightStationsOnTheSameLots) {
  constexpr int kStations = 8;
  const int perStation = Env::posix().variable("QV_CI") ? 3 : 6;
  // A lot that never had stock: it takes exits without asking.
  ws->append("lotm", {{"NRTRAN", Value::chr("240009")},
                      {"CODMAT", Value::chr("CALC01")},
                      {"GEST", Value::chr("01")},
                      {"TIP", Value::chr("C")},
                      {"TIPGEST", Value::chr("MR")},
                      {"STOCI", Value::num(0)},
                      {"NB_UPD", Value::num(0)}});
  for (int i = 0; i < kStations * perStation; ++i)
    addDoc({.number = number(i)},
           {{"240001", 0.25, 100, 19}, {"240003", 0.125, 100, 19}, {"240009", 1, 100, 19}});
  ws.reset();

  std::vector<pid_t> children;
  for (int s = 0; s < kStations; ++s) {
    pid_t pid = ::fork();
    if (pid == 0) {
      int code = 0;
      {
        Station w(path);
        if (!w.ok) code = 2;
        for (int i = 0; code == 0 && i < perStation; ++i) {
          const std::string n = number(s * perStation + i);
          if (!w.at("FTVA ", n))
            code = 1;
          else
            (void)facValid(w.rt, "V  ", false);
        }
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

  Station w(path);
  ASSERT_TRUE(w.ok);
  std::map<std::string, double> validated;
  int finals = 0;
  table::Table& fac = w.t("fac");
  table::Table& facr = w.t("facr");
  for ((void)fac.goTop(); !fac.eof(); (void)fac.skip(1)) {
    const std::string state = w.field("fac", "STARE").str();
    const std::string key = w.field("fac", "TIP").str() + w.field("fac", "NRFAC").str();
    const bool final = state == "V  ";
    finals += final;
    if (!final) {
      EXPECT_EQ(state, "   ") << key;
      EXPECT_EQ(w.field("fac", "NB_UPD").num(), 0) << key;
    }
    (void)facr.setOrder(1);
    for ((void)facr.seek(Value::chr(key), table::SeekMode::Soft);
         !facr.eof() && w.field("facr", "TIP").str() + w.field("facr", "NRFAC").str() == key;
         (void)facr.skip(1)) {
      if (final) {
        validated[w.field("facr", "NRTRAN").str()] += w.field("facr", "CANT").num();
      } else {
        EXPECT_EQ(w.field("facr", "NB_UPD").num(), 0) << key;
      }
    }
  }
  EXPECT_GT(finals, 0);
  EXPECT_LT(finals, kStations * perStation) << "the lots hold less than all the invoices ask";
  for (const char* lot : {"240001", "240003", "240009"}) {
    ASSERT_TRUE(w.lot(lot));
    const double stoci = w.field("lotm", "STOCI").num(), out = w.field("lotm", "IESIRI").num();
    EXPECT_NEAR(out, validated[lot], 1e-6) << lot;
    if (stoci != 0) {
      EXPECT_GE(stoci - out, -0.0009) << lot;
    }
  }
}

}  // namespace
}  // namespace qv::invoicing
