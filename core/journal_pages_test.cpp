// Tests of the byte-for-byte undo: a table file-locked or exclusive at its
// first journalled change comes back with every byte of its DBF, DBT and NTX
// files as before, from a rollback and from the recovery after a kill.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/journal.h"
#include "core/journal_test_util.h"
#include "platform/table/test_util.h"

namespace qv {
namespace {

using testing::TempDb;

const testing::TableSpec kPagedItems{
    "nom",
    {testing::field("COD", 'C', 6), testing::field("PRET", 'N', 8, 2),
     testing::field("NOTE", 'M', 10)},
    "COD"};

using Files = std::map<std::string, std::string>;

// Every file of the folder but the transaction's own.
Files fileImages(const std::string& dir) {
  Files out = table::testing::folderFiles(Env::posix(), dir);
  std::erase_if(out, [](const auto& f) { return f.first.rfind("JURVELTO", 0) == 0; });
  return out;
}

// Where the entries of a journal end (its end block; the file may be
// longer, grown with "#" ahead of its groups).
std::uint64_t journalLength(const std::string& path) {
  const std::string bytes = table::testing::readFile(path);
  std::size_t off = 29;
  while (off + 18 <= bytes.size() && bytes.compare(off, 18, std::string(18, '#')) != 0)
    off += 18 + std::stoul(bytes.substr(off, 6));
  return off;
}

// The last group of page images in a journal: the place of its "G" entry
// and the end of its entries.
std::pair<std::size_t, std::size_t> lastGroup(const std::string& bytes) {
  std::pair<std::size_t, std::size_t> found{0, 0};
  for (std::size_t off = 29; off + 18 <= bytes.size() && bytes[off] != '#';) {
    const std::size_t len = std::stoul(bytes.substr(off, 6));
    if (bytes[off + 17] == 'G')
      found = {off, off + 18 + len + std::stoul(bytes.substr(off + 34, 12))};
    off += 18 + len;
  }
  return found;
}

struct PagesFixture : ::testing::Test {
  TempDb db;
  table::TableSettings settings;

