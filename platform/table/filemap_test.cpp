// Shared use through a mapping of local files: the mapping's own rules, a
// mapping and a positional workstation seeing each other's appends at once,
// a killed appender leaving table and index in agreement, and no table made
// anew under a workstation that has it open.
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <set>

#include <gtest/gtest.h>

#include "platform/table/filemap.h"
#include "platform/table/test_util.h"
#include "platform/table/workareas.h"

namespace qv::table {
namespace {

using testing::Child;
using testing::fld;
using testing::TempDir;

std::unique_ptr<File> openRw(const std::string& path) {
  std::unique_ptr<File> f;
  OpenOptions o;
  o.write = o.create = true;
  EXPECT_TRUE(Env::posix().open(path, o, &f).ok());
  return f;
}

TEST(FileMapTest, HandsOutOnlyBytesInsideTheFile) {
  TempDir d;
  auto f = openRw(d.file("F.BIN"));
  ASSERT_TRUE(f->writeAt(0, "abcdefgh", 8).ok());
  FileMap m;
  m.attach(*f, true);
  if (!m.active()) GTEST_SKIP() << "temporary directory not on a local disk";
  ASSERT_NE(m.at(0, 8), nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(m.at(2, 3)), 3), "cde");
  EXPECT_EQ(m.at(4, 5), nullptr);  // one byte beyond the end
  EXPECT_EQ(m.at(5000, 1), nullptr);
  // Grown by another open of the file: seen after a look at the size.
  auto g = openRw(d.file("F.BIN"));
  std::string big(100000, 'x');
  ASSERT_TRUE(g->writeAt(8, big.data(), big.size()).ok());
  ASSERT_NE(m.at(99000, 100), nullptr);
  EXPECT_EQ(m.at(99000, 100)[0], 'x');
  // Our stores reach the other open's reads at once.
  std::memcpy(m.at(0, 3), "XYZ", 3);
  m.store32(4, 0x01020304u);
  char back[8];
  std::size_t got = 0;
  ASSERT_TRUE(g->readAt(0, back, 8, &got).ok());
  EXPECT_EQ(std::string(back, 3), "XYZ");
  EXPECT_EQ(back[4], 4);
  EXPECT_EQ(m.load32(4), 0x01020304u);
  // Past the address range reserved at first (16 MB) the mapping is remade.
  ASSERT_TRUE(g->truncate(70u << 20).ok());
  ASSERT_NE(m.at((70u << 20) - 10, 10), nullptr);
  EXPECT_EQ(m.at(0, 3)[0], 'X');
}

// Pages given back after a walk lose nothing: what was stored through the
// mapping is read again through it and by another open, and the mapping
// keeps working for reads and stores.
TEST(FileMapTest, ForgottenPagesKeepTheirBytes) {
  TempDir d;
  auto f = openRw(d.file("F.BIN"));
  std::string page(3 * 4096, 'a');
  ASSERT_TRUE(f->writeAt(0, page.data(), page.size()).ok());
  FileMap m;
  m.attach(*f, true);
  if (!m.active()) GTEST_SKIP() << "temporary directory not on a local disk";
  std::memcpy(m.at(4096, 4), "WXYZ", 4);  // stored, not synced
  m.forgetPages();
  EXPECT_EQ(std::string(reinterpret_cast<char*>(m.at(4096, 4)), 4), "WXYZ");
  EXPECT_EQ(m.at(0, 1)[0], 'a');
  auto g = openRw(d.file("F.BIN"));
  char back[4];
  std::size_t got = 0;
  ASSERT_TRUE(g->readAt(4096, back, 4, &got).ok());
  EXPECT_EQ(std::string(back, 4), "WXYZ");
  m.forgetPages();
  std::memcpy(m.at(8192, 2), "QQ", 2);
  ASSERT_TRUE(g->readAt(8192, back, 2, &got).ok());
  EXPECT_EQ(std::string(back, 2), "QQ");
}

// The DBF ends with the end mark right after the last record and holds
// exactly the records its header counts.
void expectWellFormed(const std::string& dbf) {
  std::ifstream in(dbf, std::ios::binary);
  std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(b.size(), 32u);
  auto u = [&](std::size_t i) { return static_cast<unsigned char>(b[i]); };
  std::size_t count = u(4) | u(5) << 8 | u(6) << 16 | static_cast<std::size_t>(u(7)) << 24;
  std::size_t hdr = u(8) | u(9) << 8, rec = u(10) | u(11) << 8;
  EXPECT_EQ(b.size(), hdr + count * rec + 1);
  EXPECT_EQ(u(b.size() - 1), 0x1A);
}

std::size_t indexEntries(Table& t, std::set<std::uint32_t>* recs = nullptr) {
  std::size_t n = 0;
  NtxFile* x = t.index(1);
  EXPECT_TRUE(x->beginRead().ok());
  EXPECT_TRUE(x->check([&](const NtxFile::Entry& e) {
                 ++n;
                 if (recs) recs->insert(e.recno);
               }).ok());
  x->endRead();
  return n;
}

class MappedShared : public ::testing::Test {
 protected:
  void SetUp() override { testing::makeTenCodes(d, 8); }
  TempDir d;
};

// One workstation maps the files, the other reads and writes them: every
// append of either is seen by the other at once (count, record, index), and
// page splits on both sides keep one valid tree.
TEST_F(MappedShared, MappedAndPositionalWorkstationsSeeEachOtherAtOnce) {
  WorkAreas wa, wb;
  wb.settings().mapLocalFiles = false;
  ASSERT_TRUE(wa.use(d.file("nomm"), "", {}).ok());
  ASSERT_TRUE(wa.openIndex("nomm").ok());
  ASSERT_TRUE(wb.use(d.file("nomm"), "", {}).ok());
  ASSERT_TRUE(wb.openIndex("nomm").ok());
  Table* a = wa.table();
  Table* b = wb.table();
  std::mt19937 rng(7);
  for (int i = 0; i < 400; ++i) {
    Table* me = i % 3 == 0 ? b : a;
    Table* other = me == a ? b : a;
    std::string key = "N" + std::to_string(rng() % 1000000);
    ASSERT_TRUE(me->append().ok()) << i;
    std::uint32_t r = me->recNo();
    ASSERT_EQ(r, 11u + static_cast<std::uint32_t>(i));
    EXPECT_EQ(other->lastRec(), r);  // the blank record is there already
    ASSERT_TRUE(me->put(1, Value::chr(key)).ok());
    ASSERT_TRUE(me->put(2, Value::num(i)).ok());
    ASSERT_TRUE(me->unlockAll().ok());
    ASSERT_TRUE(other->seek(Value::chr(key), SeekMode::Exact).ok());
    ASSERT_TRUE(other->found()) << key;
    EXPECT_EQ(other->get(2).num(), i);
  }
  std::set<std::uint32_t> recs;
  EXPECT_EQ(indexEntries(*a, &recs), 410u);
  EXPECT_EQ(recs.size(), 410u);
  EXPECT_EQ(indexEntries(*b), 410u);
  expectWellFormed(d.file("NOMM.DBF"));
}

// An appender killed with its new record still blank and locked leaves the
// record counted, in the file and in the index; its lock is gone.
TEST_F(MappedShared, AKilledAppenderLeavesTableAndIndexInAgreement) {
  std::string dir = d.path;
  Child c([dir](Child& me) {
    WorkAreas w;
    if (!w.use(dir + "/nomm", "", {}).ok() || !w.openIndex("nomm").ok()) return 1;
    for (int i = 0; i < 50; ++i) {
      if (!w.append().ok() || !w.table()->put(1, Value::chr("C" + std::to_string(i))).ok())
        return 2;
      if (!w.table()->unlockAll().ok()) return 3;
    }
    if (!w.append().ok() || !w.table()->put(1, Value::chr("UNSAVED")).ok()) return 4;
    me.tell('A');
    me.await(60000);
    return 0;
  });
  ASSERT_EQ(c.receive(), 'A');
  c.kill();
  expectWellFormed(d.file("NOMM.DBF"));
  WorkAreas w;
  ASSERT_TRUE(w.use(d.file("nomm"), "", {}).ok());
  ASSERT_TRUE(w.openIndex("nomm").ok());
  Table* t = w.table();
  EXPECT_EQ(t->lastRec(), 61u);
  std::set<std::uint32_t> recs;
  EXPECT_EQ(indexEntries(*t, &recs), 61u);
  EXPECT_EQ(recs.size(), 61u);
  ASSERT_TRUE(t->lockRecord(61).ok());
  ASSERT_TRUE(t->goTo(61).ok());
  EXPECT_EQ(t->get(1).str(), std::string(8, ' '));
}

// A table is never made anew under a workstation that has it open (its
// records would vanish under that workstation's mapping).
TEST_F(MappedShared, ATableInUseIsNotCreatedAnew) {
  {
    WorkAreas w;
    ASSERT_TRUE(w.use(d.file("nomm"), "", {}).ok());
    Status s = Table::create(Env::posix(), d.file("NOMM.DBF"), {fld("OTHER", 'C', 3)});
    EXPECT_EQ(s.code(), StatusCode::Locked);
    EXPECT_EQ(w.table()->lastRec(), 10u);
    ASSERT_TRUE(w.table()->goTo(10).ok());
    EXPECT_EQ(w.table()->get(1).str(), "K10     ");
  }
  ASSERT_TRUE(Table::create(Env::posix(), d.file("NOMM.DBF"), {fld("OTHER", 'C', 3)}).ok());
  WorkAreas w;
  ASSERT_TRUE(w.use(d.file("nomm"), "", {}).ok());
  EXPECT_EQ(w.table()->lastRec(), 0u);
  EXPECT_EQ(w.table()->fieldPos("OTHER"), 1);
  expectWellFormed(d.file("NOMM.DBF"));
}

}  // namespace
}  // namespace qv::table
