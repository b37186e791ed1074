// Crash test of the recovery itself: a transaction is left unfinished by a
// killed workstation, then the recovery is killed at random moments several
// times in a row (inside its restore, its index builds, its erase), and
// finally let finish. After every kill each index file opens and walks (the
// old whole file or the new whole file) and the next recovery is never
// blocked; at the end the tables are exactly as before the transaction and
// every index agrees with its table.
//
// Heavy: QV_CI=1 runs a short setting, otherwise a longer one.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "core/fatal_catcher_test.h"
#include "core/journal.h"
#include "core/journal_test_util.h"

namespace qv {
namespace {

using testing::field;

constexpr int kBig = 8000;  // records of "a": its index build takes a while
constexpr int kRows = 20;

int kills() {
  return std::getenv("QV_CI") ? 8 : 40;
}

const std::vector<testing::TableSpec>& specs() {
  static const std::vector<testing::TableSpec> s = {
      {"a", {field("KEY", 'C', 10), field("NUM", 'N', 10), field("MEMO", 'M', 10)}, "KEY"},
      {"b", {field("KEY", 'C', 6), field("NAME", 'C', 20)}, "NAME"},
  };
  return s;
}

std::string ntxOf(const std::string& dir, const std::string& alias) {
  std::string p = testing::tablePath(dir, alias);
  return p.replace(p.size() - 3, 3, "NTX");
}

void buildDatabase(const std::string& dir) {
  for (const auto& s : specs()) ASSERT_TRUE(testing::createTable(dir, s).ok()) << s.alias;
  std::unique_ptr<table::Table> a, b;
  ASSERT_TRUE(testing::openTable(dir, "a", true, &a).ok());
  ASSERT_TRUE(testing::openTable(dir, "b", true, &b).ok());
  for (int i = 0; i < kBig; ++i) {
    ASSERT_TRUE(a->append().ok());
    ASSERT_TRUE(a->put(1, Value::chr("K" + std::to_string(kBig * 7 - i * 7))).ok());
    ASSERT_TRUE(a->put(2, Value::num(i)).ok());
    if (i % 1000 == 0) {
      ASSERT_TRUE(a->put(3, Value::memo("note " + std::to_string(i))).ok());
    }
  }
  for (int i = 0; i < kRows; ++i) {
    ASSERT_TRUE(b->append().ok());
    ASSERT_TRUE(b->put(1, Value::chr("B" + std::to_string(i))).ok());
    ASSERT_TRUE(b->put(2, Value::chr("name" + std::to_string(i))).ok());
  }
  ASSERT_TRUE(a->commit(true).ok());
  ASSERT_TRUE(b->commit(true).ok());
}

// Every live record of every table as text: number and field values (an
// append the rollback undid stays as a deleted record).
std::string snapshot(const std::string& dir) {
  std::string out;
  for (const auto& s : specs()) {
    std::unique_ptr<table::Table> t;
    if (!table::Table::open(Env::posix(), testing::tablePath(dir, s.alias), {false, true}, nullptr,
                            &t)
             .ok())
      return "open " + s.alias;
    for (std::uint32_t r = 1; r <= t->lastRec(); ++r) {
      (void)t->goTo(r);
      if (t->deleted()) continue;
      out += s.alias + std::to_string(r);
      for (int f = 1; f <= t->fieldCount(); ++f) out += "|" + t->get(f).str();
      out += "\n";
    }
  }
  return out;
}

// A workstation's transaction over both tables, killed before its end: the
// journal stays with appends, edits, memo changes and deletes in it.
void leaveUnfinishedTransaction(const std::string& dir) {
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    std::map<std::string, std::unique_ptr<table::Table>> t;
    std::map<std::string, table::Table*> open;
    for (const auto& s : specs()) {
      if (!testing::openTable(dir, s.alias, false, &t[s.alias]).ok() ||
          !t[s.alias]->lockFile().ok())
        ::_exit(10);
      open[s.alias] = t[s.alias].get();
    }
    Journal j(testing::journalConfig(dir, &open));
    if (j.begin() != std::optional<bool>(true)) ::_exit(11);
    table::Table& A = *t["a"];
    table::Table& B = *t["b"];
    bool ok = true;
    for (int i = 0; i < 30; ++i) {
      ok =
          ok && j.appendRecord(A, "a").ok() && A.put(1, Value::chr("NEW" + std::to_string(i))).ok();
      auto r = static_cast<std::uint32_t>(i * 251 + 1);
      j.write(A, "a", r, 'E');
      ok = ok && A.goTo(r).ok() && A.put(1, Value::chr("CHG" + std::to_string(i))).ok() &&
           A.put(3, Value::memo(std::string(700, 'x'))).ok();
    }
    for (std::uint32_t r = 1; r <= kRows; r += 3) {
      j.write(B, "b", r, r % 2 ? 'E' : 'D');
      ok =
          ok && B.goTo(r).ok() && (r % 2 ? B.put(2, Value::chr("changed")) : B.deleteRecord()).ok();
    }
    ok = ok && A.commit(true).ok() && B.commit(true).ok();
    ::kill(::getpid(), SIGKILL);  // the workstation dies inside its transaction
    ::_exit(ok ? 0 : 12);
  }
  int st = 0;
  ASSERT_EQ(::waitpid(pid, &st, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(st)) << "the workstation stopped on its own: " << WEXITSTATUS(st);
}

// One recovery in a child process: 0 done, 1 refused, 2 lock table held.
pid_t startRecovery(const std::string& dir) {
  pid_t pid = ::fork();
  if (pid == 0) {
    Journal rec(testing::journalConfig(dir));
    std::optional<bool> r = rec.rollback();
    ::_exit(!r ? 2 : *r && rec.staleIndexes().empty() ? 0 : 1);
  }
  return pid;
}

// Each index file opens and walks: "" or what is wrong.
std::string indexesWalk(const std::string& dir) {
  for (const auto& s : specs()) {
    std::unique_ptr<table::NtxFile> x;
    Status st = table::NtxFile::open(Env::posix(), ntxOf(dir, s.alias), false, false, &x);
    if (st.ok()) st = x->beginRead();
    if (st.ok()) {
      st = x->check([](const table::NtxFile::Entry&) {});
      x->endRead();
    }
    if (!st.ok()) return st.toString();
  }
  return "";
}

// The index of each table agrees with it: one key per live record, found.
std::string indexesAgree(const std::string& dir) {
  for (const auto& s : specs()) {
    std::unique_ptr<table::Table> t;
    if (!testing::openTable(dir, s.alias, false, &t).ok()) return "open " + s.alias;
    int keyPos = s.alias == "b" ? 2 : 1;
    std::size_t live = 0;
    for (std::uint32_t r = 1; r <= t->lastRec(); ++r) {
      (void)t->setOrder(0);
      (void)t->goTo(r);
      if (t->deleted()) continue;
      ++live;
      Value key = t->get(keyPos);
      (void)t->setOrder(1);
      if (!t->seek(key, table::SeekMode::Exact).ok() || !t->found())
        return s.alias + ": index misses record " + std::to_string(r);
    }
    (void)t->setOrder(1);
    std::size_t walked = 0;
    for (Status st = t->goTop(); st.ok() && !t->eof(); st = t->skip(1)) ++walked;
    if (walked != live) return s.alias + ": index walks " + std::to_string(walked);
  }
  return "";
}

TEST(HeavyRecoveryCrash, AKilledRecoveryRunsAgainToTheStateBeforeTheTransaction) {
  testing::TempDb db;
  buildDatabase(db.path);
  if (HasFatalFailure()) return;
  std::string before = snapshot(db.path);

  // How long one whole recovery takes, on a copy of the directory.
  long full = 0;
  {
    testing::TempDb probe;
    std::filesystem::copy(db.path, probe.path,
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
    leaveUnfinishedTransaction(probe.path);
    if (HasFatalFailure()) return;
    auto t0 = std::chrono::steady_clock::now();
    pid_t pid = startRecovery(probe.path);
    int st = 0;
    ASSERT_EQ(::waitpid(pid, &st, 0), pid);
    ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
    full =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0)
            .count();
    EXPECT_EQ(snapshot(probe.path), before);
  }

  leaveUnfinishedTransaction(db.path);
  if (HasFatalFailure()) return;
  ASSERT_NE(snapshot(db.path), before);
  std::mt19937 rng(20261215);
  std::uniform_int_distribution<long> when(0, full);
  int killed = 0;
  for (int n = 0; n < kills(); ++n) {
    pid_t pid = startRecovery(db.path);
    ASSERT_GE(pid, 0);
    ::usleep(static_cast<useconds_t>(when(rng)));
    ::kill(pid, SIGKILL);
    int st = 0;
    ASSERT_EQ(::waitpid(pid, &st, 0), pid);
    if (WIFEXITED(st)) {
      ASSERT_EQ(WEXITSTATUS(st), 0) << "kill " << n << ": the recovery was refused or blocked";
      break;  // it finished before the kill
    }
    ++killed;
    ASSERT_EQ(indexesWalk(db.path), "") << "kill " << n;
  }
  std::printf("recovery killed %d times (a whole one takes %ld us)\n", killed, full);

  Journal rec(testing::journalConfig(db.path));
  std::string fatal = testing::fatalText(
      [&] {
        ASSERT_EQ(rec.rollback(), std::optional<bool>(true));
        EXPECT_TRUE(rec.staleIndexes().empty());
      },
      0);
  ASSERT_EQ(fatal, "");
  EXPECT_FALSE(std::filesystem::exists(rec.journalPath(kTransactionName)));
  EXPECT_FALSE(changesBlocked(Env::posix(), db.path));
  EXPECT_EQ(snapshot(db.path), before);
  EXPECT_EQ(indexesAgree(db.path), "");
  EXPECT_GT(killed, 0);
}

}  // namespace
}  // namespace qv
