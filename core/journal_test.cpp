// Tests of the journalled transaction: the journal's bytes, the rollback
// passes, the commit point and the recovery rules.
#include "core/journal.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/fatal_catcher_test.h"
#include "core/journal_test_util.h"
#include "core/journal_text.h"
#include "platform/table/test_util.h"
#include "platform/value/text.h"

namespace qv {
namespace {

using testing::TempDb;

// Entries built in place carry the same header fields as those built from
// strings of their own: widths met, numbers wider than their field whole,
// names cut at their width.
TEST(JournalText, FieldsAppendedInPlaceMatchTheirOwnStrings) {
  const struct {
    std::uint64_t n;
    std::size_t width;
  } numbers[] = {{0, 6}, {7, 1}, {42, 7}, {999999, 6}, {1234567, 6}, {18446744073709551615u, 20}};
  for (const auto& c : numbers) {
    std::string out = "x";
    journal::appendRjust(out, c.n, c.width);
    EXPECT_EQ(out, "x" + journal::rjust(c.n, c.width)) << c.n << " in " << c.width;
  }
  for (const char* name : {"", "AB", "ABCD", "ABCDEF"}) {
    std::string out = "x";
    journal::appendLjust(out, name, 4);
    EXPECT_EQ(out, "x" + journal::ljust(name, 4)) << name;
  }
}

const testing::TableSpec kItemTable{
    "nom",
    {testing::field("COD", 'C', 6), testing::field("PRET", 'N', 8, 2),
     testing::field("DATA", 'D', 8), testing::field("ACTIV", 'L', 1),
     testing::field("NOTE", 'M', 10)},
    "COD"};

struct JournalFixture : ::testing::Test {
  TempDb db;
  std::unique_ptr<table::Table> t;
  std::map<std::string, table::Table*> open;

