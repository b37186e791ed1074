// Damaged input: every kind of broken DBF, NTX and DBT gives a clear status,
// never a crash or a silently wrong answer; a full disk leaves the table as
// it was.
#include <algorithm>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/os/fault_env.h"
#include "platform/table/bytes.h"
#include "platform/table/table.h"
#include "platform/table/test_util.h"

namespace qv::table {
namespace {

using testing::fld;
using testing::RawNtx;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

// Damages files on purpose, uses them through Table and checks the status, and often the file name
// in its detail. Damage builds its own table of 300 records with an index; ForeignDamage copies a
// ready-made pair from the fixture directory. Tests with a list of cases write sound or freshly
// damaged bytes for each case, so one case does not affect the next. The full disk tests limit
// writes through FaultEnv instead and reopen the files through the plain Env to see what really
// arrived.
class Damage : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(
        Table::create(Env::posix(), d.file("T.DBF"), {fld("K", 'C', 8), fld("N", 'N', 5)}).ok());
    std::unique_ptr<Table> t;
    ASSERT_TRUE(Table::open(Env::posix(), d.file("T.DBF"), {true, false}, nullptr, &t).ok());
    for (int i = 0; i < 300; ++i) {
      ASSERT_TRUE(t->append().ok());
      // Keys K1000 to K1299, 8 wide when padded. N is never filled, which is why a later test
      // reads it as 0.
      ASSERT_TRUE(t->put(1, Value::chr("K" + std::to_string(1000 + i))).ok());
    }
    ASSERT_TRUE(t->createIndex(d.file("T.NTX"), "K").ok());
    // The tests patch the files directly, so everything has to be on disk and closed by now.
    ASSERT_TRUE(t->close().ok());
  }
  // Overwrites bytes of a file.
  void patch(const std::string& name, std::uint64_t off, const std::string& bytes) {
    std::fstream f(d.file(name), std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>(off));
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  std::string le32(std::uint32_t v) {
    unsigned char b[4];
    put32(b, v);
    return std::string(reinterpret_cast<char*>(b), 4);
  }
  std::string le16(std::uint32_t v) {
    unsigned char b[2];
    put16(b, v);
    return std::string(reinterpret_cast<char*>(b), 2);
  }
  Status openTable(std::unique_ptr<Table>* t) {
    return Table::open(Env::posix(), d.file("T.DBF"), {}, nullptr, t);
  }
  // Opens table and index and walks the whole index; the first failure.
  Status walkIndex() {
    std::unique_ptr<Table> t;
    QV_TRY(openTable(&t));
    QV_TRY(t->openIndex(d.file("T.NTX")));
    QV_TRY(t->goTop());
    // The guard ends the loop if damage makes the index run in a circle; 300 records need only 300
    // steps.
    for (int guard = 0; !t->eof() && guard < 10000; ++guard) QV_TRY(t->skip(1));
    // The seek goes down from the root by key and goBottom along the last children, so pages are
    // also reached by other ways than the walk.
    QV_TRY(t->seek(Value::chr("K1150"), SeekMode::Exact));
    return t->goBottom();
  }
  TempDir d;
};

TEST_F(Damage, BrokenTablesAreRefusedWithAReason) {
  std::uint64_t size = std::filesystem::file_size(d.file("T.DBF"));
  struct Case {
    const char* what;
    // Offsets follow the DBF header: version at 0, record count at 4, header length at 8, record
    // length at 10, then 32-byte field descriptors with the type at 11. Two fields put the
    // terminator at 32 + 64. The true record length is 1 + 8 + 5 = 14, so 20 contradicts the
    // fields.
    std::function<void()> damage;
  } cases[] = {
      {"truncated", [&] { std::filesystem::resize_file(d.file("T.DBF"), size - 40); }},
      {"record length", [&] { patch("T.DBF", 10, le16(20)); }},
      {"header length", [&] { patch("T.DBF", 8, le16(40000)); }},
      {"record count", [&] { patch("T.DBF", 4, le32(0x7FFFFFFF)); }},
      {"field type", [&] { patch("T.DBF", 32 + 11, "X"); }},
      {"terminator", [&] { patch("T.DBF", 32 + 64, "A"); }},
      {"version", [&] { patch("T.DBF", 0, "\x07"); }},
  };
  // The sound bytes, kept to undo each case; the truncated one changes the file's size, so a patch
  // back would not do.
  std::string good;
  {
    std::ifstream f(d.file("T.DBF"), std::ios::binary);
    good.assign(std::istreambuf_iterator<char>(f), {});
  }
  for (auto& c : cases) {
    c.damage();
    std::unique_ptr<Table> t;
    Status s = openTable(&t);
    EXPECT_EQ(s.code(), StatusCode::Corrupt) << c.what << ": " << s.toString();
    EXPECT_NE(s.detail().find("T.DBF"), std::string::npos) << c.what;
    std::ofstream(d.file("T.DBF"), std::ios::binary | std::ios::trunc) << good;
  }
  std::unique_ptr<Table> t;
  EXPECT_TRUE(openTable(&t).ok());
}

TEST_F(Damage, BrokenIndexesAreRefusedWithAReason) {
  ASSERT_TRUE(walkIndex().ok());
  std::string good;
  {
    std::ifstream f(d.file("T.NTX"), std::ios::binary);
    good.assign(std::istreambuf_iterator<char>(f), {});
  }
  // The index header holds the offset of the root page at byte 4.
  std::uint32_t root = get32(reinterpret_cast<const unsigned char*>(good.data()) + 4);
  ASSERT_GT(root, 1024u);  // several pages: the root is a branch page
  struct Case {
    const char* what;
    // The header has the item size at 12 and the key size at 14; an item is a 4-byte child page, a
    // 4-byte record number and the key, so 16 for a key of 8. The second case breaks that sum,
    // while the third keeps it (7 + 8 = 15) but no longer fits the 8-wide expression.
    std::function<void()> damage;
  } cases[] = {
      {"root outside", [&] { patch("T.NTX", 4, le32(1u << 30)); }},
      {"key size vs item size", [&] { patch("T.NTX", 14, le16(9)); }},
      {"key size vs expression",
       [&] { patch("T.NTX", 12, le16(7 + 8)), patch("T.NTX", 14, le16(7)); }},
      {"child outside",
       [&] { patch("T.NTX", root + 2 + 2 * 0, le16(1020)); }},  // slot offset too far
      {"child page pointer",
       [&] {
         // A page starts with a 16-bit key count, followed by 16-bit offsets of its items; root +
         // 2 is therefore the offset of the first item, which begins with its child page.
         std::uint16_t off = get16(reinterpret_cast<const unsigned char*>(good.data()) + root + 2);
         patch("T.NTX", root + off, le32(50u * 1024 * 1024));
       }},
      {"cycle",
       [&] {
         std::uint16_t off = get16(reinterpret_cast<const unsigned char*>(good.data()) + root + 2);
         std::uint32_t child =
             get32(reinterpret_cast<const unsigned char*>(good.data()) + root + off);
         // The same step one level down: the first item of the root's first child.
         std::uint16_t coff =
             get16(reinterpret_cast<const unsigned char*>(good.data()) + child + 2);
         patch("T.NTX", child + coff,
               le32(root));  // the child's first item points back at the root
       }},
      {"record beyond table",
       [&] {
         std::uint16_t off = get16(reinterpret_cast<const unsigned char*>(good.data()) + root + 2);
         // The record number follows the 4-byte child page within the item; the table has only 300
         // records.
         patch("T.NTX", root + off + 4, le32(99999));
       }},
      {"key count", [&] { patch("T.NTX", root, le16(999)); }},
      {"truncated", [&] { std::filesystem::resize_file(d.file("T.NTX"), root); }},
  };
  for (auto& c : cases) {
    c.damage();
    Status s = walkIndex();
    EXPECT_EQ(s.code(), StatusCode::Corrupt) << c.what << ": " << s.toString();
    EXPECT_NE(s.detail().find("T.NTX"), std::string::npos) << c.what << ": " << s.toString();
    std::ofstream(d.file("T.NTX"), std::ios::binary | std::ios::trunc) << good;
  }
  EXPECT_TRUE(walkIndex().ok());
}

TEST_F(Damage, AMemoPointerOutsideTheMemoFileIsReported) {
  ASSERT_TRUE(Table::create(Env::posix(), d.file("M.DBF"), {fld("NOTE", 'M')}).ok());
  std::unique_ptr<Table> t;
  ASSERT_TRUE(Table::open(Env::posix(), d.file("M.DBF"), {}, nullptr, &t).ok());
  ASSERT_TRUE(t->append().ok());
  ASSERT_TRUE(t->put(1, Value::memo("text")).ok());
  // Brings the record and its memo text to disk, so that the cut below removes something already
  // stored.
  ASSERT_TRUE(t->unlockAll().ok());
  // Only the memo file's first 512-byte block, its header, remains.
  std::filesystem::resize_file(d.file("M.DBT"), 512);  // the text's block is gone
  ASSERT_TRUE(t->goTo(1).ok());
  Value v;
  EXPECT_EQ(t->readField(1, &v).code(), StatusCode::Corrupt);
  EXPECT_EQ(v.str(), "");
}

TEST_F(Damage, AFullDiskLeavesTheTableAsItWas) {
  FaultEnv env(Env::posix());
  std::unique_ptr<Table> t;
  ASSERT_TRUE(Table::open(env, d.file("T.DBF"), {}, nullptr, &t).ok());
  ASSERT_TRUE(t->openIndex(d.file("T.NTX")).ok());
  // From here the first write through this Env fails; the table was opened and the index read
  // before.
  env.plan.writeBudget = 0;
  Status s = t->append();
  EXPECT_EQ(s.code(), StatusCode::DiskFull);
  // The failed append must take back both the raised record count and the lock on the new record.
  EXPECT_EQ(t->lastRec(), 300u);
  EXPECT_TRUE(t->lockedRecords().empty());
  ASSERT_TRUE(t->goTo(3).ok());
  ASSERT_TRUE(t->lockRecord().ok());
  ASSERT_TRUE(t->put(2, Value::num(5)).ok());
  // The put changed only the buffer; the disk error comes when the record is written.
  EXPECT_EQ(t->flush().code(), StatusCode::DiskFull);
  std::unique_ptr<Table> other;
  // A second table through the plain Env, so it sees the files and not the first table's buffer.
  ASSERT_TRUE(openTable(&other).ok());
  ASSERT_TRUE(other->goTo(3).ok());
  EXPECT_EQ(other->get(2).num(), 0);  // the files still hold the old record
  EXPECT_EQ(other->lastRec(), 300u);
  // The change stays in the buffer and goes out once there is room again.
  env.plan.writeBudget = UINT64_MAX;
  // Releasing the locks writes the pending change first, which now succeeds.
  EXPECT_TRUE(t->unlockAll().ok());
  // Goes to the record again so that it is read afresh from the file.
  ASSERT_TRUE(other->goTo(3).ok());
  EXPECT_EQ(other->get(2).num(), 5);
  t.reset();
  other.reset();
  // Besides the table, the index has to have come through the failed append whole.
  EXPECT_TRUE(walkIndex().ok());
}

// Exclusive use holds appended records and their memo texts back for large
// writes; a disk that fills then loses exactly those records, never leaves a
// counted record pointing at a text that is not there.
TEST_F(Damage, AFullDiskInExclusiveUseLosesOnlyTheRecordsHeldBack) {
  ASSERT_TRUE(
      Table::create(Env::posix(), d.file("M.DBF"), {fld("K", 'C', 8), fld("NOTE", 'M')}).ok());
  // Record r of a new table gets the text "text " plus r - 1; the check below relies on this
  // numbering.
  auto fill = [](Table& t, int from, int to) {
    for (int i = from; i < to; ++i) {
      ASSERT_TRUE(t.append().ok());
      ASSERT_TRUE(t.put(1, Value::chr("K" + std::to_string(i))).ok());
      ASSERT_TRUE(t.put(2, Value::memo("text " + std::to_string(i))).ok());
    }
  };
  std::unique_ptr<Table> t;
  ASSERT_TRUE(Table::open(Env::posix(), d.file("M.DBF"), {true, false}, nullptr, &t).ok());
  fill(*t, 0, 100);
  ASSERT_TRUE(t->close().ok());
  // Nothing at all, then two amounts that run out at different points of the held-back writes.
  for (std::uint64_t budget : {0u, 600u, 6000u}) {
    FaultEnv env(Env::posix());
    ASSERT_TRUE(Table::open(env, d.file("M.DBF"), {true, false}, nullptr, &t).ok());
    env.plan.writeBudget = budget;
    fill(*t, 100, 120);
    // The appends themselves succeed, since they are held back; the full disk shows when the
    // commit writes them.
    EXPECT_EQ(t->commit(true).code(), StatusCode::DiskFull) << budget;
    (void)t->close();
    t.reset();
    ASSERT_TRUE(Table::open(Env::posix(), d.file("M.DBF"), {}, nullptr, &t).ok());
    // The 100 records closed before the disk filled must still be there.
    EXPECT_GE(t->lastRec(), 100u) << budget;
    // Goes by the count the file now claims: each record it counts must have a readable memo with
    // its own text.
    for (std::uint32_t r = 1; r <= t->lastRec(); ++r) {
      ASSERT_TRUE(t->goTo(r).ok());
      Value v;
      ASSERT_TRUE(t->readField(2, &v).ok()) << budget << " record " << r;
      EXPECT_EQ(v.str(), "text " + std::to_string(r - 1)) << budget;
    }
    t.reset();
  }
}

// An index damaged so that its keys are not in byte order, a
// free-page list that points at the wrong page, a table header length off
// by one: damage reported, never a walk in circles, never a crash.
class ForeignDamage : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string src = testing::fixtureDir();
    // Without the fixture files these tests are skipped, not failed.
    if (src.empty()) GTEST_SKIP() << "fixture directory testdata/xbase is missing";
    dbf = readFile(src + "/TEST.DBF");
    ntx = readFile(src + "/TEST1.NTX");
    writeFile(d.file("TEST.DBF"), dbf);
  }
  struct Walk {
    Status status;
    int steps = 0;
    bool ended = false;  // reached end (or beginning) of file
  };
  // Walks the whole order forward then backward, at most `limit` steps each.
  Walk walk(int limit = 2000) {
    Walk w;
    std::unique_ptr<Table> t;
    w.status = Table::open(Env::posix(), d.file("TEST.DBF"), {}, nullptr, &t);
    if (w.status.ok()) w.status = t->openIndex(d.file("TEST1.NTX"));
    if (w.status.ok()) w.status = t->goTop();
    // The limit is well above the 500 records, so a walk in circles ends here with a high step
    // count instead of hanging.
    for (; w.status.ok() && !t->eof() && w.steps < limit; ++w.steps) w.status = t->skip(1);
    if (w.status.ok()) w.status = t->goBottom();
    for (int back = 0; w.status.ok() && !t->bof() && back < limit; ++back, ++w.steps)
      w.status = t->skip(-1);
    // The status is asked first because t may not be open after a failure.
    w.ended = w.status.ok() && t->bof();
    return w;
  }
  TempDir d;
  std::string dbf, ntx;
};

