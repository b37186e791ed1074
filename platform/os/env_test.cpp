// Tests of the POSIX Env: open errors as DOS codes, positional I/O, OFD locks
// (within one process, across processes, after a kill), the FaultEnv double.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/os/env.h"
#include "platform/os/fault_env.h"

namespace qv {
namespace {

// Exercises the real Env::posix() on real files, then the FaultEnv wrapped around it, each fixture
// test in a temporary directory of its own. openRw opens files there through the POSIX Env, and
// every call makes a separate open, which is what lets two Files of one process compete for locks.
// Tests that need a second process fork, and the child ends by _exit or a kill so that it does not
// run on into the parent's checks or TearDown. FaultEnv tests change env.plan between steps and
// then check both the Status and what is left on disk.
class EnvTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so the template must be a writable array and not a string
    // literal.
    char tmpl[] = "/tmp/qv_os_XXXXXX";
    dir_ = ::mkdtemp(tmpl);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // Creates the file when missing but does not empty it, so a second call with the same name sees
  // the same contents. A failure is recorded by EXPECT because ASSERT cannot be used in a function
  // that returns a value.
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

// Several errno values may share one DOS code: EACCES, EPERM and EROFS all give 5. The errno is
// printed on failure to tell the rows apart.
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
  // Linux answers ENOENT both for a missing file and for a missing directory on the way, so the
  // Env has to tell the two apart to give 3 here and 2 above.
  s = Env::posix().open(dir_ + "/nodir/NONE.DBF", OpenOptions{}, &f);
  EXPECT_EQ(s.code(), StatusCode::NoDirectory);
  EXPECT_EQ(s.dosCode(), 3);
}

TEST_F(EnvTest, ReadWriteShortReadAndReadOnly) {
  auto f = openRw("A");
  // Writing at 10 in an empty file leaves a gap before the data, so the size is 10 + 5 = 15. A
  // read of 8 bytes at 12 then finds 15 - 12 = 3.
  ASSERT_TRUE(f->writeAt(10, "hello", 5).ok());
  std::uint64_t sz = 0;
  ASSERT_TRUE(f->size(&sz).ok());
  EXPECT_EQ(sz, 15u);
  char buf[8];
  std::size_t got = 0;
  ASSERT_TRUE(f->readAt(12, buf, 8, &got).ok());
  EXPECT_EQ(got, 3u);
  // The same range that readAt answers with a short count is an error for readExact.
  EXPECT_EQ(f->readExact(12, buf, 8).code(), StatusCode::Corrupt);
  std::unique_ptr<File> ro;
  ASSERT_TRUE(Env::posix().open(dir_ + "/A", OpenOptions{}, &ro).ok());
  EXPECT_EQ(ro->writeAt(0, "x", 1).code(), StatusCode::AccessDenied);
  // Two separate opens of one file compare equal by device and inode.
  EXPECT_EQ(ro->id(), f->id());
}

TEST_F(EnvTest, OfdLocksConflictBetweenOpenFilesOfOneProcess) {
  auto a = openRw("T");
  auto b = openRw("T");
  ASSERT_TRUE(a->tryLock(100, 1, LockKind::Exclusive).ok());
  EXPECT_EQ(b->tryLock(100, 1, LockKind::Exclusive).code(), StatusCode::Locked);
  EXPECT_EQ(b->tryLock(100, 1, LockKind::Shared).code(), StatusCode::Locked);
  // The neighbouring byte is free: a's lock covers exactly one byte.
  EXPECT_TRUE(b->tryLock(101, 1, LockKind::Exclusive).ok());
  // Closing a third descriptor of the file keeps a's lock (classic POSIX
  // locks would vanish here).
  { auto c = openRw("T"); }
  EXPECT_EQ(b->tryLock(100, 1, LockKind::Exclusive).code(), StatusCode::Locked);
  // Shared locks on one byte coexist, while byte 100 above refused even a shared request because a
  // holds it exclusively.
  ASSERT_TRUE(a->tryLock(200, 1, LockKind::Shared).ok());
  EXPECT_TRUE(b->tryLock(200, 1, LockKind::Shared).ok());
  // The two ranges are bytes 100 and 200; b's locks are not counted in a's list.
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
  // The child opens the file after the fork. A File opened before it would share one open file
  // description with the parent, and the two would not conflict.
  if (pid == 0) {
    auto f = openRw("K");
    char ok = f->tryLock(5, 1, LockKind::Exclusive).ok() ? 'y' : 'n';
    (void)!::write(ready[1], &ok, 1);
    ::pause();
    ::_exit(0);
  }
  char ok = 0;
  // Blocks until the child has tried its lock, so the parent cannot probe byte 5 too early.
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 'y');
  auto f = openRw("K");
  EXPECT_EQ(f->tryLock(5, 1, LockKind::Exclusive).code(), StatusCode::Locked);
  EXPECT_TRUE(f->tryLock(6, 1, LockKind::Exclusive).ok());
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  // waitpid has returned, so the child is gone and the kernel has closed its descriptors, which
  // releases the lock.
  EXPECT_TRUE(f->tryLock(5, 1, LockKind::Exclusive).ok());
  ::close(ready[0]);
  ::close(ready[1]);
}

