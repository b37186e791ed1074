// A shared writer killed at random points, many times: it appends records
// with a memo, changes and deletes earlier ones, on a table with two
// indexes. After each kill a new workstation opens the table and runs the
// engine's consistency pass (which settles what the killed writer left);
// then the files are read again without the engine: the count never exceeds
// the records written, and each index holds one key per record, equal to
// the record's values, in order. QV_CI=1 kills 40 times, otherwise 200.
#include <cstdio>
#include <cstdlib>
#include <random>

#include <gtest/gtest.h>

#include "platform/table/bytes.h"
#include "platform/table/test_util.h"
#include "platform/table/workareas.h"

namespace qv::table {
namespace {

using testing::Child;
using testing::fld;
using testing::RawNtx;
using testing::readFile;
using testing::TempDir;

constexpr int kKeyWidth = 12, kNumWidth = 8;

// The writer: runs until it is killed.
int writer(const std::string& dir, unsigned seed, Child& c) {
  WorkAreas w;
  if (!w.use(dir + "/KILL", "", {}).ok() || !w.openIndex(dir + "/KILLK").ok() ||
      !w.openIndex(dir + "/KILLN").ok())
    return 2;
  Table* t = w.table();
  std::mt19937 rng(seed);
  std::uint32_t serial = t->lastRec() * 7 + seed % 1000;
  c.tell('r');
  for (;;) {
    char key[32];
    std::snprintf(key, sizeof key, "K%08u", ++serial);
    std::string note(rng() % 700, static_cast<char>('a' + serial % 26));
    if (!t->append().ok() || !t->put(1, Value::chr(key)).ok() ||
        !t->put(2, Value::num(serial % 99999999)).ok() || !t->put(3, Value::memo(note)).ok() ||
        !t->unlockAll().ok())
      return 3;
    std::uint32_t n = t->lastRec();
    if (serial % 3 == 0) {  // change an earlier record's keys and memo
      std::uint32_t r = 1 + rng() % n;
      std::snprintf(key, sizeof key, "C%08u", serial);
      if (!t->goTo(r).ok() || !t->lockRecord().ok() || !t->put(1, Value::chr(key)).ok() ||
          !t->put(2, Value::num(rng() % 1000)).ok() || !t->put(3, Value::memo(note + "!")).ok() ||
          !t->unlockAll().ok())
        return 4;
    }
    if (serial % 7 == 0) {  // delete or recall one
      std::uint32_t r = 1 + rng() % n;
      if (!t->goTo(r).ok() || !t->lockRecord().ok() ||
          !(t->deleted() ? t->recall() : t->deleteRecord()).ok() || !t->unlockAll().ok())
        return 5;
    }
  }
}

// The files as another program reads them: the count, the records it
// counts, and each index's entries against the records' values.
void checkFiles(const std::string& dir, int round) {
  std::string dbf = readFile(dir + "/KILL.DBF");
  ASSERT_GE(dbf.size(), 32u);
  auto* b = reinterpret_cast<const unsigned char*>(dbf.data());
  std::uint32_t count = get32(b + 4);
  std::size_t hdr = get16(b + 8), len = get16(b + 10);
  ASSERT_GE(dbf.size(), hdr + count * len) << "round " << round << ": count beyond the records";
  std::vector<std::string> keyK(count + 1), keyN(count + 1);
  for (std::uint32_t r = 1; r <= count; ++r) {
    const char* rec = dbf.data() + hdr + (r - 1) * len;
    ASSERT_TRUE(rec[0] == ' ' || rec[0] == '*') << "round " << round << ": record " << r;
    keyK[r].assign(rec + 1, kKeyWidth);
    std::string num(rec + 1 + kKeyWidth, kNumWidth);
    for (char& ch : num)
      if (ch == ' ') ch = '0';
    keyN[r] = num;
  }
  for (auto [file, want] : {std::pair{"KILLK.NTX", &keyK}, std::pair{"KILLN.NTX", &keyN}}) {
    RawNtx x(readFile(dir + "/" + file));
    ASSERT_EQ(x.why, "") << "round " << round << ": " << file;
    EXPECT_EQ(x.counter % 2, 0) << "round " << round << ": " << file << " left mid-change";
    std::vector<int> seen(count + 1, 0);
    for (const auto& e : x.entries) {
      ASSERT_TRUE(e.recno >= 1 && e.recno <= count)
          << "round " << round << ": " << file << " record " << e.recno;
      ++seen[e.recno];
      EXPECT_EQ(e.key, (*want)[e.recno])
          << "round " << round << ": " << file << " record " << e.recno;
    }
    for (std::uint32_t r = 1; r <= count; ++r)
      ASSERT_EQ(seen[r], 1) << "round " << round << ": " << file << " record " << r;
  }
}

TEST(Kill, AKilledSharedWriterNeverLeavesAnIndexOutOfStep) {
  const char* ci = std::getenv("QV_CI");
  const int kills = ci && std::string(ci) == "1" ? 40 : 200;
  TempDir d;
  ASSERT_TRUE(
      Table::create(Env::posix(), d.file("KILL.DBF"),
                    {fld("KEY", 'C', kKeyWidth), fld("NUM", 'N', kNumWidth), fld("NOTE", 'M')})
          .ok());
  {
    std::unique_ptr<Table> t;
    ASSERT_TRUE(Table::open(Env::posix(), d.file("KILL.DBF"), {true, false}, nullptr, &t).ok());
    ASSERT_TRUE(t->createIndex(d.file("KILLK.NTX"), "KEY").ok());
    ASSERT_TRUE(t->createIndex(d.file("KILLN.NTX"), "NUM").ok());
    ASSERT_TRUE(t->close().ok());
  }
  std::mt19937 rng(19);
  int settled = 0;
  for (int k = 0; k < kills; ++k) {
    std::string dir = d.path;
    unsigned seed = static_cast<unsigned>(rng());
    Child child([dir, seed](Child& c) { return writer(dir, seed, c); });
    ASSERT_EQ(child.receive(), 'r') << "round " << k << ": the writer did not start";
    ::usleep(static_cast<useconds_t>(rng() % 20000));
    child.kill();

    WorkAreas w;
    ASSERT_TRUE(w.use(d.file("KILL"), "", {}).ok());
    ASSERT_TRUE(w.openIndex(d.file("KILLK")).ok());
    ASSERT_TRUE(w.openIndex(d.file("KILLN")).ok());
    Table* t = w.table();
    Status s = t->verifyIndexes();
    ASSERT_TRUE(s.ok()) << "round " << k << ": " << s.toString();
    settled += t->crashesSettled();
    for (std::uint32_t r = 1; r <= t->lastRec(); r += 13) {
      ASSERT_TRUE(t->goTo(r).ok());
      Value memo;
      EXPECT_TRUE(t->readField(3, &memo).ok()) << "round " << k << ": memo of record " << r;
    }
    ASSERT_TRUE(w.close().ok());
    checkFiles(d.path, k);
    if (HasFatalFailure()) return;
  }
  std::printf("%d kills, %d interrupted index changes settled\n", kills, settled);
}

}  // namespace
}  // namespace qv::table
