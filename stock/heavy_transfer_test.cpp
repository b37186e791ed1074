// Crash safety of the lot transfer: a worker transfers 4 of the lot of
// receipt 240003 to warehouse 02 and is killed with SIGKILL at a random
// point, many times (a short run under QV_CI=1). After the recovery of the
// next start the receipt and both lots are byte for byte as before, or as
// after the whole transfer, and every index agrees with its table.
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
#include "stock/lot_transfer_testkit.h"

namespace qv::stock {
namespace {

using testing::kValidated;
using testing::LotStation;
using testing::LotTransfers;

class HeavyLotTransfers : public LotTransfers {
 protected:
  // The live records of a table file: an append killed before its count
  // was written leaves bytes past the counted records, which the next
  // append overwrites; an append rolled back stays as a deleted record.
  std::string counted(const char* file) {
    const std::string all = records(file);
    std::ifstream in(path + "/" + file, std::ios::binary);
    unsigned char h[12] = {};
    in.read(reinterpret_cast<char*>(h), sizeof h);
    const std::size_t count = h[4] | h[5] << 8 | h[6] << 16 | static_cast<std::size_t>(h[7]) << 24;
    const std::size_t size = h[10] | h[11] << 8;
    std::string live;
    for (std::size_t i = 0; i < count && (i + 1) * size <= all.size(); ++i)
      if (all[i * size] != '*') live += all.substr(i * size, size);
    return live;
  }
};

TEST_F(HeavyLotTransfers, KilledTransferLeavesBeforeOrAfter) {
  lots.reset();
  const std::string pristine = path;
  const std::string tranBefore = counted("TRAN.DBF"), lotsBefore = counted("LOTM.DBF");
  auto work = [](LotStation& w) { return w.transfer("01", "02", 4); };
  // How long a whole transfer takes here: the kills fall inside it.
  const std::string timed = pristine + "_timed";
  std::filesystem::copy(pristine, timed, std::filesystem::copy_options::recursive);
  const auto t0 = std::chrono::steady_clock::now();
  ASSERT_EQ(coretest::inOtherStation<LotStation>(timed, work), 0);
  const auto whole =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0)
          .count();
  std::filesystem::remove_all(timed);

  const int runs = std::getenv("QV_CI") ? 8 : 60;
  std::mt19937 rng(20240316);
  int befores = 0, afters = 0;
  for (int run = 0; run < runs; ++run) {
    path = pristine + "_run";
    std::filesystem::remove_all(path);
    std::filesystem::copy(pristine, path, std::filesystem::copy_options::recursive);
    pid_t pid = ::fork();
    if (pid == 0) {
      int code = 3;
      {
        LotStation w(path);
        code = w.ok && work(w) ? 0 : 1;
      }
      ::_exit(code);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(
        std::uniform_int_distribution<long>(0, static_cast<long>(whole))(rng)));
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    {
      LotStation w(path);
      ASSERT_TRUE(w.ok);
      Journal& j = runJournal(w.rt);
      TransactionInfo info;
      if (j.exists(kTransactionName, &info).value_or(false)) {
        ASSERT_TRUE(j.rollback().value_or(false)) << "run " << run;
      }
      for (const char* alias : {"tran", "lotm"})
        EXPECT_TRUE(w.t(alias).verifyIndexes().ok()) << alias << " run " << run;
      if (w.lot("02")) {
        ++afters;
        EXPECT_EQ(w.field("lotm", "STOCI").num(), 4) << "run " << run;
        EXPECT_EQ(w.lotNum("01", "STOCI"), 6) << "run " << run;
        ASSERT_TRUE(w.at(kValidated));
        EXPECT_EQ(w.field("tran", "GEST").str(), "    ") << "run " << run;
      } else {
        ++befores;
        EXPECT_EQ(counted("TRAN.DBF"), tranBefore) << "run " << run;
        EXPECT_EQ(counted("LOTM.DBF"), lotsBefore) << "run " << run;
      }
    }
    std::filesystem::remove_all(path);
  }
  path = pristine;
  EXPECT_EQ(befores + afters, runs);
}

}  // namespace
}  // namespace qv::stock
