/*
 * Runs the whole-file helpers against real files in a scratch directory that each test gets for
 * itself and loses at the end. The tests write through replaceFile, then check the content, the
 * permission bits and the number of directory entries, since a leftover temporary would show up as
 * an extra entry. Failures are provoked by wrapping the real Env in a FaultEnv, while the results
 * are read back through the real one.
 */
#include "platform/os/textfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/os/fault_env.h"

namespace qv {
namespace {

class TextFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name into its argument, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/qv_textfile_XXXXXX";
    dir_ = ::mkdtemp(tmpl);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string path(const char* name) const { return dir_ + "/" + name; }
  std::size_t entries() const {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir_),
                                                  std::filesystem::directory_iterator()));
  }
  std::string dir_;
};

TEST_F(TextFileTest, ReplaceWritesNewContentAndSharedMode) {
  // Under mask 022 a file created with 0666 would end as 0644, so 0664 in both rounds shows that
  // the umask had no say.
  for (mode_t mask : {002, 022}) {
    // Without this the second round would find an existing file and keep its mode, and the path
    // for new files would go untested.
    std::filesystem::remove(path("A.TXT"));
    mode_t old = ::umask(mask);
    ASSERT_TRUE(replaceFile(Env::posix(), path("A.TXT"), "one\r\n").ok());
    ::umask(old);
    std::string got;
    ASSERT_TRUE(readWholeFile(Env::posix(), path("A.TXT"), &got).ok());
    EXPECT_EQ(got, "one\r\n");
    struct stat st;
    ASSERT_EQ(::stat(path("A.TXT").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0664u) << mask;  // group may write, the world may not
    EXPECT_EQ(entries(), 1u);                     // no temporary left
  }
}

TEST_F(TextFileTest, FailedReplaceKeepsTheOldFile) {
  ASSERT_TRUE(replaceFile(Env::posix(), path("A.TXT"), "old content").ok());
  FaultEnv full(Env::posix());
  // The new text is longer than three bytes, so the write fails before the rename is reached.
  full.plan.writeBudget = 3;
  Status st = replaceFile(full, path("A.TXT"), "a much longer new content");
  EXPECT_TRUE(st.is(StatusCode::DiskFull)) << st.toString();
  FaultEnv noSync(Env::posix());
  noSync.plan.failSync = true;
  EXPECT_FALSE(replaceFile(noSync, path("A.TXT"), "new").ok());
  std::string got;
  ASSERT_TRUE(readWholeFile(Env::posix(), path("A.TXT"), &got).ok());
  EXPECT_EQ(got, "old content");
  EXPECT_EQ(entries(), 1u);
}

TEST_F(TextFileTest, NulIsTheNullDevice) {
  for (const char* n : {"NUL", "nul", "NUL:", " Nul "}) EXPECT_EQ(devicePath(n), "/dev/null") << n;
  EXPECT_EQ(devicePath("NUL.TXT"), "NUL.TXT");
  std::string cwd = std::filesystem::current_path();
  // A file wrongly created as "NUL" would land in the scratch directory, where entries() would
  // count it.
  std::filesystem::current_path(dir_);
  EXPECT_TRUE(replaceFile(Env::posix(), "NUL", "lost").ok());
  std::filesystem::current_path(cwd);
  EXPECT_EQ(entries(), 0u);
}

TEST_F(TextFileTest, StampSeesARewrite) {
  ASSERT_TRUE(replaceFile(Env::posix(), path("A.TXT"), "one").ok());
  FileStamp a = fileStamp(path("A.TXT"));
  EXPECT_TRUE(a.exists);
  // "one" and "two" have the same length, so the size cannot tell the stamps apart.
  ASSERT_TRUE(replaceFile(Env::posix(), path("A.TXT"), "two").ok());
  EXPECT_NE(fileStamp(path("A.TXT")), a);  // a new inode even with the same size
  EXPECT_FALSE(fileStamp(path("B.TXT")).exists);
}

}  // namespace
}  // namespace qv
