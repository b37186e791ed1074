// Files another xBase program wrote: every field of TEST.DBF, its NTX on
// FIELD->LAST walked and seeked in order, and the NTX kept valid when the
// engine changes a copy of the table through it.
#include <gtest/gtest.h>

#include "platform/table/table.h"
#include "platform/table/test_util.h"
#include "platform/value/text.h"

namespace qv::table {
namespace {

using testing::TempDir;

// Each test works on a fresh copy of the fixture table and index in its own temporary directory,
// so its writes leave the originals alone. SetUp makes the copies, or skips the test when no
// fixture directory is found. open() then opens the table and attaches the index, after which
// goTop, skip and seek follow the index order without a setOrder call. Expected values are tied to
// the fixture's 500 records.
class FixtureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    src = testing::fixtureDir();
    if (src.empty()) GTEST_SKIP() << "fixture directory testdata/xbase is missing";
    std::filesystem::copy_file(src + "/TEST.DBF", d.file("TEST.DBF"));
    std::filesystem::copy_file(src + "/TEST1.NTX", d.file("TEST1.NTX"));
    std::filesystem::permissions(d.path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add);
    // copy_file carries the source's permission bits along, so copies of read-only fixtures would
    // refuse the writes of the last test.
    for (auto n : {"TEST.DBF", "TEST1.NTX"})
      std::filesystem::permissions(d.file(n), std::filesystem::perms::owner_write,
                                   std::filesystem::perm_options::add);
  }
  std::unique_ptr<Table> open(OpenMode m = {}) {
    std::unique_ptr<Table> t;
    Status s = Table::open(Env::posix(), d.file("TEST.DBF"), m, nullptr, &t);
    EXPECT_TRUE(s.ok()) << s.toString();
    if (t) {
      EXPECT_TRUE(t->openIndex(d.file("TEST1.NTX")).ok());
    }
    return t;
  }
  std::string src;
  TempDir d;
};

TEST_F(FixtureTest, ReadsEveryFieldOfTheFirstRecord) {
  auto t = open();
  ASSERT_EQ(t->fieldCount(), 11);
  EXPECT_EQ(t->lastRec(), 500u);
  ASSERT_TRUE(t->goTo(1).ok());
  EXPECT_EQ(rtrimBlanks(t->get(t->fieldPos("first")).str()), "Homer");
  EXPECT_EQ(rtrimBlanks(t->get(2).str()), "Simpson");
  EXPECT_EQ(rtrimBlanks(t->get(3).str()), "32179 Maiden Lane");
  EXPECT_EQ(rtrimBlanks(t->get(4).str()), "Springfield");
  EXPECT_EQ(t->get(5).str(), "IL");
  EXPECT_EQ(rtrimBlanks(t->get(6).str()), "20503-8202");
  EXPECT_EQ(t->get(7).date(), Date::fromYmd(1992, 9, 18));
  EXPECT_TRUE(t->get(8).logical());
  EXPECT_EQ(t->get(9).num(), 6);
  EXPECT_EQ(t->get(10).num(), 5900);
  // fields() counts from 0 while get() counts from 1: this is the eleventh and last field.
  EXPECT_EQ(t->fields()[10].width, 70);
  EXPECT_EQ(t->indexKey(1), "FIELD->LAST");
}

TEST_F(FixtureTest, WalksAndSeeksTheForeignIndexInOrder) {
  auto t = open();
  ASSERT_TRUE(t->goTop().ok());
  std::vector<std::pair<std::string, std::uint32_t>> first;
  for (int i = 0; i < 5; ++i) {
    first.emplace_back(rtrimBlanks(t->get(2).str()), t->recNo());
    ASSERT_TRUE(t->skip(1).ok());
  }
  // Equal keys come in record number order: 199, 366, 495.
  std::vector<std::pair<std::string, std::uint32_t>> want{
      {"Abelson", 183}, {"Acker", 199}, {"Acker", 366}, {"Acker", 495}, {"Ackerman", 328}};
  EXPECT_EQ(first, want);
  int n = 0;
  std::string prev;
  ASSERT_TRUE(t->goTop().ok());
  // The bound of 1000 ends the walk if the index ever loops; the count of 500 below then fails.
  for (; !t->eof() && n < 1000; ++n) {
    std::string k = t->get(2).str();
    EXPECT_LE(prev, k);
    prev = k;
    ASSERT_TRUE(t->skip(1).ok());
  }
  EXPECT_EQ(n, 500);
  ASSERT_TRUE(t->seek(Value::chr("Acker"), SeekMode::Exact).ok());
  EXPECT_EQ(t->recNo(), 199u);
  ASSERT_TRUE(t->seek(Value::chr("Acker"), SeekMode::Last).ok());
  EXPECT_EQ(t->recNo(), 328u);  // "Ackerman" begins with "Acker" too
  // The blank in sixth place rules out "Ackerman", leaving the last of the three "Acker" records.
  ASSERT_TRUE(t->seek(Value::chr("Acker "), SeekMode::Last).ok());
  EXPECT_EQ(t->recNo(), 495u);
}

TEST_F(FixtureTest, ChangesThroughTheForeignIndexKeepItValid) {
  {
    // The inner scope closes the table, so the checks below read what reached the files.
    auto t = open();
    ASSERT_TRUE(t->seek(Value::chr("Abelson"), SeekMode::Exact).ok());
    ASSERT_TRUE(t->lockRecord().ok());
    ASSERT_TRUE(t->put(2, Value::chr("Zygmunt")).ok());
    for (int i = 0; i < 300; ++i) {  // enough to split pages
      ASSERT_TRUE(t->append().ok());
      ASSERT_TRUE(t->put(2, Value::chr("New" + std::to_string(1000 + i))).ok());
    }
    ASSERT_TRUE(t->unlockAll().ok());
    ASSERT_TRUE(t->close().ok());
  }
  auto t = open();
  std::size_t n = 0;
  ASSERT_TRUE(t->index(1)->beginRead().ok());
  ASSERT_TRUE(t->index(1)->check([&](const NtxFile::Entry&) { ++n; }).ok());
  t->index(1)->endRead();
  // 500 records plus 300 appended; a stale "Abelson" entry left beside "Zygmunt" would make it
  // 801.
  EXPECT_EQ(n, 800u);
  ASSERT_TRUE(t->goBottom().ok());
  EXPECT_EQ(t->recNo(), 183u);
  // Appends start at record 501, so i = 299 wrote "New1299" to record 501 + 299 = 800.
  ASSERT_TRUE(t->seek(Value::chr("New1299"), SeekMode::Exact).ok());
  EXPECT_EQ(t->recNo(), 800u);
  ASSERT_TRUE(t->seek(Value::chr("Abelson"), SeekMode::Exact).ok());
  EXPECT_FALSE(t->found());
}

}  // namespace
}  // namespace qv::table