  void SetUp() override {
    ASSERT_TRUE(testing::createTable(db.path, kItemTable).ok());
    ASSERT_TRUE(testing::openTable(db.path, "nom", false, &t).ok());
    for (int i = 1; i <= 3; ++i) {
      ASSERT_TRUE(t->append().ok());
      put(1, Value::chr("C" + std::to_string(i)));
      put(2, Value::num(i * 1.5));
      put(3, Value::date(Date{2460000 + i}));
      put(4, Value::logical(i % 2 == 1));
      put(5, Value::memo("nota " + std::to_string(i)));
    }
    ASSERT_TRUE(t->commit(true).ok());
    ASSERT_TRUE(t->unlockAll().ok());
    open["nom"] = t.get();
  }
  void put(int pos, const Value& v) { ASSERT_TRUE(t->put(pos, v).ok()) << pos; }
  std::string row(std::uint32_t r) {
    EXPECT_TRUE(t->goTo(r).ok());
    std::string s = t->deleted() ? "*" : " ";
    for (int p = 1; p <= 4; ++p)
      s += std::string(
               t->rawRecord().begin() + t->fields()[p - 1].offset,
               t->rawRecord().begin() + t->fields()[p - 1].offset + t->fields()[p - 1].width) +
           "|";
    return s + t->get(5).str();
  }
};

TEST_F(JournalFixture, EmptyTransactionLeaves47BytesAndRollsBackToNothing) {
  Journal j(testing::journalConfig(db.path, &open));
  ASSERT_EQ(j.begin(), std::optional<bool>(true));
  std::string bytes = table::testing::readFile(db.path + "JURVELTO.JUR");
  ASSERT_EQ(bytes.size(), 47u);
  EXPECT_EQ(bytes.substr(0, 16), "07             I");
  EXPECT_EQ(bytes[18], '/');
  EXPECT_EQ(bytes[26], ':');
  EXPECT_EQ(bytes[29], ':');
  EXPECT_EQ(bytes.substr(32), std::string(15, '#'));
  EXPECT_EQ(j.rollback(), std::optional<bool>(true));
  EXPECT_FALSE(std::filesystem::exists(db.path + "JURVELTO.JUR"));
  EXPECT_FALSE(j.active());
}

TEST_F(JournalFixture, EntryBytesAndRollbackOfEveryOperation) {
  std::string before1 = row(1), before2 = row(2), before3 = row(3);
  ASSERT_TRUE(t->goTo(3).ok());
  ASSERT_TRUE(t->lockRecord().ok());
  ASSERT_TRUE(t->deleteRecord().ok());  // deleted before the transaction
  ASSERT_TRUE(t->commit(true).ok());
  before3 = row(3);
  ASSERT_TRUE(t->lockFile().ok());

  Journal j(testing::journalConfig(db.path, &open));
  ASSERT_EQ(j.begin(), std::optional<bool>(true));
  j.write(*t, "nom", 1, 'E');
  ASSERT_TRUE(t->goTo(1).ok());
  put(2, Value::num(99));
  put(5, Value::memo(std::string(900, 'x')));  // longer: moves to new blocks
  j.write(*t, "nom", 2, 'D');
  ASSERT_TRUE(t->goTo(2).ok());
  ASSERT_TRUE(t->deleteRecord().ok());
  j.write(*t, "nom", 3, 'E');
  ASSERT_TRUE(t->goTo(3).ok());
  ASSERT_TRUE(t->recall().ok());
  put(5, Value::memo("scurt"));  // shorter: written over the old block
  ASSERT_TRUE(j.appendRecord(*t, "nom").ok());
  put(1, Value::chr("NOU"));
  ASSERT_TRUE(t->flush().ok());

  std::string bytes = table::testing::readFile(db.path + "JURVELTO.JUR");
  int reclen = static_cast<int>(t->rawRecord().size());
  std::string h1 = bytes.substr(29, 18);
  EXPECT_EQ(h1, std::string(6 - std::to_string(reclen).size(), ' ') + std::to_string(reclen) +
                    "nom       1E");
  EXPECT_EQ(bytes[29 + 18], ' ');
  std::size_t d = 29 + 18 + reclen;
  EXPECT_EQ(bytes.substr(d, 18), "     0nom       2D");
  std::size_t e3 = d + 18;
  EXPECT_EQ(bytes[e3 + 18], '*');  // the image of a deleted record
  std::size_t a = e3 + 18 + reclen;
  EXPECT_EQ(bytes.substr(a, 18), "     0nom       4A");
  EXPECT_EQ(bytes.substr(a + 18), std::string(18, '#'));

  EXPECT_EQ(j.rollback(), std::optional<bool>(true));
  EXPECT_EQ(row(1), before1);
  EXPECT_EQ(row(2), before2);
  EXPECT_EQ(row(3), before3);  // restored and deleted again
  ASSERT_TRUE(t->goTo(4).ok());
  EXPECT_TRUE(t->deleted());
  // The index agrees: every live key is found at its record.
  ASSERT_TRUE(t->setOrder(1).ok());
  ASSERT_TRUE(t->seek(Value::chr("C1"), table::SeekMode::Exact).ok());
  EXPECT_TRUE(t->found());
  EXPECT_EQ(t->recNo(), 1u);
}

TEST_F(JournalFixture, ATableHeldElsewhereKeepsTheJournalUntilItIsFree) {
  Journal j(testing::journalConfig(db.path));  // the rollback opens its own tables
  ASSERT_EQ(j.begin(), std::optional<bool>(true));
  ASSERT_TRUE(t->lockFile().ok());
  std::string before = row(1);
  j.write(*t, "nom", 1, 'E');
  ASSERT_TRUE(t->goTo(1).ok());
  put(2, Value::num(99));
  ASSERT_TRUE(t->commit(true).ok());
  ASSERT_TRUE(t->unlockAll().ok());
  // The fixture holds the table open: the rollback cannot have it alone to
  // build its index again, so nothing is restored and the journal stays.
  EXPECT_EQ(j.rollback(), std::optional<bool>(false));
  EXPECT_TRUE(std::filesystem::exists(db.path + "JURVELTO.JUR"));
  t.reset();
  EXPECT_EQ(j.rollback(), std::optional<bool>(true));
  EXPECT_TRUE(j.staleIndexes().empty());
  ASSERT_TRUE(testing::openTable(db.path, "nom", false, &t).ok());
  EXPECT_EQ(row(1), before);
  ASSERT_TRUE(t->seek(Value::chr("C1"), table::SeekMode::Exact).ok());
  EXPECT_TRUE(t->found());
}

TEST_F(JournalFixture, IndexesThatCannotBeRebuiltAreShownAfterTheRollback) {
  std::vector<std::string> shown;
  std::vector<std::string> messages;
  JournalConfig c = testing::journalConfig(db.path);
  c.warn = [&](const std::vector<std::string>& lines) { shown = lines; };
  c.title = [](const std::string&) { return std::string("Nomenclator"); };
  c.message = [&](const std::string& m) { messages.push_back(m); };
  Journal j(c);
  ASSERT_EQ(j.begin(), std::optional<bool>(true));
  ASSERT_TRUE(t->lockFile().ok());
  j.write(*t, "nom", 1, 'E');
  ASSERT_TRUE(t->goTo(1).ok());
  put(2, Value::num(99));
  ASSERT_TRUE(t->commit(true).ok());
  t.reset();
  // An index whose header is gone: no key to build it from. The data is
  // restored all the same, and the window says which index to rebuild.
  {
    std::fstream f(db.path + "NOM.NTX", std::ios::in | std::ios::out | std::ios::binary);
    f.write("\0\0\0\0", 4);
  }
  EXPECT_EQ(j.rollback(), std::optional<bool>(true));
  EXPECT_EQ(j.staleIndexes(), std::vector<std::string>{"nom"});
  ASSERT_EQ(shown.size(), 6u);
  EXPECT_EQ(shown[3], "-nom -Nomenclator");
  EXPECT_EQ(shown[5], "Reindexati aceste fisiere inainte de a lucra cu ele !");
  EXPECT_EQ(messages, (std::vector<std::string>{"Asteptati !", ""}));
  ASSERT_TRUE(table::Table::open(Env::posix(), db.path + "NOM.DBF", {}, nullptr, &t).ok());
  ASSERT_TRUE(t->goTo(1).ok());
  EXPECT_EQ(t->get(2).num(), 1.5);
}

// Memo blocks of finished transactions go back to the memo file
// (the copies kept for the images, the blocks a longer text left, and after
// a rollback those of the changed texts), so a memo rewritten again and
// again no longer grows the file; the other records' memos are untouched.
TEST_F(JournalFixture, MemoBlocksOfFinishedTransactionsAreUsedAgain) {
  ASSERT_TRUE(t->lockFile().ok());
  std::string dbt = db.path + "NOM.DBT";
  auto change = [&](Journal& j, int n) {
    ASSERT_TRUE(t->lockFile().ok());  // a rollback unlocks the tables it restored
    ASSERT_EQ(j.begin(), std::optional<bool>(true));
    j.write(*t, "nom", 1, 'E');
    ASSERT_TRUE(t->goTo(1).ok());
    put(5, Value::memo(std::string(n % 2 ? 1400 : 300, static_cast<char>('a' + n % 26))));
    ASSERT_TRUE(t->flush().ok());
  };
  Journal j(testing::journalConfig(db.path, &open));
  std::uintmax_t settled = 0;
  for (int n = 0; n < 40; ++n) {
    change(j, n);
    j.end();
    if (n == 5) settled = std::filesystem::file_size(dbt);
  }
  EXPECT_EQ(std::filesystem::file_size(dbt), settled);
  ASSERT_TRUE(t->goTo(1).ok());
  EXPECT_EQ(t->get(5).str(), std::string(1400, static_cast<char>('a' + 39 % 26)));

  for (int n = 0; n < 20; ++n) {
    change(j, n);
    ASSERT_EQ(j.rollback(), std::optional<bool>(true));
    ASSERT_TRUE(t->goTo(1).ok());
    ASSERT_EQ(t->get(5).str(), std::string(1400, static_cast<char>('a' + 39 % 26))) << n;
  }
  EXPECT_EQ(std::filesystem::file_size(dbt), settled);
  for (std::uint32_t r : {2u, 3u}) {
    ASSERT_TRUE(t->goTo(r).ok());
    EXPECT_EQ(t->get(5).str(), "nota " + std::to_string(r));
  }
}

// A committed journal stays as N.JOK and the next transaction writes its
// journal over that file: nothing of the committed one is read as the new
// one's, whatever the next begin() finds beside it.
TEST_F(JournalFixture, TheNextJournalIsWrittenOverTheCommittedOne) {
  ASSERT_TRUE(t->lockFile().ok());
  Journal j(testing::journalConfig(db.path, &open));
  ASSERT_EQ(j.begin(), std::optional<bool>(true));
  j.write(*t, "nom", 1, 'E');
  ASSERT_TRUE(t->goTo(1).ok());
  put(1, Value::chr("K1"));
  ASSERT_TRUE(t->flush().ok());
  ASSERT_TRUE(j.end());
  EXPECT_FALSE(std::filesystem::exists(db.path + "JURVELTO.JUR"));
  ASSERT_GT(std::filesystem::file_size(db.path + "JURVELTO.JOK"), 47u);
  // A workstation killed inside begin() left its temporary file.
  std::ofstream(db.path + "JURVELTO.JUN") << "left by a killed begin";

  ASSERT_EQ(j.begin(), std::optional<bool>(true));
  EXPECT_EQ(table::testing::readFile(db.path + "JURVELTO.JUR").size(), 47u);
  EXPECT_FALSE(std::filesystem::exists(db.path + "JURVELTO.JOK"));
  EXPECT_FALSE(std::filesystem::exists(db.path + "JURVELTO.JUN"));
  j.write(*t, "nom", 2, 'E');
  ASSERT_TRUE(t->goTo(2).ok());
  put(1, Value::chr("K2"));
  ASSERT_TRUE(t->flush().ok());
  EXPECT_EQ(j.rollback(), std::optional<bool>(true));
  EXPECT_EQ(row(1).substr(0, 8), " K1    |");
  EXPECT_EQ(row(2).substr(0, 8), " C2    |");
}

TEST_F(JournalFixture, AppendThatNeverHappenedIsSkipped) {
  Journal j(testing::journalConfig(db.path, &open));
  ASSERT_EQ(j.begin(), std::optional<bool>(true));
  j.write(*t, "nom", 120, 'A');  // the table has 3 records
  EXPECT_EQ(j.rollback(), std::optional<bool>(true));
  EXPECT_EQ(t->lastRec(), 3u);
}

TEST_F(JournalFixture, SequenceErrorsAndLimits) {
  Journal j(testing::journalConfig(db.path, &open));
  EXPECT_EQ(testing::fatalText([&] { j.write(*t, "nom", 1, 'E'); }, 2),
            "Incercare de jurnalizare in afara unei tranzactii !");
  EXPECT_EQ(testing::fatalText([&] { j.end(); }, 2),
            "Incercare de a termina o tranzactie neinceputa");
  ASSERT_EQ(j.begin(), std::optional<bool>(true));
  EXPECT_EQ(testing::fatalText([&] { j.write(*t, "nom", 1, 'X'); }, 2),
            "Operatie eronata la jurnalizare articole");
  EXPECT_EQ(testing::fatalText([&] { j.write(*t, "nom", 10000000, 'D'); }, 1),
            "depasire numar maxim de articole admise in nom");
  EXPECT_EQ(table::testing::readFile(db.path + "JURVELTO.JUR").size(), 47u);  // nothing written
  std::vector<std::string> shown;
  JournalConfig c = testing::journalConfig(db.path, &open);
  c.warn = [&](const std::vector<std::string>& lines) { shown = lines; };
  c.title = [](const std::string&) { return std::string("Nomenclator"); };
  j.write(*t, "nom", 1000000, 'D');
  j.write(*t, "nom", 1000001, 'D');
  Journal j2(c);  // a second run cannot begin while the first holds the lock table
  EXPECT_EQ(j2.begin(), std::nullopt);
  TransactionInfo info;
  EXPECT_EQ(j2.exists("JURVELTO", &info), std::nullopt);
  j.end();
  EXPECT_FALSE(std::filesystem::exists(db.path + "JURVELTO.JUR"));
  ASSERT_EQ(j2.begin(), std::optional<bool>(true));
  j2.write(*t, "nom", 1000000, 'D');
  j2.end();
  ASSERT_EQ(shown.size(), 6u);
  EXPECT_EQ(shown[3], "-nom -Nomenclator");
  EXPECT_EQ(shown[5], "Luati legatura cu administratorul de sistem !");
  JournalConfig none = c;
  none.dir = "";
  Journal j3(none);
  EXPECT_EQ(testing::fatalText([&] { j3.begin(); }, 2),
            "Fisierul jurnal nu este definit in catalogul fisierelor");
  // A journal directory that is not there ends the run naming it, for the
  // begin, the rollback and the query alike: none of them answers as if
  // another workstation held the transaction.
  JournalConfig gone = c;
  gone.dir = db.path + "nojurnal/";
  Journal j4(gone);
  const std::string missing = "Subdirectorul " + upperAscii(gone.dir) + "JURVELTO.DBF NU exista !";
  EXPECT_EQ(testing::fatalText([&] { j4.begin(); }, 1), missing);
  EXPECT_EQ(testing::fatalText([&] { j4.rollback("JURVELTO"); }, 1), missing);
  EXPECT_EQ(testing::fatalText([&] { j4.exists("JURVELTO", &info); }, 1), missing);
  EXPECT_FALSE(std::filesystem::exists(gone.dir));
}

// Runs `body` in a child process killed at the nth passage of the journal
// point `at` (as if the workstation died there).
void dieAt(const std::string& dir, const char* at, const std::function<void(Journal&)>& body,
           int nth = 1) {
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    JournalConfig c = testing::journalConfig(dir);
    c.crashPoint = [at, nth, seen = 0](const char* p) mutable {
      if (std::string(p) == at && ++seen == nth) ::kill(::getpid(), SIGKILL);
    };
    Journal j(c);
    body(j);
    ::_exit(0);
  }
  int st = 0;
  ::waitpid(pid, &st, 0);
  ASSERT_TRUE(WIFSIGNALED(st)) << at;
}

TEST_F(JournalFixture, CrashPointsDecideBetweenBeforeAndAfter) {
  open.clear();
  t.reset();
  auto change = [&](Journal& j, const char* newCode) {
    std::unique_ptr<table::Table> w;
    if (!testing::openTable(db.path, "nom", false, &w).ok() || !w->lockFile().ok()) ::_exit(3);
    if (j.begin() != std::optional<bool>(true)) ::_exit(4);
    j.write(*w, "nom", 1, 'E');
    (void)w->goTo(1);
    (void)w->put(1, Value::chr(newCode));
    (void)w->put(5, Value::memo("dupa"));
    (void)w->commit(true);
    j.write(*w, "nom", 2, 'E');  // dies here at "entry-image"
    (void)w->goTo(2);
    (void)w->put(1, Value::chr("X2"));
    (void)w->commit(true);
    j.end();
  };
  auto code1 = [&] {
    std::unique_ptr<table::Table> r;
    EXPECT_TRUE(testing::openTable(db.path, "nom", false, &r).ok());
    (void)r->goTo(1);
    return r->get(1).str() + "|" + r->get(5).str();
  };
  Journal rec(testing::journalConfig(db.path));
  TransactionInfo info;

  // Killed between an image and its header: that entry is ignored, the
  // earlier one is restored, memo included.
  dieAt(
      db.path, "entry-image", [&](Journal& j) { change(j, "K1"); }, 2);
  EXPECT_EQ(code1(), "K1    |dupa");
  ASSERT_EQ(rec.exists("JURVELTO", &info), std::optional<bool>(true));
  EXPECT_EQ(info.station, "07" + std::string(13, ' '));
  EXPECT_EQ(info.applCode, "I");
  EXPECT_EQ(rec.rollback(), std::optional<bool>(true));
  EXPECT_EQ(code1(), "C1    |nota 1");

  // Killed after the tables were committed but before the commit point.
  dieAt(db.path, "end-committed", [&](Journal& j) { change(j, "K2"); });
  EXPECT_EQ(rec.rollback(), std::optional<bool>(true));
  EXPECT_EQ(code1(), "C1    |nota 1");

  // Killed after the commit point: the finished transaction stays.
  dieAt(db.path, "end-renamed", [&](Journal& j) { change(j, "K3"); });
  EXPECT_EQ(rec.exists("JURVELTO", &info), std::optional<bool>(false));
  EXPECT_FALSE(std::filesystem::exists(db.path + "JURVELTO.JOK"));
  EXPECT_EQ(rec.rollback(), std::optional<bool>(true));
  EXPECT_EQ(code1(), "K3    |dupa");
}

TEST_F(JournalFixture, BatchOfImagesRollsBackWholeWhereverItDies) {
  open.clear();
  t.reset();
  // Three records journalled in one batch, then changed, then committed.
  auto change = [&](Journal& j) {
    std::unique_ptr<table::Table> w;
    if (!testing::openTable(db.path, "nom", false, &w).ok() || !w->lockFile().ok()) ::_exit(3);
    if (j.begin() != std::optional<bool>(true)) ::_exit(4);
    j.writeBatch(*w, "nom", {1, 2, 3});
    for (std::uint32_t r = 1; r <= 3; ++r) {
      (void)w->goTo(r);
      (void)w->put(2, Value::num(99));
      (void)w->put(5, Value::memo("lot " + std::to_string(r)));
    }
    (void)w->commit(true);
    j.end();
  };
  auto rows = [&] {
    std::unique_ptr<table::Table> r;
    EXPECT_TRUE(testing::openTable(db.path, "nom", false, &r).ok());
    std::string s;
    for (std::uint32_t n = 1; n <= 3; ++n) {
      (void)r->goTo(n);
      char b[32];
      std::snprintf(b, sizeof b, "%.2f", r->get(2).num());
      s += b + r->get(5).str() + "|";
    }
    return s;
  };
  const std::string before = rows();
  EXPECT_EQ(before, "1.50nota 1|3.00nota 2|4.50nota 3|");
  Journal rec(testing::journalConfig(db.path));
  for (const char* at : {"batch-images", "batch-headers", "end-committed"}) {
    dieAt(db.path, at, change);
    EXPECT_EQ(rec.rollback(), std::optional<bool>(true)) << at;
    EXPECT_EQ(rows(), before) << at;
  }
  // Not killed: every record changed, no journal left.
  dieAt(db.path, "end-erased", change);
  TransactionInfo info;
  EXPECT_EQ(rec.exists("JURVELTO", &info), std::optional<bool>(false));
  EXPECT_EQ(rows(), "99.00lot 1|99.00lot 2|99.00lot 3|");
}

TEST_F(JournalFixture, UnrecoveredJournalBlocksChangesAndTablesMustLock) {
  EXPECT_FALSE(changesBlocked(Env::posix(), db.path));
  {
    Journal j(testing::journalConfig(db.path, &open));
    ASSERT_EQ(j.begin(), std::optional<bool>(true));
    j.write(*t, "nom", 1, 'D');
    EXPECT_FALSE(changesBlocked(Env::posix(), db.path));  // its transaction is running
    std::filesystem::copy_file(db.path + "JURVELTO.JUR", db.path + "SAVED.JUR");
  }  // the run ends without ending the transaction: its lock table is free
  EXPECT_TRUE(changesBlocked(Env::posix(), db.path));
  // Another workstation holds a record: the rollback cannot lock, the journal stays.
  std::unique_ptr<table::Table> other;
  ASSERT_TRUE(testing::openTable(db.path, "nom", false, &other).ok());
  ASSERT_TRUE(other->lockRecord(1).ok());
  Journal rec(testing::journalConfig(db.path));
  EXPECT_EQ(rec.rollback(), std::optional<bool>(false));
  EXPECT_TRUE(std::filesystem::exists(db.path + "JURVELTO.JUR"));
  other.reset();
  t.reset();
  open.clear();
  EXPECT_EQ(rec.rollback(), std::optional<bool>(true));
  EXPECT_FALSE(changesBlocked(Env::posix(), db.path));
  // A damaged journal (an entry header cut short) is fatal.
  std::string bytes = table::testing::readFile(db.path + "SAVED.JUR");
  std::ofstream(db.path + "JURVELTO.JUR", std::ios::binary) << bytes.substr(0, 40);
  EXPECT_EQ(testing::fatalText([&] { rec.rollback(); }, 2), "Fisier jurnal distrus");
}

}  // namespace
}  // namespace qv
