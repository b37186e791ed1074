// Two workstations (two processes) run transactions in a tight loop on one
// data directory: the lock table is handed over in turn, so neither gets
// fewer than a third of the other's transactions, and a wait never ends in a
// refusal the retry-or-abandon box did not ask for.
//
// Heavy: QV_CI=1 runs a few seconds, otherwise the full minute.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "core/journal.h"
#include "core/journal_test_util.h"

namespace qv {
namespace {

using testing::field;

int seconds() {
  return std::getenv("QV_CI") ? 4 : 60;
}

struct Counts {
  long done = 0, boxes = 0, refusals = 0;
};

// One workstation: transactions (one journalled edit of the shared counter)
// for the test's seconds, counted from the start signal both stations wait
// for once their tables are open (neither gets a head start while the other
// is still being set up); the counts go back through the pipe.
[[noreturn]] void station(const std::string& dir, int out, int go) {
  std::unique_ptr<table::Table> t;
  if (!testing::openTable(dir, "ctl", false, &t).ok()) ::_exit(10);
  std::map<std::string, table::Table*> open{{"ctl", t.get()}};
  Counts c;
  JournalConfig cfg = testing::journalConfig(dir, &open);
  cfg.lockWaitSeconds = 10;
  cfg.askRetry = [&c](const std::string&) {
    ++c.boxes;
    return true;  // " Reluare "
  };
  Journal j(std::move(cfg));
  char start = 0;
  if (::read(go, &start, 1) != 1) ::_exit(14);
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds());
  while (std::chrono::steady_clock::now() < end) {
    std::optional<bool> began = j.begin();
    if (!began || !*began) {
      ++c.refusals;
      continue;
    }
    while (!t->lockFile().ok()) ::usleep(100);  // the other one is still unlocking
    j.write(*t, "ctl", 1, 'E');
    if (!t->goTo(1).ok() || !t->put(1, Value::num(t->get(1).num() + 1)).ok()) ::_exit(11);
    j.end();
    if (!t->unlockAll().ok()) ::_exit(12);
    ++c.done;
  }
  if (::write(out, &c, sizeof c) != static_cast<ssize_t>(sizeof c)) ::_exit(13);
  ::_exit(0);
}

TEST(HeavyJournalTurns, TwoBusyStationsShareTheTransactionFairly) {
  testing::TempDb db;
  ASSERT_TRUE(testing::createTable(db.path, {"ctl", {field("N", 'N', 10)}, ""}).ok());
  {
    std::unique_ptr<table::Table> t;
    ASSERT_TRUE(testing::openTable(db.path, "ctl", true, &t).ok());
    ASSERT_TRUE(t->append().ok());
    ASSERT_TRUE(t->put(1, Value::num(0)).ok());
  }
  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  int fds[2][2];
  pid_t pid[2];
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(::pipe(fds[i]), 0);
    pid[i] = ::fork();
    ASSERT_GE(pid[i], 0);
    if (pid[i] == 0) station(db.path, fds[i][1], go[0]);
    ::close(fds[i][1]);
  }
  ::close(go[0]);
  ASSERT_EQ(::write(go[1], "gg", 2), 2);  // both start together
  ::close(go[1]);
  Counts c[2];
  for (int i = 0; i < 2; ++i) {
    int st = 0;
    ASSERT_EQ(::waitpid(pid[i], &st, 0), pid[i]);
    ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << "station " << i;
    ASSERT_EQ(::read(fds[i][0], &c[i], sizeof c[i]), static_cast<ssize_t>(sizeof c[i]));
    ::close(fds[i][0]);
  }
  std::printf("%d s: station 1 %ld transactions (%ld boxes), station 2 %ld (%ld boxes)\n",
              seconds(), c[0].done, c[0].boxes, c[1].done, c[1].boxes);
  EXPECT_GT(c[0].done, 0);
  EXPECT_GE(c[0].done * 3, c[1].done);
  EXPECT_GE(c[1].done * 3, c[0].done);
  // Every box was answered " Reluare ": no wait may end in a refusal.
  EXPECT_EQ(c[0].refusals + c[1].refusals, 0);
  std::unique_ptr<table::Table> t;
  ASSERT_TRUE(testing::openTable(db.path, "ctl", false, &t).ok());
  ASSERT_TRUE(t->goTo(1).ok());
  EXPECT_EQ(t->get(1).num(), c[0].done + c[1].done);  // no lost update either
}

}  // namespace
}  // namespace qv
