// Bulk operations: copies carry deleted records only while they are shown,
// text exports in fixed width and delimited form, append from another table
// by field name, locate/continue and evaluation over a scope.
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "platform/table/bulk.h"
#include "platform/table/test_util.h"

namespace qv::table {
namespace {

using testing::fld;
using testing::TempDir;

// Runs the bulk operations on a small source table and checks the copies, the exported bytes or
// the position left behind. SetUp writes four records and marks record 2 deleted, so results
// normally hold records 1, 3 and 4. The open table refers to the fixture's settings, so a test can
// show deleted records by changing the member. src is declared after d and settings and therefore
// goes before them.
class Bulk : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Table::create(Env::posix(), d.file("SRC.DBF"),
                              {fld("CODE", 'C', 4), fld("QTY", 'N', 7, 2), fld("DAY", 'D')})
                    .ok());
    ASSERT_TRUE(
        Table::open(Env::posix(), d.file("SRC.DBF"), {true, false, &settings}, nullptr, &src).ok());
    const char* codes[] = {"A1", "B2", "C3", "D4"};
    for (int i = 0; i < 4; ++i) {
      ASSERT_TRUE(src->append().ok());
      ASSERT_TRUE(src->put(1, Value::chr(codes[i])).ok());
      // Gives -1.00, 0.50, 2.00 and 3.50: one negative value, and a positive one in the record
      // deleted below.
      ASSERT_TRUE(src->put(2, Value::num(i * 1.5 - 1)).ok());
      ASSERT_TRUE(src->put(3, Value::date(Date::fromYmd(2024, 3, 5 + i))).ok());
    }
    ASSERT_TRUE(src->goTo(2).ok());
    ASSERT_TRUE(src->deleteRecord().ok());
  }
  std::string slurp(const std::string& name) {
    std::ifstream f(d.file(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  TempDir d;
  TableSettings settings;
  std::unique_ptr<Table> src;
};

TEST_F(Bulk, CopiesCarryDeletedRecordsOnlyWhenShown) {
  ASSERT_TRUE(copyTo(*src, d.file("HIDDEN.DBF")).ok());
  // Takes effect on the table already open, since it was given a pointer to these settings.
  settings.hideDeleted = false;
  Status s = copyTo(*src, d.file("ALL.DBF"));
  // Put back before the status is asserted, so a failed copy does not leave the setting changed.
  settings.hideDeleted = true;
  ASSERT_TRUE(s.ok());
  std::unique_ptr<Table> t;
  ASSERT_TRUE(Table::open(Env::posix(), d.file("HIDDEN.DBF"), {}, nullptr, &t).ok());
  EXPECT_EQ(t->lastRec(), 3u);
  ASSERT_TRUE(Table::open(Env::posix(), d.file("ALL.DBF"), {}, nullptr, &t).ok());
  EXPECT_EQ(t->lastRec(), 4u);
  ASSERT_TRUE(t->goTo(2).ok());
  EXPECT_TRUE(t->deleted());
  // Character values come back padded to the field's width of 4.
  EXPECT_EQ(t->get(1).str(), "B2  ");
  EXPECT_EQ(t->get(3).date(), Date::fromYmd(2024, 3, 6));
}

TEST_F(Bulk, TextExports) {
  ASSERT_TRUE(copyToSdf(*src, d.file("OUT.TXT")).ok());
  // Fields stand side by side at full width: "A1" padded to 4, "-1.00" right-aligned in 7, the
  // date as 8 digits.
  EXPECT_EQ(slurp("OUT.TXT"),
            "A1    -1.0020240305\r\n"
            "C3     2.0020240307\r\n"
            "D4     3.5020240308\r\n\x1A");
  Scope sc;
  // Keeps records 3 and 4. Record 2 with 0.50 would pass too, but it is hidden.
  sc.forCond = [&] { return src->get(2).num() > 0; };
  ASSERT_TRUE(copyToDelimited(*src, d.file("OUT.CSV"), '"', ',', sc).ok());
  EXPECT_EQ(slurp("OUT.CSV"), "\"C3\",2.00,20240307\r\n\"D4\",3.50,20240308\r\n\x1A");
}

TEST_F(Bulk, AppendFromMatchesFieldsByName) {
  // Another field order, narrower widths, no DAY and an extra X: only the names can pair the
  // fields.
  ASSERT_TRUE(Table::create(Env::posix(), d.file("DST.DBF"),
                            {fld("QTY", 'N', 4, 1), fld("CODE", 'C', 2), fld("X", 'L')})
                  .ok());
  std::unique_ptr<Table> dst;
  ASSERT_TRUE(Table::open(Env::posix(), d.file("DST.DBF"), {}, nullptr, &dst).ok());
  ASSERT_TRUE(appendFrom(*dst, *src).ok());
  EXPECT_EQ(dst->lastRec(), 3u);
  // The target is open for shared use here, so each appended record was locked and has to be
  // released again.
  EXPECT_TRUE(dst->lockedRecords().empty());
  ASSERT_TRUE(dst->goTo(3).ok());
  EXPECT_EQ(dst->get(1).num(), 3.5);
  EXPECT_EQ(dst->get(2).str(), "D4");
}

TEST_F(Bulk, LocateContinueAndEvaluate) {
  auto positive = [&] { return src->get(2).num() > 0; };
  ASSERT_TRUE(locate(*src, positive).ok());
  EXPECT_TRUE(src->found());
  // Record 2 also holds a positive value, so stopping at 3 shows that the search skips deleted
  // records.
  EXPECT_EQ(src->recNo(), 3u);
  ASSERT_TRUE(continueLocate(*src, positive).ok());
  EXPECT_EQ(src->recNo(), 4u);
  // Record 4 is the last one, so this search starts at end of file and must clear found().
  ASSERT_TRUE(continueLocate(*src, positive).ok());
  EXPECT_FALSE(src->found());
  EXPECT_TRUE(src->eof());
  double sum = 0;
  Scope next2;
  next2.kind = Scope::Next;
  next2.n = 2;
  ASSERT_TRUE(src->goTop().ok());
  ASSERT_TRUE(evalRecords(*src, next2, [&] {
                sum += src->get(2).num();
                return true;
              }).ok());
  EXPECT_EQ(sum, -1 + 2);  // records 1 and 3: record 2 is deleted
}

}  // namespace
}  // namespace qv::table
