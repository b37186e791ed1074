// Crash safety of the receipt validation: a worker validates a receipt of
// 50 lots and is killed with SIGKILL at a random point, many times (a short
// run under QV_CI=1). After the recovery of the next start the header and
// every lot are byte for byte as before, or as after a complete validation,
// and every index agrees with its table.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>

#include "core/journal.h"
#include "stock/receipt_validation.h"
#include "stock/stock_testkit.h"

namespace qv::stock {
namespace {

using testing::kInternal;
using testing::Receipts;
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

std::string recordsOf(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  const std::string all = s.str();
  const std::size_t header = static_cast<unsigned char>(all[8]) | static_cast<unsigned char>(all[9])
                                                                      << 8;
  return all.substr(header);
}

// The heavy label goes by the suite's name.
class HeavyReceipts : public Receipts {};

TEST_F(HeavyReceipts, KilledValidationLeavesBeforeOrAfter) {
  fiftyLots(*ws);
  ws.reset();
  const std::string pristine = path;
  const std::string before = recordsOf(pristine + "/TRAN.DBF");
  const std::string lotsBefore = recordsOf(pristine + "/LOTM.DBF");

  // How long a whole validation takes here: the kills fall inside it.
  auto validate = [](Workstation& w) { return w.at(kInternal) && tranValid(w.rt, kValidate); };
  std::string timed = pristine + "_timed";
  std::filesystem::copy(pristine, timed, std::filesystem::copy_options::recursive);
  auto t0 = std::chrono::steady_clock::now();
  ASSERT_EQ(coretest::inOtherStation<Workstation>(timed, validate), 0);
  const auto whole =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0)
          .count();
  std::filesystem::remove_all(timed);

  const int runs = std::getenv("QV_CI") ? 8 : 60;
  std::mt19937 rng(20240315);
  int befores = 0, afters = 0;
  for (int run = 0; run < runs; ++run) {
    const std::string dir = pristine + "_run";
    std::filesystem::remove_all(dir);
    std::filesystem::copy(pristine, dir, std::filesystem::copy_options::recursive);
    pid_t pid = ::fork();
    if (pid == 0) {
      int code = 3;
      {
        Workstation w(dir);
        code = w.ok && validate(w) ? 0 : 1;
      }
      ::_exit(code);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(
        std::uniform_int_distribution<long>(0, static_cast<long>(whole))(rng)));
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);

    // The next start: the journal left is rolled back.
    {
      Workstation w(dir);
      ASSERT_TRUE(w.ok);
      Journal& j = runJournal(w.rt);
      TransactionInfo info;
      if (j.exists(kTransactionName, &info).value_or(false)) {
        ASSERT_TRUE(j.rollback().value_or(false)) << "run " << run;
      }
      for (const char* alias : {"tran", "lotm"})
        EXPECT_TRUE(w.t(alias).verifyIndexes().ok()) << alias << " run " << run;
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
        EXPECT_EQ(recordsOf(dir + "/TRAN.DBF"), before) << "run " << run;
        EXPECT_EQ(recordsOf(dir + "/LOTM.DBF"), lotsBefore) << "run " << run;
      }
    }
    std::filesystem::remove_all(dir);
  }
  EXPECT_EQ(befores + afters, runs);
}

}  // namespace
}  // namespace qv::stock
