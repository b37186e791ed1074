// The records under a key prefix taken from the index alone, and records
// read in place: the same records, in the same order, as a seek and steps
// give, across the read sessions a long range is cut into; a change not
// yet written is written first.
#include "platform/table/key_range.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/os/env.h"
#include "platform/table/test_util.h"

namespace qv::table {
namespace {

using testing::fld;
using testing::TempDir;

// 700 records under "A" (longer than a read session), 3 under "B", some of
// them deleted, in an order other than the records'.
class KeyRange : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(
        Table::create(Env::posix(), d.file("T.DBF"), {fld("K", 'C', 4), fld("N", 'N', 8, 2)}).ok());
    ASSERT_TRUE(Table::open(Env::posix(), d.file("T.DBF"), OpenMode{}, nullptr, &t).ok());
    for (int i = 0; i < 703; ++i) {
      ASSERT_TRUE(t->append().ok());
      const std::string k = (i % 234 == 5 ? "B" : "A") + std::to_string(900 - i % 300);
      ASSERT_TRUE(t->put(1, Value::chr(k)).ok());
      ASSERT_TRUE(t->put(2, Value::num(i)).ok());
      if (i % 97 == 0) {
        ASSERT_TRUE(t->deleteRecord().ok());
      }
      ASSERT_TRUE(t->flush().ok());
    }
    ASSERT_TRUE(t->createIndex(d.file("K.NTX"), "K").ok());
  }
  TempDir d;
  std::unique_ptr<Table> t;
};

TEST_F(KeyRange, TheRecordsUnderAPrefixAreThoseASeekAndStepsVisit) {
  for (const char* prefix : {"A", "B", "A7", "B8", "C", ""}) {
    std::vector<std::uint32_t> under;
    ASSERT_TRUE(recordsUnder(*t, 1, Value::chr(prefix), &under).ok()) << prefix;
    std::vector<std::uint32_t> seen;
    for ((void)t->seek(Value::chr(prefix), SeekMode::Soft);
         !t->eof() && t->get(1).str().compare(0, std::string(prefix).size(), prefix) == 0;
         (void)t->skip(1))
      seen.push_back(t->recNo());
    // Deleted records are in the index, and so in the range; steps pass them.
    std::vector<std::uint32_t> shown;
    const char* bytes = nullptr;
    for (std::uint32_t r : under) {
      ASSERT_TRUE(t->peekRecord(r, &bytes).ok());
      if (bytes[0] != '*') shown.push_back(r);
    }
    EXPECT_EQ(shown, seen) << prefix;
  }
  std::vector<std::uint32_t> all;
  ASSERT_TRUE(recordsUnder(*t, 1, Value::chr("A"), &all).ok());
  EXPECT_EQ(all.size(), 700u);
  EXPECT_FALSE(recordsUnder(*t, 2, Value::chr("A"), &all).ok());  // no such order
}

TEST_F(KeyRange, APeekSeesTheRecordAsWrittenAndLeavesTheCursor) {
  ASSERT_TRUE(t->goTo(10).ok());
  ASSERT_TRUE(t->lockRecord().ok());
  ASSERT_TRUE(t->put(2, Value::num(12.5)).ok());  // not written yet
  const char* bytes = nullptr;
  ASSERT_TRUE(t->peekRecord(10, &bytes).ok());
  const FieldDesc& n = t->fields()[1];
  EXPECT_DOUBLE_EQ(decodeField(n, bytes + n.offset).num(), 12.5);
  ASSERT_TRUE(t->peekRecord(703, &bytes).ok());
  EXPECT_DOUBLE_EQ(decodeField(n, bytes + n.offset).num(), 702);
  EXPECT_EQ(t->recNo(), 10u);
  EXPECT_DOUBLE_EQ(t->get(2).num(), 12.5);
  EXPECT_FALSE(t->peekRecord(704, &bytes).ok());
  EXPECT_FALSE(t->peekRecord(0, &bytes).ok());
}

}  // namespace
}  // namespace qv::table
