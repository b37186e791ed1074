// The byte ranges of the lock scheme between two opens of one file, as two
// workstations take them: built for Linux (OFD locks) and for Windows
// (LockFileEx), where both must answer alike.
#include <atomic>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/os/env.h"
#include "platform/table/lock_scheme.h"

namespace qv::table {
namespace {

using locks::kExclusiveTurn;
using locks::kFileLockLen;
using locks::kHeaderLock;
using locks::kIndexLock;
using locks::kOpenSentinel;
using locks::kRecordBase;
using locks::recordByte;

// One lock request as a value, so that a test can list requests in a table and replay them on
// either handle.
struct Range {
  std::uint64_t start;
  std::uint64_t len;
  LockKind kind;
};

// The length defaults to one byte, the size of each range in the scheme except the file lock.
constexpr Range shared(std::uint64_t start, std::uint64_t len = 1) {
  return {start, len, LockKind::Shared};
}
constexpr Range exclusive(std::uint64_t start, std::uint64_t len = 1) {
  return {start, len, LockKind::Exclusive};
}
// Starts one past kRecordBase, since that byte is the header lock. It covers 1000000001 to
// 2000000000, which ends below the open sentinel at 2100000000.
constexpr Range kFileLock = exclusive(kRecordBase + 1, kFileLockLen);

// Two handles on one file play the two workstations inside one process. This works only while
// locks belong to the open file and not to the process.
class LockRanges : public ::testing::Test {
 protected:
  void SetUp() override {
    // The counter separates the tests of one process and the process id separates parallel runs,
    // so no two tests lock the same file.
    static std::atomic<int> n{0};
    dir_ = (std::filesystem::temp_directory_path() /
            ("qv_locks_" + std::to_string(Env::posix().processId()) + "_" + std::to_string(n++)))
               .string();
    std::filesystem::create_directories(dir_);
    path_ = dir_ + "/T.DBF";
    a_ = open(true);
    b_ = open(true);
    ASSERT_TRUE(a_->writeAt(0, "0123456789", 10).ok());
  }
  // Both handles are closed before the directory goes, because Windows does not normally delete a
  // file that is still open.
  void TearDown() override {
    a_.reset();
    b_.reset();
    std::filesystem::remove_all(dir_);
  }
  // Uses EXPECT because a fatal ASSERT cannot be used in a function that returns a value. A
  // read-only open does not create the file, so it must exist already.
  std::unique_ptr<File> open(bool write) {
    std::unique_ptr<File> f;
    OpenOptions o;
    o.write = write;
    o.create = write;
    EXPECT_TRUE(Env::posix().open(path_, o, &f).ok());
    return f;
  }
  static Status take(File& f, const Range& r) { return f.tryLock(r.start, r.len, r.kind); }