// The fixture index rewritten as a program with another collation would
// have built it: its keys sorted with the letters' order turned round.
std::string otherCollation(const std::string& good, const std::string& table) {
  // Mirrors the small letters, a with z and b with y, and leaves other characters alone. Turning
  // twice gives the key back.
  auto turn = [](std::string k) {
    for (char& c : k)
      if (c >= 'a' && c <= 'z') c = static_cast<char>('a' + 'z' - c);
    return k;
  };
  RawNtx x(good);
  std::vector<std::pair<std::string, std::uint32_t>> sorted;
  // The turned keys are sorted together with their record numbers; the second turn below restores
  // each key's text, leaving the list in the mirrored order.
  for (const auto& e : x.entries) sorted.emplace_back(turn(e.key), e.recno);
  std::sort(sorted.begin(), sorted.end());
  // The same tree shape, the entries placed in the other order.
  std::string out = good;
  for (std::size_t i = 0; i < x.entries.size(); ++i) {
    std::string k = turn(sorted[i].first);
    // Keys have one fixed length, so writing over the old one moves nothing else in the file.
    out.replace(x.entries[i].at, k.size(), k);
    // The record number sits in the 4 bytes ahead of the key and has to move with it, or the key
    // would lead to another record.
    put32(reinterpret_cast<unsigned char*>(out.data() + x.entries[i].at - 4), sorted[i].second);
  }
  (void)table;
  return out;
}