TEST_F(EnvTest, FaultEnvRunsOutOfDiskAndFailsReads) {
  FaultEnv env(Env::posix());
  // The first write uses 5 of the 8 bytes and leaves 3. The second needs 5 and is refused whole,
  // not cut to the 3 that would fit.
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
  // The plan is changed after the file was opened and still takes effect on it.
  env.plan.failReads = true;
  char c;
  std::size_t got;
  EXPECT_EQ(f->readAt(0, &c, 1, &got).code(), StatusCode::IoError);
}

TEST_F(EnvTest, DirectoriesMetadataAndTrees) {
  Env& env = Env::posix();
  std::string deep = dir_ + "/a/b/c";
  ASSERT_TRUE(env.makeDirs(deep).ok());
  ASSERT_TRUE(env.makeDirs(deep + "/").ok());  // there already: fine
  // makeDir reports an existing directory as Exists, whereas makeDirs accepts it.
  EXPECT_EQ(env.makeDir(deep, 0775).code(), StatusCode::Exists);
  {
    auto f = openRw("a/b/f.txt");
    ASSERT_TRUE(f->writeAt(0, "hello", 5).ok());
  }
  // The link points back up to an ancestor of itself. A removeTree that followed it would go round
  // in the tree and delete from /a, which must survive.
  ASSERT_EQ(::symlink((dir_ + "/a").c_str(), (dir_ + "/a/b/up").c_str()), 0);
  FileInfo fi;
  ASSERT_TRUE(env.stat(dir_ + "/a/b/f.txt", &fi).ok());
  EXPECT_TRUE(fi.isFile());
  EXPECT_EQ(fi.size, 5u);
  EXPECT_GT(fi.mtimeNs, 0);
  ASSERT_TRUE(env.setMode(dir_ + "/a/b/f.txt", 0640).ok());
  ASSERT_TRUE(env.stat(dir_ + "/a/b/f.txt", &fi).ok());
  EXPECT_EQ(fi.mode, 0640u);
  // The same path gives Link when links are not followed and a directory when they are.
  ASSERT_TRUE(env.stat(dir_ + "/a/b/up", &fi, false).ok());
  EXPECT_EQ(fi.kind, FileKind::Link);
  ASSERT_TRUE(env.stat(dir_ + "/a/b/up", &fi).ok());
  EXPECT_TRUE(fi.isDir());
  EXPECT_EQ(env.stat(dir_ + "/none", &fi).code(), StatusCode::NotFound);
  // fi still held the directory from the previous stat, so this shows that a failed stat resets
  // the kind.
  EXPECT_EQ(fi.kind, FileKind::Missing);
  std::vector<std::string> names;
  ASSERT_TRUE(env.listDir(dir_ + "/a/b", &names).ok());
  // listDir promises no order, so the names are sorted before comparing.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"c", "f.txt", "up"}));
  EXPECT_EQ(env.listDir(dir_ + "/none", &names).code(), StatusCode::NotFound);
  EXPECT_FALSE(env.removeDir(dir_ + "/a").ok());  // not empty
  EXPECT_TRUE(env.removeEntry(deep).ok());        // an empty directory goes
  // The tree goes, the link with it but never what it points to.
  ASSERT_TRUE(env.removeTree(dir_ + "/a/b").ok());
  EXPECT_TRUE(env.exists(dir_ + "/a"));
  EXPECT_FALSE(env.exists(dir_ + "/a/b"));
  EXPECT_TRUE(env.removeTree(dir_ + "/a/b").ok());  // nothing there: fine
  EXPECT_GT(env.freeDiskSpace(dir_), 0u);
}

TEST_F(EnvTest, LockedAppendsOfTwoProcessesNeverInterleave) {
  std::string log = dir_ + "/shared.log";
  const std::string a(100000, 'a'), b(100000, 'b');
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // A failed expectation in the child would not reach the parent's test result, so the status is
    // dropped here; a lost append shows up in the size check below.
    for (int i = 0; i < 20; ++i) (void)Env::posix().appendLocked(log, b, 5000);
    ::_exit(0);
  }
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(Env::posix().appendLocked(log, a, 5000).ok());
  ::waitpid(pid, nullptr, 0);
  std::unique_ptr<File> f;
  ASSERT_TRUE(Env::posix().open(log, OpenOptions{}, &f).ok());
  std::uint64_t size = 0;
  ASSERT_TRUE(f->size(&size).ok());
  // 20 entries from each process of 100000 bytes each make 4000000; a smaller size means that an
  // append was lost or overwritten.
  ASSERT_EQ(size, 40u * a.size());
  std::string all(size, '\0');
  ASSERT_TRUE(f->readExact(0, all.data(), all.size()).ok());
  // The order of the two writers is not fixed, so each 100000-byte slice is compared with its own
  // first byte repeated, whichever letter that is.
  for (std::size_t at = 0; at < all.size(); at += a.size())
    EXPECT_TRUE(all.compare(at, a.size(), std::string(a.size(), all[at])) == 0)
        << "entry at " << at << " mixed";
}