  std::string dir_, path_;
  std::unique_ptr<File> a_, b_;
};

TEST_F(LockRanges, TheSecondWorkstationIsAnsweredByTheScheme) {
  // Handle a_ takes `first` and keeps it while b_ tries `second`. Record 999999999 lies at byte
  // 1999999999, still inside the file lock, while the header byte lies just before it.
  struct Case {
    const char* what;
    Range first, second;
    bool secondTaken;
  } cases[] = {
      {"two shared opens", shared(kOpenSentinel), shared(kOpenSentinel), true},
      {"exclusive open over a shared one", shared(kOpenSentinel), exclusive(kOpenSentinel), false},
      {"shared open over an exclusive one", exclusive(kOpenSentinel), shared(kOpenSentinel), false},
      {"the exclusive turn", exclusive(kExclusiveTurn), exclusive(kExclusiveTurn), false},
      {"the turn beside an open", exclusive(kExclusiveTurn), shared(kOpenSentinel), true},
      {"two records", exclusive(recordByte(5)), exclusive(recordByte(6)), true},
      {"one record twice", exclusive(recordByte(5)), exclusive(recordByte(5)), false},
      {"file lock over a record", exclusive(recordByte(5)), kFileLock, false},
      {"record under a file lock", kFileLock, exclusive(recordByte(999999999)), false},
      {"header beside a file lock", kFileLock, exclusive(kHeaderLock), true},
      {"two index readers", shared(kIndexLock), shared(kIndexLock), true},
      {"reader under a writer", exclusive(kIndexLock), shared(kIndexLock), false},
      {"writer over a reader", shared(kIndexLock), exclusive(kIndexLock), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(take(*a_, c.first).ok());
    Status st = take(*b_, c.second);
    EXPECT_EQ(st.ok(), c.secondTaken) << st.toString();
    // A refusal must be Locked and no other error, since lock waiters such as the index's retry on
    // that code alone.
    if (!c.secondTaken) {
      EXPECT_TRUE(st.is(StatusCode::Locked)) << st.toString();
    }
    // Both handles let go, so that the retry below and the next case start with no range held.
    a_->unlockAll();
    b_->unlockAll();
    // Once the first lets go, the second always gets its range.
    EXPECT_TRUE(take(*b_, c.second).ok());
    b_->unlockAll();
  }
}

// Taking a range again must replace the lock held on it. If locks were counted, the single unlock
// at the end would leave the record blocked.
TEST_F(LockRanges, ARangeTakenAgainIsConvertedNotStacked) {
  ASSERT_TRUE(take(*a_, shared(recordByte(5))).ok());
  ASSERT_TRUE(take(*a_, shared(recordByte(5))).ok());
  EXPECT_TRUE(take(*b_, shared(recordByte(5))).ok());
  // The second handle's shared lock has to go first, or it would block the conversion to
  // exclusive.
  b_->unlockAll();
  ASSERT_TRUE(take(*a_, exclusive(recordByte(5))).ok());  // shared -> exclusive
  EXPECT_TRUE(take(*b_, shared(recordByte(5))).is(StatusCode::Locked));
  // Three successful takes leave a single entry.
  EXPECT_EQ(a_->held().size(), 1u);
  ASSERT_TRUE(a_->unlock(recordByte(5), 1).ok());  // one unlock frees it
  EXPECT_TRUE(take(*b_, exclusive(recordByte(5))).ok());
}

TEST_F(LockRanges, UnlockingTheFileRangeFreesEveryRecordAndClosingFreesAll) {
  ASSERT_TRUE(take(*a_, exclusive(recordByte(5))).ok());
  ASSERT_TRUE(take(*a_, exclusive(recordByte(6))).ok());
  // This range was never locked as a whole; unlocking it must still release the two single records
  // inside it.
  ASSERT_TRUE(a_->unlock(kFileLock.start, kFileLock.len).ok());
  EXPECT_TRUE(a_->held().empty());
  EXPECT_TRUE(take(*b_, kFileLock).ok());
  b_->unlockAll();

  ASSERT_TRUE(take(*a_, exclusive(kOpenSentinel)).ok());
  ASSERT_TRUE(take(*a_, kFileLock).ok());
  // No unlock is called: closing the handle alone has to release both the sentinel and the file
  // lock.
  a_.reset();  // the workstation closes the table
  EXPECT_TRUE(take(*b_, exclusive(kOpenSentinel)).ok());
  EXPECT_TRUE(take(*b_, kFileLock).ok());
}

// Windows enforces byte locks against reads and writes of the locked bytes, so this holds there
// only because the lock ranges lie far from the data. The other handle reads and writes the ten
// bytes laid down by SetUp.
TEST_F(LockRanges, LocksNeverStopReadsAndWritesOfTheData) {
  ASSERT_TRUE(take(*a_, kFileLock).ok());
  ASSERT_TRUE(take(*a_, exclusive(kOpenSentinel)).ok());
  char buf[10] = {};
  std::size_t got = 0;
  ASSERT_TRUE(b_->readAt(0, buf, sizeof buf, &got).ok());
  EXPECT_EQ(std::string(buf, got), "0123456789");
  EXPECT_TRUE(b_->writeAt(2, "ab", 2).ok());
}

TEST_F(LockRanges, AReadOnlyOpenTakesSharedRangesOnly) {
  std::unique_ptr<File> ro = open(false);
  EXPECT_TRUE(take(*ro, shared(kOpenSentinel)).ok());
  // Nobody holds record 1 here, so the refusal comes from the open mode. It is AccessDenied and
  // not Locked, as waiting would not help.
  EXPECT_TRUE(take(*ro, exclusive(recordByte(1))).is(StatusCode::AccessDenied));
}

}  // namespace
}  // namespace qv::table