TEST_F(ForeignDamage, KeysOutOfByteOrderAreReportedNotWalkedInCircles) {
  RawNtx x(ntx);
  ASSERT_EQ(x.why, "");
  ASSERT_EQ(x.entries.size(), 500u);
  // One lowered byte: the key then sorts before the one ahead of it.
  auto lowered = [&](bool leaf) {
    std::string b = ntx;
    // Starts well inside the list, so there is a sound stretch before the damage and entry i - 1
    // always exists.
    for (std::size_t i = 200; i < x.entries.size(); ++i)
      if (x.entries[i].leaf == leaf && x.entries[i - 1].key[0] > 'A') {
        // One below the first byte of the key ahead, for example 'C' after a key starting with
        // 'D'. The test for a byte above 'A' keeps the result from falling below 'A'.
        b[x.entries[i].at] = static_cast<char>(x.entries[i - 1].key[0] - 1);
        return b;
      }
    ADD_FAILURE() << "no such entry";
    return b;
  };
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"a lowered byte in a leaf key", lowered(true)},
      {"a lowered byte in a branch key", lowered(false)},
      {"another collation", otherCollation(ntx, dbf)},
  };
  for (const auto& c : cases) {
    writeFile(d.file("TEST1.NTX"), c.bytes);
    Walk w = walk();
    EXPECT_EQ(w.status.code(), StatusCode::Corrupt) << c.what << ": " << w.status.toString();
    EXPECT_NE(w.status.detail().find("TEST1.NTX"), std::string::npos) << c.what;
    // A sound walk takes 1000 steps, so the damage has to be reported before both directions are
    // done.
    EXPECT_LT(w.steps, 1000) << c.what;
  }
  // The same walk on the sound index, to show that the errors above came from the changed bytes.
  writeFile(d.file("TEST1.NTX"), ntx);
  Walk w = walk();
  EXPECT_TRUE(w.status.ok()) << w.status.toString();
  EXPECT_TRUE(w.ended);
  EXPECT_EQ(w.steps, 1000);  // 500 forward, 500 back
}

