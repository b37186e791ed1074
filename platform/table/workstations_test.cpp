// Several workstations on one directory, as real processes: record and file
// locks, a killed holder, exclusive against shared opens (NETERR), and an
// append seen by another process without reopening.
#include <algorithm>
#include <numeric>

#include <gtest/gtest.h>

#include "platform/table/test_util.h"
#include "platform/table/workareas.h"

namespace qv::table {
namespace {

using testing::Child;
using testing::fld;
using testing::TempDir;

// Plays one workstation against another on a shared directory, with forked-off rivals as Child
// processes and the test itself as the second user. Both sides reach the table through their own
// WorkAreas, so what they share is the files and their locks. One-letter messages set the order of
// steps: a child reports once it holds a lock, then waits until the test has looked at the
// refusals. A child's exit code tells which of its steps failed, 0 meaning none. The last test
// needs no rival and checks area numbers and aliases within one process.
class Workstations : public ::testing::Test {
 protected:
  void SetUp() override { testing::makeTenCodes(d, 4); }
  TempDir d;
};

// Record locks belong to the process that took them, so a holder that dies without unlocking must
// not leave its record locked.
TEST_F(Workstations, RecordLocksAcrossProcessesAndAKilledHolder) {
  std::string dir = d.path;
  Child a([dir](Child& me) {
    WorkAreas w;
    if (!w.use(dir + "/nomm", "", {}).ok()) return 1;
    if (!w.table()->lockRecord(5).ok()) return 2;
    // Sent after the lock is held; without this message the test could try record 5 before the
    // child has it.
    me.tell('L');
    me.await(60000);
    return 0;
  });
  ASSERT_EQ(a.receive(), 'L');
  WorkAreas w;
  ASSERT_TRUE(w.use(d.file("nomm"), "", {}).ok());
  Table* t = w.table();
  EXPECT_EQ(t->lockRecord(5).code(), StatusCode::Locked);
  // One record held elsewhere is enough to refuse the lock on the whole file.
  EXPECT_EQ(t->lockFile().code(), StatusCode::Locked);
  EXPECT_TRUE(t->lockRecord(6).ok());
  a.kill();
  // Tried once, with no retry, so the dead process's lock has to be gone as soon as kill()
  // returns.
  EXPECT_TRUE(t->lockRecord(5).ok());
  // Record 6 was locked before the kill and is still held; the refused attempts on 5 and on the
  // file add nothing to the list.
  EXPECT_EQ(t->lockedRecords(), (std::vector<std::uint32_t>{5, 6}));
}

TEST_F(Workstations, ExclusiveHolderMakesSharedOpenSetNetErr) {
  std::string dir = d.path;
  Child a([dir](Child& me) {
    WorkAreas w;
    if (!w.use(dir + "/nomm", "", {true, false}).ok()) return 1;
    me.tell('E');
    me.await(60000);
    return 0;
  });
  ASSERT_EQ(a.receive(), 'E');
  WorkAreas w;
  w.select(3);
  Status s = w.use(d.file("nomm"), "", {});
  // The refusal shows in three ways: the Locked status with DOS code 32 (sharing violation), the
  // NETERR flag, and area 3 left without a table.
  EXPECT_EQ(s.code(), StatusCode::Locked);
  EXPECT_EQ(s.dosCode(), 32);
  EXPECT_TRUE(w.netErr());
  EXPECT_FALSE(w.used(3));
  a.send('q');
  // Waiting for the exit matters: the child's WorkAreas closes the table on the way out, and the
  // retry below would be refused before that.
  EXPECT_EQ(a.wait(), 0);
  EXPECT_TRUE(w.use(d.file("nomm"), "", {}).ok());
  // A successful open clears the flag that the refused one set.
  EXPECT_FALSE(w.netErr());
}

// An append claims record count+1 by its record lock: a record another
// workstation appended and still holds is stepped over, never shared; while
// another holds the file lock nobody else can append.
TEST_F(Workstations, AppendsClaimTheNextRecordAndAFileLockStopsThem) {
  // Opened before the child starts, so this side's count of 10 is out of date by the time it
  // appends.
  WorkAreas w;
  ASSERT_TRUE(w.use(d.file("nomm"), "", {}).ok());
  ASSERT_TRUE(w.openIndex("nomm").ok());
  Table* t = w.table();
  EXPECT_EQ(t->lastRec(), 10u);  // the count this workstation last saw
  std::string dir = d.path;
  Child a([dir](Child& me) {
    WorkAreas w2;
    if (!w2.use(dir + "/nomm", "", {}).ok() || !w2.openIndex("nomm").ok()) return 1;
    if (!w2.append().ok() || w2.table()->recNo() != 11) return 2;
    me.tell('A');  // record 11 appended and held
    if (me.await(60000) != 'f' || !w2.table()->unlockAll().ok()) return 3;
    if (!w2.table()->lockFile().ok()) return 4;
    me.tell('F');
    if (me.await(60000) != 'q') return 5;
    return w2.table()->unlockAll().ok() ? 0 : 6;
  });
  ASSERT_EQ(a.receive(), 'A');
  // Record 11 exists and is locked by the child, so this append moves on from 10 past 11 and gets
  // 12.
  ASSERT_TRUE(w.append().ok());
  EXPECT_EQ(t->recNo(), 12u);
  ASSERT_TRUE(t->put(1, Value::chr("B12")).ok());
  // Record 12 must be released before 'f' is sent, because the child's file lock would be refused
  // while another process holds a record.
  ASSERT_TRUE(t->unlockAll().ok());
  a.send('f');
  ASSERT_EQ(a.receive(), 'F');
  Status s = w.append();
  EXPECT_EQ(s.code(), StatusCode::Locked);
  EXPECT_TRUE(w.netErr());
  // The refused append leaves the count at 12, which is why the next successful one gets 13.
  EXPECT_EQ(t->lastRec(), 12u);
  a.send('q');
  ASSERT_EQ(a.wait(), 0);
  ASSERT_TRUE(w.append().ok());
  EXPECT_EQ(t->recNo(), 13u);
  EXPECT_FALSE(w.netErr());
  ASSERT_TRUE(t->unlockAll().ok());
  std::vector<std::uint32_t> recs;
  ASSERT_TRUE(t->index(1)->beginRead().ok());
  ASSERT_TRUE(t->index(1)->check([&](const NtxFile::Entry& e) { recs.push_back(e.recno); }).ok());
  t->index(1)->endRead();
  // The index delivers entries in key order, so the record numbers are sorted before comparing.
  // Equality with 1..13 shows that no record is missing or entered twice, including 11 and 13,
  // whose fields were left blank.
  std::sort(recs.begin(), recs.end());
  std::vector<std::uint32_t> all(13);
  std::iota(all.begin(), all.end(), 1u);
  EXPECT_EQ(recs, all);
}

TEST_F(Workstations, AnAppendElsewhereIsSeenWithoutReopening) {
  WorkAreas w;
  ASSERT_TRUE(w.use(d.file("nomm"), "", {}).ok());
  ASSERT_TRUE(w.openIndex("nomm").ok());
  Table* t = w.table();
  // The failed search loads index pages that the child is about to change; a later search that
  // trusted them would miss the new key.
  ASSERT_TRUE(t->seek(Value::chr("ZZ"), SeekMode::Exact).ok());  // pages now cached
  EXPECT_FALSE(t->found());
  EXPECT_EQ(t->lastRec(), 10u);
  std::string dir = d.path;
  Child b([dir](Child&) {
    WorkAreas w2;
    if (!w2.use(dir + "/nomm", "", {}).ok() || !w2.openIndex("nomm").ok()) return 1;
    Table* t2 = w2.table();
    for (int i = 0; i < 200; ++i) {  // splits pages A has cached
      if (!w2.append().ok()) return 2;
      // The first 199 records get keys M0 to M198 and the last gets ZZ, so ZZ belongs to record 10
      // + 200 = 210.
      if (!t2->put(1, Value::chr(i == 199 ? "ZZ" : "M" + std::to_string(i))).ok()) return 3;
      if (!t2->unlockAll().ok()) return 4;
    }
    return 0;
  });
  ASSERT_EQ(b.wait(), 0);
  EXPECT_EQ(t->lastRec(), 210u);
  ASSERT_TRUE(t->seek(Value::chr("ZZ"), SeekMode::Exact).ok());
  EXPECT_TRUE(t->found());
  EXPECT_EQ(t->recNo(), 210u);
  std::size_t n = 0;
  ASSERT_TRUE(t->index(1)->beginRead().ok());
  ASSERT_TRUE(t->index(1)->check([&](const NtxFile::Entry&) { ++n; }).ok());
  t->index(1)->endRead();
  // Ten entries from the start and 200 from the child: the walk sees the grown index complete, not
  // just the page that holds ZZ.
  EXPECT_EQ(n, 210u);
}

TEST(WorkAreasTest, AliasesAreasAndFirstFree) {
  TempDir d;
  ASSERT_TRUE(Table::create(Env::posix(), d.file("A.DBF"), {fld("X", 'C', 1)}).ok());
  ASSERT_TRUE(Table::create(Env::posix(), d.file("B.DBF"), {fld("X", 'C', 1)}).ok());
  WorkAreas w;
  EXPECT_EQ(w.firstFree(), 201);
  ASSERT_TRUE(w.select(201));
  ASSERT_TRUE(w.use(d.file("a"), "", {}).ok());
  ASSERT_TRUE(w.select(202));
  ASSERT_TRUE(w.use(d.file("b"), "nomm", {}).ok());
  EXPECT_EQ(w.firstFree(), 203);
  EXPECT_EQ(w.areaOf("nomm"), 202);
  // The empty alias took the file's base name, here A for a.DBF, and the lookup ignores case.
  EXPECT_EQ(w.areaOf("a"), 201);
  EXPECT_EQ(w.alias(202), "NOMM");
  EXPECT_FALSE(w.select(601));
  ASSERT_TRUE(w.select(600));
  EXPECT_EQ(w.use(d.file("a"), "nomm", {}).code(), StatusCode::Invalid);  // alias taken
  EXPECT_EQ(w.use(d.file("none"), "", {}).dosCode(), 2);
  // Neither a taken alias nor a missing file (DOS code 2) is a refusal by another workstation, so
  // NETERR stays off.
  EXPECT_FALSE(w.netErr());
  ASSERT_TRUE(w.close(201).ok());
  // The search starts at 201 again, so a closed area is reused before 203.
  EXPECT_EQ(w.firstFree(), 201);
}

}  // namespace
}  // namespace qv::table