  void SetUp() override {
    ASSERT_TRUE(testing::createTable(db.path, kPagedItems).ok());
    std::unique_ptr<table::Table> t;
    ASSERT_TRUE(testing::openTable(db.path, "nom", false, &t).ok());
    for (int i = 1; i <= 40; ++i) {  // a few index pages
      ASSERT_TRUE(t->append().ok());
      ASSERT_TRUE(t->put(1, Value::chr("C" + std::to_string(1000 + i * 7 % 40))).ok());
      ASSERT_TRUE(t->put(2, Value::num(i * 1.5)).ok());
      ASSERT_TRUE(t->put(3, Value::memo("nota " + std::to_string(i))).ok());
    }
    ASSERT_TRUE(t->close().ok());
    // A header dated long ago: the rollback must bring the date back too.
    std::fstream f(testing::tablePath(db.path, "nom"),
                   std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(1);
    f.write("\x63\x01\x02", 3);
  }

  Status open(bool exclusive, std::unique_ptr<table::Table>* out) {
    QV_TRY(table::Table::open(Env::posix(), testing::tablePath(db.path, "nom"),
                              {exclusive, false, &settings}, nullptr, out));
    return (*out)->openIndex(testing::indexPath(db.path, "nom"));
  }

  JournalConfig config(std::map<std::string, table::Table*>* borrowed) {
    JournalConfig c = testing::journalConfig(db.path, borrowed);
    c.settings = &settings;
    return c;
  }

  // The document refused halfway: two records appended (memo and key), one
  // changed (key and a longer memo), one deleted.
  static void change(Journal& j, table::Table& t) {
    for (const char* code : {"ZZ1", "A00"}) {
      ASSERT_TRUE(j.appendRecord(t, "nom").ok());
      ASSERT_TRUE(t.put(1, Value::chr(code)).ok());
      ASSERT_TRUE(t.put(3, Value::memo(std::string(900, 'm'))).ok());
      ASSERT_TRUE(t.flush().ok());
    }
    j.write(t, "nom", 5, 'E');
    ASSERT_TRUE(t.goTo(5).ok());
    ASSERT_TRUE(t.put(1, Value::chr("B55")).ok());
    ASSERT_TRUE(t.put(3, Value::memo(std::string(1500, 'x'))).ok());
    j.write(t, "nom", 9, 'D');
    ASSERT_TRUE(t.goTo(9).ok());
    ASSERT_TRUE(t.deleteRecord().ok());
    ASSERT_TRUE(t.flush().ok());
  }
};

TEST_F(PagesFixture, ARollbackLeavesEveryFileByteForByteAndTheTableWorking) {
  for (bool exclusive : {false, true}) {
    SCOPED_TRACE(exclusive ? "exclusive" : "shared, file locked");
    const Files before = fileImages(db.path);
    std::unique_ptr<table::Table> t;
    ASSERT_TRUE(open(exclusive, &t).ok());
    ASSERT_TRUE(t->lockFile().ok());
    std::map<std::string, table::Table*> borrowed{{"nom", t.get()}};
    Journal j(config(&borrowed));
    ASSERT_EQ(j.begin(), std::optional<bool>(true));
    change(j, *t);
    ASSERT_EQ(j.rollback(), std::optional<bool>(true));
    EXPECT_EQ(settings.guard, nullptr);
    // The open table reads what the files hold.
    EXPECT_EQ(t->lastRec(), 40u);
    ASSERT_TRUE(t->goTo(5).ok());
    EXPECT_EQ(t->get(3).str(), "nota 5");
    EXPECT_TRUE(t->verifyIndexes().ok());
    ASSERT_TRUE(t->close().ok());
    const Files after = fileImages(db.path);
    ASSERT_EQ(after.size(), before.size());
    for (const auto& [name, bytes] : before) EXPECT_TRUE(after.at(name) == bytes) << name;

    // Committed, the same change stays, and the indexes agree.
    ASSERT_TRUE(open(exclusive, &t).ok());
    ASSERT_TRUE(t->lockFile().ok());
    borrowed["nom"] = t.get();
    Journal k(config(&borrowed));
    ASSERT_EQ(k.begin(), std::optional<bool>(true));
    change(k, *t);
    ASSERT_TRUE(k.end());
    EXPECT_EQ(t->lastRec(), 42u);
    EXPECT_TRUE(t->verifyIndexes().ok());
    ASSERT_TRUE(t->close().ok());
    SetUp();  // the next mode from the same start
    std::filesystem::remove(db.path + "NOM.DBF");
    std::filesystem::remove(db.path + "NOM.DBT");
    std::filesystem::remove(db.path + "NOM.NTX");
    SetUp();
  }
}

TEST_F(PagesFixture, WhileAnotherWorkstationHasItOpenTheGrownBytesStayUnreachable) {
  const Files before = fileImages(db.path);
  std::unique_ptr<table::Table> other, t;
  ASSERT_TRUE(open(false, &other).ok());
  ASSERT_TRUE(open(false, &t).ok());
  ASSERT_TRUE(t->lockFile().ok());
  std::map<std::string, table::Table*> borrowed{{"nom", t.get()}};
  Journal j(config(&borrowed));
  ASSERT_EQ(j.begin(), std::optional<bool>(true));
  change(j, *t);
  ASSERT_EQ(other->lastRec(), 42u);  // it saw the appended records
  ASSERT_EQ(j.rollback(), std::optional<bool>(true));
  // Not cut (the other may be reading them); every byte before them as it was.
  const Files after = fileImages(db.path);
  for (const auto& [name, bytes] : before) {
    ASSERT_GE(after.at(name).size(), bytes.size()) << name;
    EXPECT_TRUE(after.at(name).compare(0, bytes.size(), bytes) == 0) << name;
  }
  EXPECT_GT(after.at("NOM.DBF").size(), before.at("NOM.DBF").size());
  EXPECT_EQ(other->lastRec(), 40u);
  EXPECT_TRUE(other->verifyIndexes().ok());
  EXPECT_TRUE(t->verifyIndexes().ok());
  // The next append takes the place over.
  ASSERT_TRUE(t->lockFile().ok());
  ASSERT_TRUE(t->append().ok());
  ASSERT_TRUE(t->put(1, Value::chr("NOU")).ok());
  ASSERT_TRUE(t->commit(true).ok());
  EXPECT_EQ(other->lastRec(), 41u);
  EXPECT_TRUE(other->verifyIndexes().ok());
}

// A change of one record keeps the chunks it writes (the record, the headers,
// the index pages and the index's own change region), not the rest of a large
// index; and the rollback still puts every byte back.
TEST_F(PagesFixture, AOneRecordChangeKeepsOnlyTheChunksItWrites) {
  std::unique_ptr<table::Table> t;
  ASSERT_TRUE(open(false, &t).ok());
  for (int i = 0; i < 3000; ++i) {
    ASSERT_TRUE(t->append().ok());
    ASSERT_TRUE(t->put(1, Value::chr("K" + std::to_string(10000 + i * 7919 % 3000))).ok());
  }
  ASSERT_TRUE(t->close().ok());
  const Files before = fileImages(db.path);
  ASSERT_GT(before.at("NOM.NTX").size(), 64u * 1024);
  ASSERT_TRUE(open(false, &t).ok());
  ASSERT_TRUE(t->lockFile().ok());
  std::map<std::string, table::Table*> borrowed{{"nom", t.get()}};
  Journal j(config(&borrowed));
  ASSERT_EQ(j.begin(), std::optional<bool>(true));
  j.write(*t, "nom", 1500, 'E');
  ASSERT_TRUE(t->goTo(1500).ok());
  ASSERT_TRUE(t->put(1, Value::chr("A0")).ok());
  ASSERT_TRUE(t->flush().ok());
  EXPECT_LT(journalLength(j.journalPath(kTransactionName)), 32u * 1024);
  ASSERT_EQ(j.rollback(), std::optional<bool>(true));
  ASSERT_TRUE(t->close().ok());
  const Files after = fileImages(db.path);
  for (const auto& [name, bytes] : before) EXPECT_TRUE(after.at(name) == bytes) << name;
}

// The change in a child process killed at the nth passage of a point; the
// recovery then opens the table itself (exclusively, without its index).
TEST_F(PagesFixture, AKillAnywhereRecoversToTheSameBytes) {
  const Files before = fileImages(db.path);
  JournalConfig plain = testing::journalConfig(db.path);
  for (const char* at :
       {"pages-fill", "pages-group", "entry-image", "entry-header", "end-committed"}) {
    for (int nth = 1;; ++nth) {
      pid_t pid = ::fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        JournalConfig c = config(nullptr);
        c.crashPoint = [at, nth, seen = 0](const char* p) mutable {
          if (std::string(p) == at && ++seen == nth) ::kill(::getpid(), SIGKILL);
        };
        std::unique_ptr<table::Table> t;
        if (!open(false, &t).ok() || !t->lockFile().ok()) ::_exit(3);
        Journal j(c);
        if (j.begin() != std::optional<bool>(true)) ::_exit(4);
        change(j, *t);
        (void)t->commit(true);
        ::_exit(0);  // killed before its end: the kill of a finished change
      }
      int st = 0;
      ::waitpid(pid, &st, 0);
      ASSERT_TRUE(WIFSIGNALED(st) || (WIFEXITED(st) && WEXITSTATUS(st) == 0)) << at << nth;
      Journal rec(plain);
      ASSERT_EQ(rec.rollback(), std::optional<bool>(true)) << at << nth;
      EXPECT_TRUE(rec.staleIndexes().empty());
      const Files after = fileImages(db.path);
      for (const auto& [name, bytes] : before)
        EXPECT_TRUE(after.at(name) == bytes) << at << " " << nth << " " << name;
      if (!WIFSIGNALED(st) || std::string(at) == "end-committed") break;
    }
  }
}

// A group of page images goes out in one write and one sync. A crash in
// that write leaves any part of it as it was ("#", the file having been
// grown with "#" ahead of it) and the kill comes before the writes it
// guards: the recovery ends the journal at a group that does not check, and
// applies none of it, even where older entries' bytes stand in its place.
TEST_F(PagesFixture, AGroupCutShortByACrashEndsTheJournalThere) {
  const Files before = fileImages(db.path);
  JournalConfig plain = testing::journalConfig(db.path);
  const std::string staleAppend = "     0nom      1A";  // an older journal's entry: record 1
  struct Tear {
    const char* name;
    int nth;                // the group torn: its passage of the point
    double from, to;        // the part of the group lost, as fractions of it
    const std::string* as;  // what stands there instead ("#" when null)
  } tears[] = {
      {"its G entry", 1, 0.0, 0.01, nullptr},
      {"its middle", 1, 0.4, 0.6, nullptr},
      {"its last bytes", 2, 0.95, 1.0, nullptr},
      {"its middle, older entries there", 3, 0.3, 0.7, &staleAppend},
  };
  for (const Tear& tear : tears) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      JournalConfig c = config(nullptr);
      const std::string path = c.dir + "JURVELTO.JUR";
      c.crashPoint = [&tear, path, seen = 0](const char* p) mutable {
        if (std::string(p) != "pages-group" || ++seen != tear.nth) return;
        std::string bytes = table::testing::readFile(path);
        auto [at, end] = lastGroup(bytes);
        if (end == 0) ::_exit(6);
        const auto from = at + static_cast<std::size_t>(tear.from * (end - at));
        const auto to = at + static_cast<std::size_t>(tear.to * (end - at));
        for (std::size_t k = from; k < std::max(to, from + 1); ++k)
          bytes[k] = tear.as ? (*tear.as)[(k - from) % tear.as->size()] : '#';
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        ::kill(::getpid(), SIGKILL);
      };
      std::unique_ptr<table::Table> t;
      if (!open(false, &t).ok() || !t->lockFile().ok()) ::_exit(3);
      Journal j(c);
      if (j.begin() != std::optional<bool>(true)) ::_exit(4);
      change(j, *t);
      ::_exit(5);  // never reached: killed at the torn group
    }
    int st = 0;
    ::waitpid(pid, &st, 0);
    ASSERT_TRUE(WIFSIGNALED(st)) << tear.name << " " << (WIFEXITED(st) ? WEXITSTATUS(st) : 0);
    Journal rec(plain);
    ASSERT_EQ(rec.rollback(), std::optional<bool>(true)) << tear.name;
    const Files after = fileImages(db.path);
    for (const auto& [name, bytes] : before)
      EXPECT_TRUE(after.at(name) == bytes) << tear.name << " " << name;
  }
}