TEST_F(EnvTest, ProgramsStartFromAnArgumentVector) {
  Env& env = Env::posix();
  ProcessEnd end;
  ASSERT_TRUE(env.run({"true"}, &end).ok());
  EXPECT_TRUE(end.success());
  ASSERT_TRUE(env.run({"sh", "-c", "exit 7"}, &end).ok());
  EXPECT_TRUE(end.exited);
  EXPECT_EQ(end.code, 7);
  // The shell kills itself, so the end is reported as signal 9 and not as an exit code.
  ASSERT_TRUE(env.run({"sh", "-c", "kill -9 $$"}, &end).ok());
  EXPECT_FALSE(end.exited);
  EXPECT_EQ(end.signal, 9);
  EXPECT_FALSE(env.run({dir_ + "/no-such-program"}, &end).ok());
  // A pipe each way; an argument is one word whatever it holds.
  StartOptions o;
  o.in = Stream::Pipe;
  o.out = Stream::Pipe;
  std::unique_ptr<Process> p;
  // The word after the script becomes $0. It reaches the shell as an argument and not as script
  // text, so "$(x)" is printed and not run.
  ASSERT_TRUE(env.start({"sh", "-c", "cat; printf %s \"$0\"", "a b;$(x)"}, o, &p).ok());
  ASSERT_TRUE(p->write("piped ").ok());
  // cat ends at the end of its input. Without this the program would keep waiting for more, and
  // the read loop below would not finish.
  p->closeInput();
  std::string got;
  char buf[64];
  std::size_t n = 0;
  while (p->read(buf, sizeof buf, &n).ok() && n > 0) got.append(buf, n);
  ASSERT_TRUE(p->wait(&end).ok());
  EXPECT_TRUE(end.success());
  EXPECT_EQ(got, "piped a b;$(x)");
  // Standard output to a file, standard error with it, a given environment.
  std::vector<std::string> environment{"QV_PROBE=seen"};
  StartOptions f;
  f.out = Stream::File;
  // For standard error, File means the same place as standard output, so both lines land in
  // out.txt in the order written.
  f.err = Stream::File;
  f.outFile = dir_ + "/out.txt";
  f.environment = &environment;
  ASSERT_TRUE(env.start({"sh", "-c", "echo $QV_PROBE; echo err >&2"}, f, &p).ok());
  ASSERT_TRUE(p->wait(&end).ok());
  std::unique_ptr<File> out;
  ASSERT_TRUE(env.open(f.outFile, OpenOptions{}, &out).ok());
  char text[16] = {};
  std::size_t len = 0;
  ASSERT_TRUE(out->readAt(0, text, sizeof text, &len).ok());
  EXPECT_EQ(std::string(text, len), "seen\nerr\n");
}

TEST_F(EnvTest, FaultEnvRefusesWritesAndAppendsBeforeTheyReachTheDisk) {
  FaultEnv env(Env::posix());
  {
    // Written through the real Env, so that there is existing content for the refused calls to
    // leave alone.
    auto f = openRw("keep");
    ASSERT_TRUE(f->writeAt(0, "old", 3).ok());
  }
  env.plan.refuseWrites = true;
  std::unique_ptr<File> f;
  OpenOptions o;
  o.write = true;
  EXPECT_EQ(env.open(dir_ + "/keep", o, &f).code(), StatusCode::AccessDenied);
  EXPECT_TRUE(env.open(dir_ + "/keep", OpenOptions{}, &f).ok());  // reading still works
  EXPECT_EQ(env.appendLocked(dir_ + "/keep", "x", 0).code(), StatusCode::AccessDenied);
  EXPECT_EQ(env.rename(dir_ + "/keep", dir_ + "/gone").code(), StatusCode::AccessDenied);
  EXPECT_EQ(env.remove(dir_ + "/keep").code(), StatusCode::AccessDenied);
  // makeDirs is not virtual, but it calls the virtual makeDir, and that is where FaultEnv refuses.
  EXPECT_EQ(env.makeDirs(dir_ + "/new/dir").code(), StatusCode::AccessDenied);
  EXPECT_FALSE(env.canWrite(dir_ + "/keep"));
  env.plan.refuseWrites = false;
  // Three bytes against a budget of two: the append is refused whole, and the file keeps the 3
  // bytes of "old".
  env.plan.writeBudget = 2;
  EXPECT_EQ(env.appendLocked(dir_ + "/keep", "xyz", 0).code(), StatusCode::DiskFull);
  FileInfo fi;
  ASSERT_TRUE(env.stat(dir_ + "/keep", &fi).ok());
  EXPECT_EQ(fi.size, 3u);  // nothing of the refused append
}

}  // namespace
}  // namespace qv
