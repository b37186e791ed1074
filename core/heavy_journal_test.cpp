// Crash tests of the journalled transaction: a worker process runs
// multi-table transactions (appends, edits, deletes over three tables with
// memos and indexes) and is killed with SIGKILL at random moments; after each
// kill the recovery must leave every table exactly as before or exactly as
// after the transaction it interrupted, memos included, with every index in
// agreement with its table.
//
// Heavy: QV_CI=1 runs a short setting, otherwise a longer one.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "core/fatal_catcher_test.h"
#include "core/journal.h"
#include "core/journal_test_util.h"

namespace qv {
namespace {

using testing::field;

// Tables b and c keep this fixed number of rows; transactions only edit, delete or recall them,
// while a grows by one record each time.
constexpr int kRows = 20;

int rounds() {
  // Only the presence of QV_CI counts, so even QV_CI=0 selects the short setting.
  return std::getenv("QV_CI") ? 25 : 150;
}

std::string memoText(int k) {
  // Length and letter both follow from k, so contents can be recomputed instead of stored. For k =
  // 30 it is 1110 % 900 + 1 = 211 times 'e'; lengths run from 1 to 900.
  return std::string(static_cast<std::size_t>((k * 37) % 900 + 1), static_cast<char>('a' + k % 26));
}
std::string keyA(int k) {
  char b[16];
  std::snprintf(b, sizeof b, "A%06d", k);
  return b;
}
std::string nameB(int k) {
  return "n" + std::to_string(k);
}

// The state the tables must have after k transactions.
struct Model {
  struct A {
    std::string key;
    int num;
    std::string memo;
  };
  struct B {
    std::string name;
    double val;
  };
  struct C {
    int num = 0;
    std::string note;
    bool deleted = false;
  };
  // One entry per transaction, in the order the worker appends them.
  std::vector<A> a;
  B b[kRows];
  C c[kRows];

