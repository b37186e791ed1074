// Two workstations (real processes) doing interleaved logged operations on
// one database: sequence numbers stay unique and increasing, and every
// closing record carries the key and the update counter after the change.
//
// Heavy: QV_CI=1 runs the short setting.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <set>
#include <thread>

#include "core/journal_test_util.h"
#include "core/oplog.h"
#include "core/schema.h"

namespace qv {
namespace {

// Forks two worker processes that each open the same table and run a fixed number of logged
// operations: an opening "<" entry, a locked increment of NB_UPD, then a closing ">" entry. The
// parent waits for both, reads the log from the first record to the last, and compares the
// counters collected per key with the final values in the table.
constexpr int kItems = 5;

// Bounds a wait by attempts, not by the clock: up to 20000 sleeps of 200 microseconds, so at least
// 4 seconds before it gives up.
bool patient(int attempt) {
  if (attempt > 20000) return false;
  std::this_thread::sleep_for(std::chrono::microseconds(200));
  return true;
}

// Leaves only through _exit, so the child never runs the parent's test code or exit handlers; each
// failing step has its own code.
[[noreturn]] void worker(const std::string& dir, int w, int ops) {
  std::unique_ptr<table::Table> items;
  if (!testing::openTable(dir, "nom", false, &items).ok()) ::_exit(10);
  OpLogConfig cfg;
  cfg.path = dir + "HLOG.DBF";
  cfg.applCode = "I";
  cfg.station = "0" + std::to_string(w);
  cfg.retry = patient;
  OpLog log(cfg);
  log.state(true);
  OpContext ctx;
  ctx.oper = 'E';
  ctx.table = items.get();
  ctx.alias = "nom";
  ctx.title = "Nomenclator";
  ctx.key = [&] { return items->get(1).str(); };
  for (int n = 0; n < ops; ++n) {
    // Station 1 starts at record 4 and station 2 at record 2 (6 % 5 + 1); both cycle through all
    // five, so they meet on the same rows.
    auto r = static_cast<std::uint32_t>((w * 3 + n) % kItems + 1);
    if (!items->goTo(r).ok()) ::_exit(11);
    if (!log.lock(ctx) || !log.log('<', ctx, std::nullopt, "op")) ::_exit(12);
    log.unlock();
    int tries = 0;
    while (!items->lockRecord(r).ok())
      if (!patient(++tries)) ::_exit(13);
    if (!items->put(2, Value::num(items->get(2).num() + 1)).ok() || !items->commit(false).ok())
      ::_exit(14);
    // The record lock is still held here, so the other station cannot raise the counter between
    // this change and its closing entry.
    if (!log.lock(ctx, true) || !log.log('>', ctx)) ::_exit(15);
    log.unlock();
    (void)items->unlockAll();
  }
  ::_exit(0);
}

TEST(HeavyLogWorkers, InterleavedOperationsKeepUniqueSequences) {
  testing::TempDb db;
  ASSERT_TRUE(
      table::Table::create(Env::posix(), db.path + "HLOG.DBF", schema::structureOf("hlog")).ok());
  ASSERT_TRUE(
      testing::createTable(
          db.path, {"nom", {testing::field("COD", 'C', 6), testing::field("NB_UPD", 'N', 3)}, ""})
          .ok());
  {
    // This scope destroys the table before the forks, so the children inherit no open handle to
    // it.
    std::unique_ptr<table::Table> t;
    ASSERT_TRUE(testing::openTable(db.path, "nom", true, &t).ok());
    for (int i = 0; i < kItems; ++i) {
      ASSERT_TRUE(t->append().ok());
      ASSERT_TRUE(t->put(1, Value::chr("K" + std::to_string(i))).ok());
      ASSERT_TRUE(t->put(2, Value::num(0)).ok());
    }
  }
  const int ops = 100;  // 200 operations in all, also in CI: they take well under a second
  pid_t pids[2];
  for (int w = 0; w < 2; ++w) {
    pids[w] = ::fork();
    ASSERT_GE(pids[w], 0);
    if (pids[w] == 0) worker(db.path, w + 1, ops);
  }
  for (pid_t p : pids) {
    int st = 0;
    ASSERT_EQ(::waitpid(p, &st, 0), p);
    ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << "worker status " << st;
  }

  std::unique_ptr<table::Table> log, items;
  ASSERT_TRUE(table::Table::open(Env::posix(), db.path + "HLOG.DBF", {}, nullptr, &log).ok());
  ASSERT_TRUE(testing::openTable(db.path, "nom", false, &items).ok());
  // One record per operation, not two: the closing entry takes the place of the opening one, hence
  // 200.
  ASSERT_EQ(log->lastRec(), 2u * ops);
  std::map<std::string, std::set<long>> closing;
  std::set<std::string> stations;
  for (std::uint32_t r = 1; r <= log->lastRec(); ++r) {
    ASSERT_TRUE(log->goTo(r).ok());
    EXPECT_EQ(std::stol(log->get(log->fieldPos("SA00")).str()), static_cast<long>(r));
    EXPECT_EQ(log->get(log->fieldPos("SD02")).str(), ">") << r;
    stations.insert(log->get(log->fieldPos("SB01")).str());
    std::string key = log->get(log->fieldPos("SC02")).str().substr(0, 6);
    auto upd = static_cast<long>(log->get(log->fieldPos("SC04")).num());
    // insert reports false for a counter already seen under this key, which would mean a lost
    // update.
    EXPECT_TRUE(closing[key].insert(upd).second)
        << "update counter " << upd << " twice for " << key;
  }
  EXPECT_EQ(stations.size(), 2u);
  for (std::uint32_t r = 1; r <= kItems; ++r) {
    ASSERT_TRUE(items->goTo(r).ok());
    std::string key = items->get(1).str();
    auto n = static_cast<long>(items->get(2).num());
    // Distinct whole numbers, n of them, with minimum 1 and maximum n, can only be 1..n without
    // gaps; here n is 40 for each record.
    ASSERT_EQ(static_cast<long>(closing[key].size()), n) << key;
    EXPECT_EQ(*closing[key].begin(), 1) << key;  // after the change, never before it
    EXPECT_EQ(*closing[key].rbegin(), n) << key;
  }
}

}  // namespace
}  // namespace qv
