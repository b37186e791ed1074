/*
 * Checks copyFileDurably on real files in a temporary directory, using FaultEnv to count syncs and
 * to plant a full disk. Files are prepared and read back through the plain POSIX Env, so only the
 * copy itself meets the counters and faults. Each test starts with an old target, which must end
 * up either fully replaced or untouched.
 */
#include "platform/os/file_copy.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/os/fault_env.h"
#include "platform/os/textfile.h"

namespace qv {
namespace {

class FileCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/qv_copy_XXXXXX";
    // mkdtemp replaces the X characters in place, so the template must be a writable array.
    dir_ = ::mkdtemp(tmpl);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string path(const char* name) const { return dir_ + "/" + name; }
  std::string dir_;
};

TEST_F(FileCopyTest, CopiesInPiecesWithTheSourcesBitsAndSyncs) {
  // Two full pieces and 123 bytes more, so the copy loop runs three times and ends on a short
  // piece.
  std::string big(kCopyPiece * 2 + 123, '\0');
  // The pattern repeats every 251 bytes, which does not divide the piece size, so swapped or
  // repeated pieces would show.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 31 % 251);
  ASSERT_TRUE(writeWholeFile(Env::posix(), path("A.DBF"), big).ok());
  // Differs from the temporary's 0600, so the mode check below proves that the bits were carried
  // over.
  ASSERT_EQ(::chmod(path("A.DBF").c_str(), 0640), 0);
  ASSERT_TRUE(writeWholeFile(Env::posix(), path("B.DBF"), "old").ok());
  FaultEnv env(Env::posix());
  ASSERT_TRUE(copyFileDurably(env, path("A.DBF"), path("B.DBF")).ok());
  std::string got;
  ASSERT_TRUE(readWholeFile(Env::posix(), path("B.DBF"), &got).ok());
  EXPECT_EQ(got, big);
  struct stat st;
  ASSERT_EQ(::stat(path("B.DBF").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_GE(env.syncs, 1u);
  EXPECT_FALSE(std::filesystem::exists(path("B.DBF~cp")));
}

TEST_F(FileCopyTest, AFailureKeepsTheTargetAndLeavesNoTemporary) {
  ASSERT_TRUE(writeWholeFile(Env::posix(), path("A.DBF"), std::string(5000, 'a')).ok());
  ASSERT_TRUE(writeWholeFile(Env::posix(), path("B.DBF"), "old").ok());
  FaultEnv full(Env::posix());
  // Less than the 5000 bytes of the single piece, so the first write fails after the temporary has
  // been created.
  full.plan.writeBudget = 100;
  EXPECT_TRUE(copyFileDurably(full, path("A.DBF"), path("B.DBF")).is(StatusCode::DiskFull));
  EXPECT_FALSE(copyFileDurably(Env::posix(), path("NONE.DBF"), path("B.DBF")).ok());
  std::string got;
  ASSERT_TRUE(readWholeFile(Env::posix(), path("B.DBF"), &got).ok());
  EXPECT_EQ(got, "old");
  EXPECT_FALSE(std::filesystem::exists(path("B.DBF~cp")));
}

}  // namespace
}  // namespace qv