  Model() {
    for (int i = 0; i < kRows; ++i) {
      // Must agree with buildDatabase, which takes the names and notes from here and leaves the
      // numbers unset.
      b[i] = {"init" + std::to_string(i), 0};
      c[i] = {0, "c-init-" + std::to_string(i), false};
    }
  }
  // One transaction; the same decisions as the worker's.
  void apply(int k) {
    a.push_back({keyA(k), k, memoText(k)});
    b[k % kRows] = {nameB(k), k * 1.25};
    // 7 and 20 share no factor, so any 20 transactions in a row touch every row of c once.
    C& c1 = c[(k * 7) % kRows];
    // Only rows 0, 5, 10 and 15 are ever deleted. Row 0 is deleted at k = 0, brought back with new
    // values at k = 20 and deleted again at k = 40.
    if (k % 5 == 0 && !c1.deleted) {
      // The number and note stay, and verify compares them on deleted rows too.
      c1.deleted = true;
    } else {
      c1 = {k, memoText(k + 1000), false};
    }
  }
};

const std::vector<testing::TableSpec>& specs() {
  // The last text names the indexed field. For b it is NAME, which each edit changes, so the index
  // entry has to move as well.
  static const std::vector<testing::TableSpec> s = {
      {"a", {field("KEY", 'C', 10), field("NUM", 'N', 10), field("MEMO", 'M', 10)}, "KEY"},
      {"b", {field("KEY", 'C', 6), field("NAME", 'C', 20), field("VAL", 'N', 12, 2)}, "NAME"},
      {"c", {field("KEY", 'C', 6), field("NUM", 'N', 8), field("NOTE", 'M', 10)}, "KEY"},
      {"ctl", {field("N", 'N', 10)}, ""},
  };
  return s;
}

void buildDatabase(const std::string& dir) {
  for (const auto& s : specs()) ASSERT_TRUE(testing::createTable(dir, s).ok()) << s.alias;
  std::unique_ptr<table::Table> b, c, ctl;
  ASSERT_TRUE(testing::openTable(dir, "b", true, &b).ok());
  ASSERT_TRUE(testing::openTable(dir, "c", true, &c).ok());
  ASSERT_TRUE(testing::openTable(dir, "ctl", true, &ctl).ok());
  Model m;
  for (int i = 0; i < kRows; ++i) {
    ASSERT_TRUE(b->append().ok());
    ASSERT_TRUE(b->put(1, Value::chr("B" + std::to_string(i))).ok());
    ASSERT_TRUE(b->put(2, Value::chr(m.b[i].name)).ok());
    ASSERT_TRUE(c->append().ok());
    ASSERT_TRUE(c->put(1, Value::chr("C" + std::to_string(100 + i))).ok());
    ASSERT_TRUE(c->put(3, Value::memo(m.c[i].note)).ok());
  }
  // The single ctl record holds the number of the next transaction, which equals the number
  // committed so far.
  ASSERT_TRUE(ctl->append().ok());
  ASSERT_TRUE(ctl->put(1, Value::num(0)).ok());
  for (auto* t : {b.get(), c.get(), ctl.get()}) ASSERT_TRUE(t->commit(true).ok());
}

// The worker: transactions from the counter on, until killed.
[[noreturn]] void worker(const std::string& dir) {
  std::map<std::string, std::unique_ptr<table::Table>> t;
  std::map<std::string, table::Table*> open;
  for (const auto& s : specs()) {
    // _exit skips the exit handlers and buffered output this process inherited from the test
    // through fork. The codes 10, 11 and 12 tell the parent which step failed.
    if (!testing::openTable(dir, s.alias, false, &t[s.alias]).ok()) ::_exit(10);
    open[s.alias] = t[s.alias].get();
  }
  // The journal works on the worker's own open tables through this map, so the tables have to stay
  // open as long as it is used.
  Journal j(testing::journalConfig(dir, &open));
  auto must = [](const Status& s) {
    if (!s.ok()) ::_exit(11);
  };
  for (int n = 0; n < 100000; ++n) {
    // All tables are locked before the counter is read and released only after the journal has
    // ended the transaction.
    for (auto& [a, tb] : t) must(tb->lockFile());
    table::Table& A = *t["a"];
    table::Table& B = *t["b"];
    table::Table& C = *t["c"];
    table::Table& K = *t["ctl"];
    must(K.goTo(1));
    // Read from the table each time, so a new worker goes on from whatever state the last recovery
    // left.
    int k = static_cast<int>(K.get(1).num());
    // Both false and no answer stop the worker.
    if (j.begin() != std::optional<bool>(true)) ::_exit(12);
    must(j.appendRecord(A, "a"));
    must(A.put(1, Value::chr(keyA(k))));
    must(A.put(2, Value::num(k)));
    must(A.put(3, Value::memo(memoText(k))));
    // Record numbers start at 1, the model's rows at 0: k = 23 is row 3, record 4.
    std::uint32_t rb = static_cast<std::uint32_t>(k % kRows + 1);
    // The journal gets the record before it is changed; written afterwards, it could not give back
    // the earlier content.
    j.write(B, "b", rb, 'E');
    // Positioned after the journal call, so the edit does not depend on where that call leaves the
    // table.
    must(B.goTo(rb));
    must(B.put(2, Value::chr(nameB(k))));
    must(B.put(3, Value::num(k * 1.25)));
    std::uint32_t rc = static_cast<std::uint32_t>((k * 7) % kRows + 1);
    must(C.goTo(rc));
    // This choice has to stay the same as in Model::apply, otherwise verify reports differences
    // that are no journal faults.
    if (k % 5 == 0 && !C.deleted()) {
      j.write(C, "c", rc, 'D');
      must(C.goTo(rc));
      must(C.deleteRecord());
    } else {
      j.write(C, "c", rc, 'E');
      must(C.goTo(rc));
      // Needed for a row deleted earlier: the model makes it live again with the new values.
      must(C.recall());
      must(C.put(2, Value::num(k)));
      must(C.put(3, Value::memo(memoText(k + 1000))));
    }
    // The counter changes inside the same transaction as the data. That lets verify tell from its
    // value alone which state all the other tables must be in.
    j.write(K, "ctl", 1, 'E');
    must(K.goTo(1));
    must(K.put(1, Value::num(k + 1)));
    j.end();
    for (auto& [a, tb] : t) must(tb->unlockAll());
  }
  ::_exit(0);
}

// Checks the tables against the model of the counter's value; "" when right.
std::string verify(const std::string& dir, int* counter) {
  std::map<std::string, std::unique_ptr<table::Table>> t;
  for (const auto& s : specs())
    if (!testing::openTable(dir, s.alias, false, &t[s.alias]).ok()) return "open " + s.alias;
  table::Table& K = *t["ctl"];
  (void)K.goTo(1);
  int k = static_cast<int>(K.get(1).num());
  *counter = k;
  Model m;
  // A counter of 3 means that transactions 0, 1 and 2 are complete, so exactly those are replayed.
  for (int i = 0; i < k; ++i) m.apply(i);
  std::string at = " (counter " + std::to_string(k) + ")";

  table::Table& A = *t["a"];
  std::size_t live = 0;
  for (std::uint32_t r = 1; r <= A.lastRec(); ++r) {
    (void)A.goTo(r);
    // The model knows only live records of a, so deleted ones are passed over and the live ones
    // compared in record order.
    if (A.deleted()) continue;
    // Tested before the model is indexed, since a surplus record would read past its end.
    if (live >= m.a.size()) return "a: extra record " + std::to_string(r) + at;
    const Model::A& e = m.a[live++];
    // The key has 7 characters in a field of 10, hence the three blanks; memos come back without
    // padding.
    if (A.get(1).str() != e.key + "   " || A.get(2).num() != e.num || A.get(3).str() != e.memo)
      return "a: record " + std::to_string(r) + " differs" + at;
  }
  if (live != m.a.size()) return "a: records missing" + at;
  table::Table& B = *t["b"];
  table::Table& C = *t["c"];
  if (B.lastRec() != kRows || C.lastRec() != kRows) return "b/c: record count" + at;
  for (int i = 0; i < kRows; ++i) {
    auto r = static_cast<std::uint32_t>(i + 1);
    (void)B.goTo(r);
    std::string name = m.b[i].name;
    name.resize(20, ' ');
    // Multiples of 1.25 are exact in binary and fit two decimals, so comparing for equality is
    // sound: k = 3 gives 3.75.
    if (B.get(2).str() != name || B.get(3).num() != m.b[i].val)
      return "b: record " + std::to_string(r) + at;
    (void)C.goTo(r);
    if (C.deleted() != m.c[i].deleted) return "c: deleted flag of " + std::to_string(r) + at;
    if (C.get(2).num() != m.c[i].num || C.get(3).str() != m.c[i].note)
      return "c: record " + std::to_string(r) + at;
  }
  // Every index agrees with its table: one entry per live record, each found.
  for (const char* alias : {"a", "b", "c"}) {
    table::Table& x = *t[alias];
    int keyPos = std::string(alias) == "b" ? 2 : 1;
    std::size_t liveRecs = 0;
    for (std::uint32_t r = 1; r <= x.lastRec(); ++r) {
      (void)x.setOrder(0);
      (void)x.goTo(r);
      if (x.deleted()) continue;
      ++liveRecs;
      // Read in record order, before the index is switched on for the seek.
      Value key = x.get(keyPos);
      (void)x.setOrder(1);
      // Keys are unique within each table, so an exact seek must land on this very record; another
      // record number means a wrong entry.
      if (!x.seek(key, table::SeekMode::Exact).ok() || !x.found() || x.recNo() != r)
        return std::string(alias) + ": index misses record " + std::to_string(r) + at;
    }
    (void)x.setOrder(1);
    std::size_t walked = 0;
    // The seeks prove that no live record is missing from the index; this walk shows that it holds
    // no extra entries.
    for (Status s = x.goTop(); s.ok() && !x.eof(); s = x.skip(1)) ++walked;
    if (walked != liveRecs)
      return std::string(alias) + ": index holds " + std::to_string(walked) + " of " +
             std::to_string(liveRecs) + at;
  }
  return "";
}

TEST(HeavyJournalCrash, KilledWorkersAlwaysRecoverToBeforeOrAfter) {
  testing::TempDb db;
  buildDatabase(db.path);
  // A fixed seed repeats the delays, though where a kill lands still depends on the machine's
  // speed.
  std::mt19937 rng(20261214);
  std::uniform_int_distribution<int> delay(
      0, std::getenv("QV_DELAY") ? std::atoi(std::getenv("QV_DELAY"))
                                 : 250000);  // microseconds; a transaction syncs ~10 times
  int rolledBack = 0, lastCounter = 0;
  // One round: a worker killed after `pause` microseconds, then recovery and
  // the check of every table and index.
  auto round = [&](int n, useconds_t pause) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // worker never returns, so the child cannot run on into the parent's part of the round.
    if (pid == 0) worker(db.path);
    ::usleep(pause);
    ::kill(pid, SIGKILL);
    int st = 0;
    // Recovery starts only once the worker is really gone.
    ASSERT_EQ(::waitpid(pid, &st, 0), pid);
    // A worker that ended by itself had an error or ran out of transactions, and its exit code is
    // shown.
    ASSERT_TRUE(WIFSIGNALED(st)) << "the worker stopped on its own: " << WEXITSTATUS(st);

    // A new journal object without the worker's table map: recovery has only what is on disk.
    Journal rec(testing::journalConfig(db.path));
    TransactionInfo info;
    std::string fatal = testing::fatalText(
        [&] {
          std::optional<bool> there = rec.exists(kTransactionName, &info);
          ASSERT_TRUE(there.has_value());
          // No transaction found means that the kill fell outside one; the tables must then be
          // right without a rollback.
          if (*there) {
            ++rolledBack;
            ASSERT_EQ(rec.rollback(), std::optional<bool>(true)) << "round " << n;
            EXPECT_TRUE(rec.staleIndexes().empty());
          }
        },
        0);
    // An ASSERT inside the lambda above leaves only the lambda, so the loops also test
    // HasFatalFailure after each round.
    ASSERT_EQ(fatal, "") << "round " << n;
    EXPECT_FALSE(changesBlocked(Env::posix(), db.path));
    std::string bad = verify(db.path, &lastCounter);
    ASSERT_EQ(bad, "") << "round " << n;
  };
  for (int n = 0; n < rounds(); ++n) {
    // The 2000 microseconds are a minimum, added to the random delay.
    round(n, static_cast<useconds_t>(2000 + delay(rng)));
    if (::testing::Test::HasFatalFailure()) return;
  }
  // On a slow machine (sanitizers, load) the random kills may all land
  // before the first commit: a few longer rounds make sure one finishes.
  for (int n = 0; lastCounter == 0 && n < 10; ++n) {
    round(rounds() + n, 1500000);
    if (::testing::Test::HasFatalFailure()) return;
  }
  std::printf("%d rounds, %d rollbacks, %d transactions committed\n", rounds(), rolledBack,
              lastCounter);
  // Without at least one rollback and one commit the run would have shown only one of the two
  // outcomes.
  EXPECT_GT(rolledBack, 0);
  EXPECT_GT(lastCounter, 0);
}

}  // namespace
}  // namespace qv
