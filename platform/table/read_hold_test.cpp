// A read hold over a walk in shared use: the table's pending change is
// written first, the walk reads what it would read step by step, the
// index's update lock is held over the walk, also across the steps that
// let it go a moment, and given back at the end.
#include "platform/table/read_hold.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/os/env.h"
#include "platform/table/lock_scheme.h"
#include "platform/table/test_util.h"

namespace qv::table {
namespace {

using testing::fld;
using testing::TempDir;

class ReadHoldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Table::create(Env::posix(), d.file("T.DBF"), {fld("K", 'C', 4)}).ok());
    Status s = Table::open(Env::posix(), d.file("T.DBF"), OpenMode{}, nullptr, &t);
    ASSERT_TRUE(s.ok()) << s.toString();
    for (int i = 0; i < 600; ++i) {
      ASSERT_TRUE(t->append().ok());
      ASSERT_TRUE(t->put(1, Value::chr(std::to_string(1000 + i))).ok());
      ASSERT_TRUE(t->flush().ok());
    }
    ASSERT_TRUE(t->createIndex(d.file("K.NTX"), "K").ok());
    OpenOptions o;
    o.write = true;
    ASSERT_TRUE(Env::posix().open(d.file("K.NTX"), o, &other).ok());
  }
  // Whether another workstation could take the update lock for a write now.
  bool writerGetsIn() {
    if (!other->tryLock(locks::kIndexLock, 1, LockKind::Exclusive).ok()) return false;
    (void)other->unlock(locks::kIndexLock, 1);
    return true;
  }
  TempDir d;
  std::unique_ptr<Table> t;
  std::unique_ptr<File> other;
};

TEST_F(ReadHoldTest, APendingChangeIsWrittenAndTheWalkSeesIt) {
  ASSERT_TRUE(t->goTo(5).ok());
  ASSERT_TRUE(t->lockRecord().ok());
  ASSERT_TRUE(t->put(1, Value::chr("0999")).ok());  // not flushed yet
  {
    ReadHold hold(*t, 1);
    ASSERT_TRUE(t->goTop().ok());
    EXPECT_EQ(t->recNo(), 5u);
    ASSERT_TRUE(t->seek(Value::chr("1004"), SeekMode::Exact).ok());
    EXPECT_FALSE(t->found());
    ASSERT_TRUE(t->seek(Value::chr("1599"), SeekMode::Exact).ok());
    EXPECT_EQ(t->recNo(), 600u);
  }
  ASSERT_TRUE(t->unlockAll().ok());
}

TEST_F(ReadHoldTest, TheLockIsHeldOverTheWalkAndLetGoAtTheEnd) {
  ASSERT_TRUE(writerGetsIn());
  {
    ReadHold hold(*t, 1);
    EXPECT_FALSE(writerGetsIn());
    int steps = 0;
    for (Status s = t->goTop(); s.ok() && !t->eof(); s = t->skip(1)) {
      hold.step();  // lets go and takes again past each kRelaxEvery steps
      ++steps;
    }
    EXPECT_EQ(steps, 600);
    EXPECT_FALSE(writerGetsIn());
  }
  EXPECT_TRUE(writerGetsIn());
  // A write after the hold goes through.
  ASSERT_TRUE(t->goTo(1).ok());
  ASSERT_TRUE(t->lockRecord().ok());
  ASSERT_TRUE(t->put(1, Value::chr("2000")).ok());
  ASSERT_TRUE(t->flush().ok());
  ASSERT_TRUE(t->seek(Value::chr("2000"), SeekMode::Exact).ok());
  EXPECT_EQ(t->recNo(), 1u);
}

}  // namespace
}  // namespace qv::table
