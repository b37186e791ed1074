// Tests of the POSIX Env: open errors as DOS codes, positional I/O, OFD locks
// (within one process, across processes, after a kill), the FaultEnv double.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/os/env.h"
#include "platform/os/fault_env.h"

namespace qv {
namespace {

class EnvTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/qv_os_XXXXXX";
    dir_ = ::mkdtemp(tmpl);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::unique_ptr<File> openRw(const std::string& name) {
    std::unique_ptr<File> f;
    OpenOptions o;
    o.write = true;
    o.create = true;
    EXPECT_TRUE(Env::posix().open(dir_ + "/" + name, o, &f).ok());
    return f;
  }
  std::string dir_;
};

TEST(StatusTest, ErrnoMapsToDosCodes) {
  struct Case {
    int err;
    int dos;
  } cases[] = {{ENOENT, 2}, {EMFILE, 4}, {ENFILE, 4},  {EACCES, 5},
               {EPERM, 5},  {EROFS, 5},  {EAGAIN, 32}, {ENOSPC, 39}};
  for (auto c : cases) EXPECT_EQ(Status::fromErrno(c.err, "x").dosCode(), c.dos) << c.err;
}

TEST_F(EnvTest, MissingFileAndMissingDirectory) {
  std::unique_ptr<File> f;
  Status s = Env::posix().open(dir_ + "/NONE.DBF", OpenOptions{}, &f);
  EXPECT_EQ(s.code(), StatusCode::NotFound);
  EXPECT_EQ(s.dosCode(), 2);
  s = Env::posix().open(dir_ + "/nodir/NONE.DBF", OpenOptions{}, &f);
  EXPECT_EQ(s.code(), StatusCode::NoDirectory);
  EXPECT_EQ(s.dosCode(), 3);
}

TEST_F(EnvTest, ReadWriteShortReadAndReadOnly) {
  auto f = openRw("A");
  ASSERT_TRUE(f->writeAt(10, "hello", 5).ok());
  std::uint64_t sz = 0;
  ASSERT_TRUE(f->size(&sz).ok());
  EXPECT_EQ(sz, 15u);
  char buf[8];
  std::size_t got = 0;
  ASSERT_TRUE(f->readAt(12, buf, 8, &got).ok());
  EXPECT_EQ(got, 3u);
  EXPECT_EQ(f->readExact(12, buf, 8).code(), StatusCode::Corrupt);
  std::unique_ptr<File> ro;
  ASSERT_TRUE(Env::posix().open(dir_ + "/A", OpenOptions{}, &ro).ok());
  EXPECT_EQ(ro->writeAt(0, "x", 1).code(), StatusCode::AccessDenied);
  EXPECT_EQ(ro->id(), f->id());
}

TEST_F(EnvTest, OfdLocksConflictBetweenOpenFilesOfOneProcess) {
  auto a = openRw("T");
  auto b = openRw("T");
  ASSERT_TRUE(a->tryLock(100, 1, LockKind::Exclusive).ok());
  EXPECT_EQ(b->tryLock(100, 1, LockKind::Exclusive).code(), StatusCode::Locked);
  EXPECT_EQ(b->tryLock(100, 1, LockKind::Shared).code(), StatusCode::Locked);
  EXPECT_TRUE(b->tryLock(101, 1, LockKind::Exclusive).ok());
  // Closing a third descriptor of the file keeps a's lock (classic POSIX
  // locks would vanish here).
  { auto c = openRw("T"); }
  EXPECT_EQ(b->tryLock(100, 1, LockKind::Exclusive).code(), StatusCode::Locked);
  ASSERT_TRUE(a->tryLock(200, 1, LockKind::Shared).ok());
  EXPECT_TRUE(b->tryLock(200, 1, LockKind::Shared).ok());
  EXPECT_EQ(a->held().size(), 2u);
  a->unlockAll();
  EXPECT_TRUE(a->held().empty());
  EXPECT_TRUE(b->tryLock(100, 1, LockKind::Exclusive).ok());
}

TEST_F(EnvTest, LocksOfAKilledProcessAreGone) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    auto f = openRw("K");
    char ok = f->tryLock(5, 1, LockKind::Exclusive).ok() ? 'y' : 'n';
    (void)!::write(ready[1], &ok, 1);
    ::pause();
    ::_exit(0);
  }
  char ok = 0;
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 'y');
  auto f = openRw("K");
  EXPECT_EQ(f->tryLock(5, 1, LockKind::Exclusive).code(), StatusCode::Locked);
  EXPECT_TRUE(f->tryLock(6, 1, LockKind::Exclusive).ok());
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  EXPECT_TRUE(f->tryLock(5, 1, LockKind::Exclusive).ok());
  ::close(ready[0]);
  ::close(ready[1]);
}

TEST_F(EnvTest, FaultEnvRunsOutOfDiskAndFailsReads) {
  FaultEnv env(Env::posix());
  env.plan.writeBudget = 8;
  std::unique_ptr<File> f;
  OpenOptions o;
  o.write = o.create = true;
  ASSERT_TRUE(env.open(dir_ + "/F", o, &f).ok());
  EXPECT_TRUE(f->writeAt(0, "12345", 5).ok());
  Status s = f->writeAt(5, "67890", 5);
  EXPECT_EQ(s.code(), StatusCode::DiskFull);
  EXPECT_EQ(s.dosCode(), 39);
  std::uint64_t sz = 0;
  ASSERT_TRUE(f->size(&sz).ok());
  EXPECT_EQ(sz, 5u);  // the refused write left nothing
  env.plan.failReads = true;
  char c;
  std::size_t got;
  EXPECT_EQ(f->readAt(0, &c, 1, &got).code(), StatusCode::IoError);
}

}  // namespace
}  // namespace qv