TEST_F(ForeignDamage, TableHeaderLengthAndDeletionFlagsAreChecked) {
  // The true length is 386. The longest case adds exactly one record of 200 bytes, so record
  // boundaries would still line up and only the header itself can give the error away.
  auto withHeaderLength = [&](int len) {
    std::string b = dbf;
    put16(reinterpret_cast<unsigned char*>(b.data() + 8), static_cast<std::uint32_t>(len));
    return b;
  };
  std::string flag = dbf;
  // Four records of 200 bytes lie ahead of record 5, so its first byte, the deletion flag, is at
  // 386 + 800 = 1186. Valid flags are a blank and '*'.
  flag[386 + 4 * 200] = 'X';  // record 5
  struct Case {
    const char* what;
    std::string bytes;
    std::uint32_t record;  // read this one (0: the open refuses)
  } cases[] = {
      {"header one byte short", withHeaderLength(385), 0},
      {"header one byte long", withHeaderLength(387), 0},
      {"header much longer", withHeaderLength(386 + 200), 0},
      {"deletion flag", flag, 5},
  };
  for (const auto& c : cases) {
    writeFile(d.file("TEST.DBF"), c.bytes);
    std::unique_ptr<Table> t;
    Status s = Table::open(Env::posix(), d.file("TEST.DBF"), {}, nullptr, &t);
    // A bad flag lies in one record, so the open succeeds and the error comes on reading that
    // record.
    if (c.record) {
      ASSERT_TRUE(s.ok()) << c.what << ": " << s.toString();
      s = t->goTo(c.record);
    }
    EXPECT_EQ(s.code(), StatusCode::Corrupt) << c.what << ": " << s.toString();
    EXPECT_NE(s.detail().find("TEST.DBF"), std::string::npos) << c.what;
  }
  writeFile(d.file("TEST.DBF"), dbf);  // as written, one zero byte of padding
  std::unique_ptr<Table> t;
  ASSERT_TRUE(Table::open(Env::posix(), d.file("TEST.DBF"), {}, nullptr, &t).ok());
  ASSERT_TRUE(t->goTo(500).ok());
}

