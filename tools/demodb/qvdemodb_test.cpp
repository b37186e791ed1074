// Tests of the qvdemodb program itself: it makes a database (with or
// without documents), refuses to touch an existing one, and explains its
// usage. The database's contents
// are tested with the builder, in core/schema_test.cpp.
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

extern char** environ;

namespace {

int runTool(std::vector<std::string> args) {
  args.insert(args.begin(), QVDEMODB_PATH);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Qvdemodb, CreatesADatabaseOnceAndExplainsItsUsage) {
  char t[] = "/tmp/qv_demodb_XXXXXX";
  const std::string root = ::mkdtemp(t);
  const std::string dir = root + "/demo-data";  // missing: the tool creates it
  EXPECT_EQ(runTool({dir}), 0);
  EXPECT_TRUE(std::filesystem::exists(dir + "/FILES.DBF"));
  auto stamp = std::filesystem::last_write_time(dir + "/FILES.DBF");
  EXPECT_EQ(runTool({dir}), 1) << "an existing database is left alone";
  EXPECT_EQ(std::filesystem::last_write_time(dir + "/FILES.DBF"), stamp);
  EXPECT_EQ(runTool({}), 2);
  EXPECT_EQ(runTool({dir, "extra"}), 2);
  EXPECT_EQ(runTool({"--fara-documente"}), 2);
  EXPECT_EQ(runTool({"--altceva", root + "/alta"}), 2);
  EXPECT_EQ(runTool({"--fara-documente", "--luna-goala", root + "/alta"}), 2);
  EXPECT_FALSE(std::filesystem::exists(root + "/alta"));
  // Without documents: the item catalogue has no record.
  const std::string bare = root + "/bare";
  EXPECT_EQ(runTool({"--fara-documente", bare}), 0);
  EXPECT_TRUE(std::filesystem::exists(bare + "/FILES.DBF"));
  EXPECT_LT(std::filesystem::file_size(bare + "/NOMM.DBF"),
            std::filesystem::file_size(dir + "/NOMM.DBF"));
  // The new user's demo: the samples in the month before, the same tables.
  const std::string empty = root + "/luna-goala";
  EXPECT_EQ(runTool({"--luna-goala", empty}), 0);
  EXPECT_EQ(std::filesystem::file_size(empty + "/TRAN.DBF"),
            std::filesystem::file_size(dir + "/TRAN.DBF"));
  std::filesystem::remove_all(root);
}

}  // namespace
