// The journalled transaction on a disk that fills up: a three-table
// transaction (indexes on all three, memos in one) whose writes start failing
// at every write it makes in turn. Whatever failed, the tables stay whole
// (every header count within the records written, every index in step with
// its table, checked by the engine's consistency pass and by a walk of the
// bytes), the transaction is never half committed, a recovery on the still
// full disk finishes or leaves its journal, and once there is room again the
// data is exactly as it was before the transaction.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>

#include "core/fatal_catcher_test.h"
#include "core/journal.h"
#include "core/journal_test_util.h"
#include "platform/os/fault_env.h"
#include "platform/table/dbf_format.h"
#include "platform/table/test_util.h"

namespace qv {
namespace {

using testing::field;
using testing::TableSpec;
using testing::TempDb;

const std::vector<TableSpec> kTables = {
    {"art", {field("COD", 'C', 6), field("PRET", 'N', 8, 2), field("NOTE", 'M', 10)}, "COD"},
    {"doc", {field("NR", 'C', 6), field("ART", 'C', 6)}, "NR"},
    {"mis", {field("ART", 'C', 6), field("CANT", 'N', 8, 2)}, "ART"},
};

std::string code(const char* prefix, int i) {
  char b[16];
  std::snprintf(b, sizeof b, "%s%04d", prefix, i);
  return b;
}

// The tables a run has open, through one Env: shared, or the run's alone.
struct Workstation {
  std::map<std::string, std::unique_ptr<table::Table>> t;
  std::map<std::string, table::Table*> borrowed;
  Status open(Env& env, const std::string& dir, table::TableSettings* settings,
              bool exclusive = false) {
    for (const TableSpec& s : kTables) {
      table::OpenMode m;
      m.settings = settings;
      m.exclusive = exclusive;
      QV_TRY(table::Table::open(env, testing::tablePath(dir, s.alias), m, nullptr, &t[s.alias]));
      QV_TRY(t[s.alias]->openIndex(testing::indexPath(dir, s.alias)));
      borrowed[s.alias] = t[s.alias].get();
    }
    return Status::Ok();
  }
};

// A journal over dir whose tables come through env (borrowed from the run
// when it has them open).
JournalConfig configOver(Env& env, const std::string& dir, Workstation* run,
                         const table::WriteFaults* faults) {
  JournalConfig c = testing::journalConfig(dir, run ? &run->borrowed : nullptr);
  c.env = &env;
  c.faults = faults;
  c.openTable = [&env, dir, run](const std::string& alias, RollbackTable* out) {
    if (run && run->borrowed.count(alias)) {
      out->table = run->borrowed[alias];
      return Status::Ok();
    }
    QV_TRY(table::Table::open(env, testing::tablePath(dir, alias), {true, false}, nullptr,
                              &out->owned));
    out->table = out->owned.get();
    out->indexFiles.push_back(testing::indexPath(dir, alias));
    return Status::Ok();
  };
  return c;
}

// The work of the transaction, done as a careless formula does it: every
// status ignored, the transaction ended whatever happened. An edit with a
// longer memo, five appends (the index splits a page), a batch of edits and
// a delete.
// True when it began. A failure at its end ends the run (as for the
// system's own callers) or only answers false (as for a script).
// With `recordLocks` the tables stay open to every workstation and only the
// records changed are locked, as a script does (H_RECLOCK, H_ADDREC): they
// are then undone record by record, not put back byte for byte.
bool transaction(Journal& j, Workstation& r, bool failureEndsRun, bool recordLocks = false) {
  table::Table& art = *r.t["art"];
  table::Table& doc = *r.t["doc"];
  table::Table& mis = *r.t["mis"];
  if (j.begin() != std::optional<bool>(true)) return false;
  if (recordLocks) {
    (void)art.lockRecord(3);
    for (std::uint32_t rec = 1; rec <= 5; ++rec) (void)mis.lockRecord(rec);
  } else {
    (void)art.lockFile();
    (void)doc.lockFile();
    (void)mis.lockFile();
  }
  j.write(art, "art", 3, 'E');
  (void)art.goTo(3);
  (void)art.put(1, Value::chr("Z0003"));
  (void)art.put(3, Value::memo(std::string(1500, 'x')));
  (void)art.flush();
  for (int i = 1; i <= 5; ++i) {
    if (!j.appendRecord(doc, "doc").ok()) continue;
    (void)doc.put(1, Value::chr(code("N", 100 + i)));
    (void)doc.put(2, Value::chr("Z0003"));
    (void)doc.flush();
  }
  j.writeBatch(mis, "mis", {1, 2, 3, 4});
  for (std::uint32_t rec = 1; rec <= 4; ++rec) {
    (void)mis.goTo(rec);
    (void)mis.put(1, Value::chr(code("Y", static_cast<int>(rec))));
    (void)mis.put(2, Value::num(rec * 10.0));
    (void)mis.flush();
  }
  j.write(mis, "mis", 5, 'D');
  (void)mis.goTo(5);
  (void)mis.deleteRecord();
  (void)j.end(failureEndsRun);
  return true;
}

constexpr std::uint32_t kSeeded = 60;  // records of each table before the transaction

// Every record of the three tables as its bytes and memo texts read. An
// append a rollback undid stays as a deleted record past the first ones, as
// any undone append does: those are left out.
std::string contents(const std::string& dir) {
  std::string all;
  for (const TableSpec& s : kTables) {
    std::unique_ptr<table::Table> t;
    EXPECT_TRUE(
        table::Table::open(Env::posix(), testing::tablePath(dir, s.alias), {}, nullptr, &t).ok());
    if (!t) return "?";
    all += s.alias + ":\n";
    for (std::uint32_t r = 1; r <= t->lastRec(); ++r) {
      EXPECT_TRUE(t->goTo(r).ok());
      if (r > kSeeded && t->deleted()) continue;
      // The memo slots hold block numbers a rollback may change: their
      // texts are compared instead.
      std::string raw(t->rawRecord().begin(), t->rawRecord().end()), texts;
      for (int p = 1; p <= t->fieldCount(); ++p) {
        const table::FieldDesc& f = t->fields()[static_cast<std::size_t>(p - 1)];
        if (f.type != 'M') continue;
        raw.replace(static_cast<std::size_t>(f.offset), 10, 10, '.');
        texts += "|" + std::to_string(t->get(p).str().size()) + t->get(p).str().substr(0, 12);
      }
      all += raw + texts + "\n";
    }
  }
  return all;
}

// The files as the bytes say, without the engine: no header counts a record
// the file does not hold, and every index holds exactly one key per record,
// equal to the record's field. "" when whole. With `settling`, an index
// whose change counter is odd (a change whose write failed, put right by the
// next session of that index) is not walked; with `countsOnly` no index is.
std::string walk(const std::string& dir, bool settling = false, bool countsOnly = false) {
  for (const TableSpec& s : kTables) {
    std::string dbf = table::testing::readFile(testing::tablePath(dir, s.alias));
    auto u16 = [&](std::size_t o) {
      return static_cast<unsigned>(static_cast<unsigned char>(dbf[o]) |
                                   static_cast<unsigned char>(dbf[o + 1]) << 8);
    };
    std::uint32_t count = u16(4) | static_cast<std::uint32_t>(u16(6)) << 16;
    unsigned headerLen = u16(8), recLen = u16(10);
    if (headerLen + std::uint64_t{count} * recLen > dbf.size())
      return s.alias + ": the header counts " + std::to_string(count) +
             " records, the file holds " + std::to_string((dbf.size() - headerLen) / recLen);
    // Nothing past the records counted but the end mark: no part of a
    // record an append could not finish (once settled: a journal left for
    // the recovery cuts what its tables grew).
    const std::uint64_t body = dbf.size() - headerLen;
    if (!settling && body != std::uint64_t{count} * recLen &&
        body != std::uint64_t{count} * recLen + 1)
      return s.alias + ": " + std::to_string(body - std::uint64_t{count} * recLen) +
             " bytes past the " + std::to_string(count) + " records counted";
    if (countsOnly) continue;
    table::testing::RawNtx ntx(table::testing::readFile(testing::indexPath(dir, s.alias)));
    if (settling && ntx.counter % 2) continue;
    if (!ntx.why.empty()) return s.alias + ": " + ntx.why;
    std::multiset<std::pair<std::string, std::uint32_t>> keys, records;
    for (const auto& e : ntx.entries) keys.insert({e.key, e.recno});
    for (std::uint32_t r = 1; r <= count; ++r)
      records.insert({dbf.substr(headerLen + (r - 1) * recLen + 1, 6), r});
    if (keys != records) return s.alias + ": the index does not hold the table's keys";
  }
  return "";
}

// The engine's own consistency pass over the three tables.
std::string verify(const std::string& dir) {
  for (const TableSpec& s : kTables) {
    std::unique_ptr<table::Table> t;
    Status st = testing::openTable(dir, s.alias, false, &t);
    if (st.ok()) st = t->verifyIndexes();
    if (!st.ok()) return st.toString();
  }
  return "";
}

struct DiskFull : ::testing::Test {
  TempDb seed;
  std::string before, after;
  std::uint64_t calls = 0;   // writes of the whole transaction
  bool exclusive = false;    // the run opens the tables for itself alone
  bool recordLocks = false;  // only the records changed are locked (as a script does)