TEST_F(ForeignDamage, ANumberWiderThanItsKeyIsSimplyNotFound) {
  std::unique_ptr<Table> t;
  ASSERT_TRUE(Table::open(Env::posix(), d.file("TEST.DBF"), {true, false}, nullptr, &t).ok());
  // Keys are 6 characters wide, while 12345678 needs 8: the value sought cannot be written as a
  // key.
  ASSERT_TRUE(t->createIndex(d.file("SALARY.NTX"), "SALARY").ok());  // N6
  ASSERT_TRUE(t->seek(Value::num(5900), SeekMode::Exact).ok());
  ASSERT_TRUE(t->found());
  struct Case {
    double key;
    SeekMode mode;
    bool eof;
  } cases[] = {
      {12345678, SeekMode::Exact, true},  {12345678, SeekMode::Soft, true},
      {12345678, SeekMode::Last, true},   {-12345678, SeekMode::Exact, true},
      {-12345678, SeekMode::Soft, false},  // below every key: the first record
  };
  for (const auto& c : cases) {
    // Starts each case from a hit, so a cleared found() is the work of the seek that follows.
    ASSERT_TRUE(t->seek(Value::num(5900), SeekMode::Exact).ok());
    Status s = t->seek(Value::num(c.key), c.mode);
    EXPECT_TRUE(s.ok()) << c.key << ": " << s.toString();
    EXPECT_FALSE(t->found()) << c.key;
    EXPECT_EQ(t->eof(), c.eof) << c.key;
  }
  // The soft seek has to land where goTop() does, on the first record in index order.
  ASSERT_TRUE(t->seek(Value::num(-12345678), SeekMode::Soft).ok());
  std::uint32_t first = t->recNo();
  ASSERT_TRUE(t->goTop().ok());
  EXPECT_EQ(t->recNo(), first);
}

