// Index builds never cut an index: the new file is written beside the old
// one and renamed over it, so a failed or killed build leaves the old whole
// file, and an index cut short by an older program is built again from the
// key in its header.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "platform/os/fault_env.h"
#include "platform/table/table.h"
#include "platform/table/test_util.h"

namespace qv::table {
namespace {

using testing::fld;

constexpr int kRecords = 3000;

std::string bytesOf(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// CODES.DBF with kRecords codes in descending order and CODES.NTX on CODE.
void makeCodes(const testing::TempDir& d) {
  ASSERT_TRUE(Table::create(Env::posix(), d.file("CODES.DBF"), {fld("CODE", 'C', 8)}).ok());
  std::unique_ptr<Table> t;
  ASSERT_TRUE(Table::open(Env::posix(), d.file("CODES.DBF"), {true, false}, nullptr, &t).ok());
  for (int i = 0; i < kRecords; ++i) {
    ASSERT_TRUE(t->append().ok());
    ASSERT_TRUE(t->put(1, Value::chr(std::to_string(90000000 - i))).ok());
  }
  ASSERT_TRUE(t->createIndex(d.file("CODES.NTX"), "CODE").ok());
  ASSERT_TRUE(t->close().ok());
}

// Opens the table with its index and walks the order: the number of keys,
// -1 when the index does not open or does not walk.
int walkedKeys(const testing::TempDir& d) {
  std::unique_ptr<Table> t;
  if (!Table::open(Env::posix(), d.file("CODES.DBF"), {false, true}, nullptr, &t).ok()) return -1;
  if (!t->openIndex(d.file("CODES.NTX")).ok()) return -1;
  if (!t->index(1)->beginRead().ok()) return -1;
  int n = 0;
  Status s = t->index(1)->check([&](const NtxFile::Entry&) { ++n; });
  t->index(1)->endRead();
  return s.ok() ? n : -1;
}

TEST(IndexBuild, AFailedReindexLeavesTheOldWholeFile) {
  testing::TempDir d;
  makeCodes(d);
  std::string before = bytesOf(d.file("CODES.NTX"));
  // The disk fills at several points of the build: each time the index on
  // disk is still the old file, byte for byte.
  for (std::uint64_t budget : {0ull, 1024ull, 5000ull, 20000ull}) {
    FaultEnv env(Env::posix());
    std::unique_ptr<Table> t;
    ASSERT_TRUE(Table::open(env, d.file("CODES.DBF"), {true, false}, nullptr, &t).ok());
    ASSERT_TRUE(t->openIndex(d.file("CODES.NTX")).ok());
    env.plan.writeBudget = budget;
    EXPECT_FALSE(t->reindex().ok()) << budget;
    t.reset();
    EXPECT_EQ(bytesOf(d.file("CODES.NTX")), before) << budget;
    EXPECT_FALSE(std::filesystem::exists(d.file("CODES.NTX~"))) << budget;
    EXPECT_EQ(walkedKeys(d), kRecords) << budget;
  }
}

TEST(IndexBuild, AKilledReindexLeavesAWholeIndex) {
  testing::TempDir d;
  makeCodes(d);
  // Children killed at growing moments of a reindex loop: after each kill
  // the index opens and walks, whole.
  for (int pause : {0, 300, 1000, 3000, 8000, 20000}) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      std::unique_ptr<Table> t;
      if (!Table::open(Env::posix(), d.file("CODES.DBF"), {true, false}, nullptr, &t).ok() ||
          !t->openIndex(d.file("CODES.NTX")).ok())
        ::_exit(2);
      for (;;)
        if (!t->reindex().ok()) ::_exit(3);
    }
    ::usleep(static_cast<useconds_t>(pause));
    ::kill(pid, SIGKILL);
    int st = 0;
    ASSERT_EQ(::waitpid(pid, &st, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(st)) << "the child stopped on its own: " << WEXITSTATUS(st);
    EXPECT_EQ(walkedKeys(d), kRecords) << pause;
  }
}

TEST(IndexBuild, AnIndexCutToItsHeaderIsBuiltAgainFromItsKey) {
  testing::TempDir d;
  makeCodes(d);
  std::filesystem::resize_file(d.file("CODES.NTX"), 1024);  // the header alone
  EXPECT_EQ(walkedKeys(d), -1);                             // root page outside the file
  std::unique_ptr<Table> t;
  ASSERT_TRUE(Table::open(Env::posix(), d.file("CODES.DBF"), {true, false}, nullptr, &t).ok());
  ASSERT_TRUE(t->rebuildIndexFile(d.file("CODES.NTX")).ok());
  ASSERT_TRUE(t->close().ok());
  EXPECT_EQ(walkedKeys(d), kRecords);

  // A shared open may not build: another workstation could have it open.
  ASSERT_TRUE(Table::open(Env::posix(), d.file("CODES.DBF"), {false, false}, nullptr, &t).ok());
  EXPECT_FALSE(t->rebuildIndexFile(d.file("CODES.NTX")).ok());
}

TEST(IndexBuild, ReindexPackAndZapKeepTheOrderUsable) {
  testing::TempDir d;
  makeCodes(d);
  std::unique_ptr<Table> t;
  ASSERT_TRUE(Table::open(Env::posix(), d.file("CODES.DBF"), {true, false}, nullptr, &t).ok());
  ASSERT_TRUE(t->openIndex(d.file("CODES.NTX")).ok());
  ASSERT_TRUE(t->reindex().ok());
  ASSERT_TRUE(t->goTop().ok());
  EXPECT_EQ(t->get(1).str(), std::to_string(90000000 - kRecords + 1));
  ASSERT_TRUE(t->deleteRecord().ok());
  ASSERT_TRUE(t->pack().ok());
  ASSERT_TRUE(t->goTop().ok());
  EXPECT_EQ(t->get(1).str(), std::to_string(90000000 - kRecords + 2));
  // Keys added after the build go into the new file.
  ASSERT_TRUE(t->append().ok());
  ASSERT_TRUE(t->put(1, Value::chr("1")).ok());
  ASSERT_TRUE(t->goTop().ok());
  EXPECT_EQ(t->get(1).str(), "1       ");
  ASSERT_TRUE(t->close().ok());
  EXPECT_EQ(walkedKeys(d), kRecords);
  ASSERT_TRUE(Table::open(Env::posix(), d.file("CODES.DBF"), {true, false}, nullptr, &t).ok());
  ASSERT_TRUE(t->openIndex(d.file("CODES.NTX")).ok());
  ASSERT_TRUE(t->zap().ok());
  ASSERT_TRUE(t->close().ok());
  EXPECT_EQ(walkedKeys(d), 0);
}

}  // namespace
}  // namespace qv::table