// A batch of record changes: the chunks of its records are kept with the
// batch, so the writes that follow add nothing to the journal; killed
// anywhere, or rolled back, every file is as it was.
TEST_F(PagesFixture, ABatchKeepsItsRecordsAheadAndComesBackByteForByte) {
  const Files before = fileImages(db.path);
  const std::vector<std::uint32_t> batch = {40, 3, 17, 29, 30};
  auto changeBatch = [&](Journal& j, table::Table& t) {
    j.writeBatch(t, "nom", batch);
    std::uintmax_t kept = std::filesystem::file_size(j.journalPath(kTransactionName));
    for (std::uint32_t r : batch) {
      ASSERT_TRUE(t.goTo(r).ok());
      ASSERT_TRUE(t.put(2, Value::num(r * 100.0)).ok());
    }
    ASSERT_TRUE(t.flush().ok());
    EXPECT_EQ(std::filesystem::file_size(j.journalPath(kTransactionName)), kept);
  };
  {
    std::unique_ptr<table::Table> t;
    ASSERT_TRUE(open(false, &t).ok());
    ASSERT_TRUE(t->lockFile().ok());
    std::map<std::string, table::Table*> borrowed{{"nom", t.get()}};
    Journal j(config(&borrowed));
    ASSERT_EQ(j.begin(), std::optional<bool>(true));
    changeBatch(j, *t);
    ASSERT_EQ(j.rollback(), std::optional<bool>(true));
    ASSERT_TRUE(t->close().ok());
    const Files after = fileImages(db.path);
    for (const auto& [name, bytes] : before) EXPECT_TRUE(after.at(name) == bytes) << name;
  }
  JournalConfig plain = testing::journalConfig(db.path);
  // The records' chunks go with the batch's entries, in its two syncs.
  for (const char* at : {"batch-images", "batch-headers"}) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      JournalConfig c = config(nullptr);
      c.crashPoint = [at](const char* p) {
        if (std::string(p) == at) ::kill(::getpid(), SIGKILL);
      };
      std::unique_ptr<table::Table> t;
      if (!open(false, &t).ok() || !t->lockFile().ok()) ::_exit(3);
      Journal j(c);
      if (j.begin() != std::optional<bool>(true)) ::_exit(4);
      changeBatch(j, *t);
      ::_exit(5);  // never reached: killed inside the batch
    }
    int st = 0;
    ::waitpid(pid, &st, 0);
    ASSERT_TRUE(WIFSIGNALED(st)) << at;
    Journal rec(plain);
    ASSERT_EQ(rec.rollback(), std::optional<bool>(true)) << at;
    const Files after = fileImages(db.path);
    for (const auto& [name, bytes] : before) EXPECT_TRUE(after.at(name) == bytes) << at << name;
  }
}

}  // namespace
}  // namespace qv