TEST_F(Damage, ABadFreePageListIsReportedAndNoLivePageIsReused) {
  std::string good = readFile(d.file("T.NTX"));
  RawNtx x(good);
  ASSERT_EQ(x.why, "");
  std::uint32_t root = get32(reinterpret_cast<const unsigned char*>(good.data()) + 4);
  // Whole-number division rounds the first key's position down to its 1024-byte page: 2500 would
  // give 2048.
  std::uint32_t leaf = static_cast<std::uint32_t>(x.entries.front().at / 1024 * 1024);
  std::uint32_t end = static_cast<std::uint32_t>(good.size());
  // Two pages past the tree, marked free, each the other's next free page.
  std::string cycle = good;
  // Two new pages of 1024 bytes, zeroed, so their key count is 0 and no item of the tree refers to
  // them.
  cycle.resize(end + 2048, '\0');
  for (std::uint32_t p : {end, end + 1024}) {
    // Laid out as an empty page whose first item is at offset 4; the child pointer of that item
    // names the next free page.
    put16(reinterpret_cast<unsigned char*>(cycle.data() + p + 2), 4);
    put32(reinterpret_cast<unsigned char*>(cycle.data() + p + 4), p == end ? end + 1024 : end);
  }
  struct Case {
    const char* what;
    std::string bytes;
    // Goes into the index header at byte 8, the start of the free-page list.
    std::uint32_t head;
  } cases[] = {
      {"a live leaf", good, leaf},
      {"the root", good, root},
      {"outside the file", good, 1u << 30},
      {"not a page boundary", good, 1500},
      {"a cycle", cycle, end},
  };
  for (const auto& c : cases) {
    std::string b = c.bytes;
    put32(reinterpret_cast<unsigned char*>(b.data() + 8), c.head);
    writeFile(d.file("T.NTX"), b);
    std::unique_ptr<Table> t;
    ASSERT_TRUE(openTable(&t).ok());
    // The open still succeeds: a bad list matters only when a page is taken from it.
    ASSERT_TRUE(t->openIndex(d.file("T.NTX")).ok());
    Status s;
    // The keys start with A and sort ahead of the K keys, so they crowd into the first leaves. An
    // item of 16 bytes and its 2-byte slot let at most 56 keys into a page of 1024, so 200 appends
    // must split pages and ask for free ones.
    for (int i = 0; s.ok() && i < 200; ++i) {  // enough appends for several page splits
      s = t->append();
      if (s.ok()) s = t->put(1, Value::chr("A" + std::to_string(1000 + i)));
      // Releases the lock after each record, so the loop sees a write error at the append that
      // caused it.
      if (s.ok()) s = t->unlockAll();
    }
    EXPECT_EQ(s.code(), StatusCode::Corrupt) << c.what << ": " << s.toString();
    // Closed before the file is read back, so the check below sees its final state.
    t.reset();
    RawNtx after(readFile(d.file("T.NTX")));
    EXPECT_EQ(after.why, "") << c.what;  // the tree as the last whole change left it
  }
}

}  // namespace
}  // namespace qv::table