  void SetUp() override {
    for (const TableSpec& s : kTables) ASSERT_TRUE(testing::createTable(seed.path, s).ok());
    Workstation r;
    ASSERT_TRUE(r.open(Env::posix(), seed.path, nullptr).ok());
    for (int i = 1; i <= static_cast<int>(kSeeded); ++i) {
      for (auto& [alias, t] : r.t) {
        ASSERT_TRUE(t->append().ok());
        ASSERT_TRUE(t->put(1, Value::chr(code(alias == "doc" ? "N" : "A", i))).ok());
        if (alias == "art") {
          ASSERT_TRUE(t->put(3, Value::memo("nota " + code("", i))).ok());
        }
      }
    }
    for (auto& [alias, t] : r.t) ASSERT_TRUE(t->commit(true).ok());
    r.t.clear();
    before = contents(seed.path);
    measure();
  }
  // The transaction once with room enough: what it leaves, and how many
  // writes it makes.
  void measure() {
    TempDb d;
    copy(d.path);
    FaultEnv env(Env::posix());
    table::TableSettings settings;
    table::WriteFaults faults;
    settings.faults = &faults;
    {
      Workstation run;
      ASSERT_TRUE(run.open(env, d.path, &settings, exclusive).ok());
      Journal j(configOver(env, d.path, &run, &faults));
      transaction(j, run, true, recordLocks);
    }
    calls = env.writes;
    after = contents(d.path);
    ASSERT_NE(before, after);
    ASSERT_EQ(walk(d.path), "");
  }
  void everyFailurePoint();
  void failAndRecover(Env& env, const std::string& dir, const std::function<void()>& roomAgain,
                      bool failureEndsRun);
  void copy(const std::string& to) {
    for (const auto& e : std::filesystem::directory_iterator(seed.path))
      std::filesystem::copy_file(e.path(), to + e.path().filename().string(),
                                 std::filesystem::copy_options::overwrite_existing);
  }
};

// The transaction in dir over env, whose disk is full somewhere along it;
// the checks after the failure, after a recovery on the full disk and, once
// roomAgain() made room, after the next recovery.
void DiskFull::failAndRecover(Env& env, const std::string& dir,
                              const std::function<void()>& roomAgain, bool failureEndsRun) {
  testing::FatalCatcher catcher;
  table::TableSettings settings;
  table::WriteFaults faults;
  settings.faults = &faults;
  bool stopped = false;  // the run ended on the failure
  std::string ended;     // with this text
  bool began = true;
  std::vector<std::string> told;
  {
    Workstation run;
    ASSERT_TRUE(run.open(env, dir, &settings, exclusive).ok());
    JournalConfig c = configOver(env, dir, &run, &faults);
    c.warn = [&](const std::vector<std::string>& lines) { told = lines; };
    Journal j(c);
    try {
      began = transaction(j, run, failureEndsRun, recordLocks);
    } catch (const testing::FatalExit& e) {
      stopped = true;
      ended = e.text;
    }
  }  // the run closes its tables as the shutdown does
  const std::string jur = dir + "JURVELTO.JUR";
  // Right after the failure, the disk still full. A run of its own keeps an
  // index's changes in memory until they go out as one: one that could not
  // go out leaves the index as before the transaction, put in step with its
  // table by the recovery of the journal left.
  // Tables undone record by record are in step at once: an index change
  // the disk cut short was settled before the transaction was let go.
  EXPECT_EQ(walk(dir, !(recordLocks && !std::filesystem::exists(jur)),
                 exclusive && std::filesystem::exists(jur)),
            "");
  std::string expected = before;  // once there is room again
  if (!std::filesystem::exists(jur)) {
    // Nothing half done: the work committed whole (a failure after the
    // commit point only loses free memo blocks), or undone with the user
    // told why, or stopped before it changed anything.
    std::string now = contents(dir);
    EXPECT_TRUE(now == before || now == after);
    EXPECT_EQ(!told.empty(), began && !stopped && now == before);
    if (ended.rfind("Tranzactia nu a putut fi terminata: ", 0) == 0) {
      EXPECT_TRUE(failureEndsRun);
      EXPECT_EQ(now, before);
    }
    expected = now;
  }
  // The recovery of the next start, the disk still full: it finishes or
  // leaves the journal for later.
  {
    Journal rec(configOver(env, dir, nullptr, nullptr));
    EXPECT_EQ(testing::fatalText([&] { (void)rec.rollback(); }), "");
    if (!std::filesystem::exists(jur)) {
      EXPECT_EQ(contents(dir), expected);
      EXPECT_EQ(walk(dir, true), "");
    }
  }
  // Room again: the next recovery finishes and all is as it was.
  roomAgain();
  {
    Journal rec(configOver(env, dir, nullptr, nullptr));
    EXPECT_EQ(rec.rollback(), std::optional<bool>(true));
  }
  EXPECT_FALSE(std::filesystem::exists(jur));
  EXPECT_EQ(contents(dir), expected);
  EXPECT_EQ(walk(dir), "");
  EXPECT_EQ(verify(dir), "");
}

// Every write of the transaction in turn is the first that fails (every
// third under QV_CI); a failed end alternately ends the run (the system's
// own callers) and answers false (a script's H_ENDTRANSACTION).
void DiskFull::everyFailurePoint() {
  ASSERT_GT(calls, 20u);
  const std::uint64_t step = Env::posix().variable("QV_CI") ? 3 : 1;
  for (std::uint64_t n = 0; n < calls; n += step) {
    SCOPED_TRACE("disk full after " + std::to_string(n) + " of " + std::to_string(calls) +
                 " writes");
    TempDb d;
    copy(d.path);
    FaultEnv env(Env::posix());
    env.plan.writeCalls = n;
    failAndRecover(
        env, d.path, [&] { env.plan = FaultEnv::Plan(); }, n % 2 == 0);
    if (HasFailure()) break;  // one failure point reported, not all that follow
  }
}

TEST_F(DiskFull, EveryFailurePointLeavesTheTablesWholeAndRecoverable) {
  everyFailurePoint();
}

// The same with the tables opened for the run alone, where the engine keeps
// the header's count in memory between writes: an append the disk refuses
// never leaves a count beyond the records written.
TEST_F(DiskFull, ExclusiveTablesRefusedAppendsKeepTheCountsInStep) {
  exclusive = true;
  measure();
  everyFailurePoint();
}

// The same with only the changed records locked, as a script locks them:
// an append refused inside the transaction (the caller goes on and ends it),
// a record or an index page the disk refuses after the record went out, the
// journal's own write refused. The tables come back whole: no record part
// past the count, no live blank record, every index in step at once.
TEST_F(DiskFull, RecordLockedTablesComeBackWholeWhateverTheDiskRefuses) {
  recordLocks = true;
  measure();
  everyFailurePoint();
}

// The same on a real filesystem that fills up: a small tmpfs (root only;
// skipped where it cannot be mounted) with a filler file leaving a few pages
// free, one more each round, until the transaction fits.
TEST_F(DiskFull, OnASmallFilesystemThatFillsUp) {
  TempDb m;
  Env& env = Env::posix();
  ProcessEnd end;
  if (!env.run({"mount", "-t", "tmpfs", "-o", "size=1m", "tmpfs", m.path}, &end).ok() ||
      !end.success())
    GTEST_SKIP() << "no tmpfs can be mounted here";
  struct Unmount {
    std::string dir;
    ~Unmount() {
      ProcessEnd e;
      (void)Env::posix().run({"umount", dir}, &e);
    }
  } unmount{m.path};
  const std::string dir = m.path + "db/";
  bool fitted = false;
  for (int pages = 0; pages < 64 && !fitted; ++pages) {
    SCOPED_TRACE(std::to_string(pages) + " pages free");
    std::filesystem::remove_all(dir);
    std::filesystem::remove(m.path + "filler");
    std::filesystem::create_directory(dir);
    copy(dir);
    std::uint64_t free = env.freeDiskSpace(m.path);
    ASSERT_GT(free, std::uint64_t(pages) * 4096);
    {
      std::ofstream filler(m.path + "filler", std::ios::binary);
      std::string chunk(4096, 'f');
      for (std::uint64_t left = free - std::uint64_t(pages) * 4096; left >= 4096; left -= 4096)
        filler.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    }
    // A real disk takes part of a write before it refuses the rest; every
    // other pair of rounds the tables are record-locked, as by a script.
    recordLocks = pages % 4 >= 2;
    failAndRecover(
        env, dir, [&] { std::filesystem::remove(m.path + "filler"); }, pages % 2 == 0);
    fitted = contents(dir) == after;
    if (HasFailure()) break;
  }
  EXPECT_TRUE(fitted);
}

}  // namespace
}  // namespace qv
