// The snapshot alone: a change of every kind comes back byte for byte, the
// kept files stay, an unfinished take or restore settles on the next call.
#include "scripts/update/snapshot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "platform/os/env_wrapper.h"
#include "platform/os/fault_env.h"
#include "platform/os/textfile.h"
#include "platform/table/test_util.h"

namespace qv::scripts::update {
namespace {

namespace fs = std::filesystem;
using table::testing::TempDir;

// Every regular file under a directory (snapshot folder left out): path -> bytes.
std::map<std::string, std::string> contents(const std::string& dir) {
  std::map<std::string, std::string> m;
  for (auto& e : fs::recursive_directory_iterator(dir)) {
    std::string p = e.path().string();
    if (!e.is_regular_file() || p.find("/UPDSNAP/") != std::string::npos) continue;
    std::string s;
    (void)readWholeFile(Env::posix(), p, &s);
    m[p] = s;
  }
  return m;
}

struct Snapshot : ::testing::Test {
  TempDir root;
  Env& env = Env::posix();
  SnapshotPlan plan;
  void SetUp() override {
    fs::create_directories(root.file("DATA/SUB"));
    fs::create_directories(root.file("JURNAL"));
    put("DATA/A.DBF", "alpha");
    put("DATA/A.NTX", "index");
    put("DATA/HLOG.DBF", "log 1");
    put("DATA/SUB/X.TXT", "not kept: a subdirectory");
    put("JURNAL/JURVELTO.DBF", "lock table");
    plan.snapDir = root.file("JURNAL/UPDSNAP/");
    plan.dirs = {root.file("DATA/"), root.file("JURNAL/")};
    plan.keep = {root.file("DATA/HLOG.DBF")};
  }
  void put(const char* name, const std::string& data) {
    ASSERT_TRUE(writeWholeFile(env, root.file(name), data).ok());
  }
  void change() {
    put("DATA/A.DBF", "alpha changed and longer");
    put("DATA/B.DBF", "created by the script");
    fs::remove(root.file("DATA/A.NTX"));
    put("DATA/HLOG.DBF", "log 2");
    put("JURNAL/JURVELTO.JUR", "a journal of the script");
  }
};

TEST_F(Snapshot, RestoreBringsBackEveryFileAndKeepsTheLog) {
  auto before = contents(root.path);
  std::string error;
  ASSERT_TRUE(takeSnapshot(env, plan, &error).ok()) << error;
  EXPECT_TRUE(snapshotTaken(env, plan.snapDir));
  change();
  bool restored = false;
  ASSERT_TRUE(restoreSnapshot(env, plan.snapDir, &restored).ok());
  EXPECT_TRUE(restored);
  auto after = contents(root.path);
  before[root.file("DATA/HLOG.DBF")] = "log 2";  // the log is never put back
  EXPECT_EQ(after, before);
  EXPECT_FALSE(fs::exists(plan.snapDir));
}

TEST_F(Snapshot, DropKeepsTheConversionAndASecondTakeIsRefusedUntilThen) {
  std::string error;
  ASSERT_TRUE(takeSnapshot(env, plan, &error).ok());
  EXPECT_TRUE(takeSnapshot(env, plan, &error).is(StatusCode::Exists));
  change();
  auto changed = contents(root.path);
  ASSERT_TRUE(dropSnapshot(env, plan.snapDir).ok());
  EXPECT_FALSE(fs::exists(plan.snapDir));
  bool restored = true;
  ASSERT_TRUE(restoreSnapshot(env, plan.snapDir, &restored).ok());
  EXPECT_FALSE(restored);
  EXPECT_EQ(contents(root.path), changed);
}

TEST_F(Snapshot, AnInterruptedRestoreFinishesOnTheNextCall) {
  auto before = contents(root.path);
  std::string error;
  ASSERT_TRUE(takeSnapshot(env, plan, &error).ok());
  change();
  FaultEnv dies(env);  // the disk refuses after a few bytes: as if killed there
  dies.plan.writeBudget = 8;
  EXPECT_FALSE(restoreSnapshot(dies, plan.snapDir).ok());
  EXPECT_TRUE(snapshotTaken(env, plan.snapDir));
  ASSERT_TRUE(restoreSnapshot(env, plan.snapDir).ok());
  before[root.file("DATA/HLOG.DBF")] = "log 2";
  EXPECT_EQ(contents(root.path), before);
}

TEST_F(Snapshot, RefusalsChangeNothing) {
  auto before = contents(root.path);
  FaultEnv full(env);
  full.plan.writeBudget = 3;
  std::string error;
  EXPECT_FALSE(takeSnapshot(full, plan, &error).ok());
  EXPECT_EQ(error, kSpaceError);
  EXPECT_FALSE(fs::exists(plan.snapDir));

  struct NoRoom : EnvWrapper {
    using EnvWrapper::EnvWrapper;
    std::uint64_t freeDiskSpace(const std::string&) override { return 1000; }
  } noRoom(env);
  EXPECT_TRUE(takeSnapshot(noRoom, plan, &error).is(StatusCode::DiskFull));
  EXPECT_EQ(error, kSpaceError);
  EXPECT_FALSE(fs::exists(plan.snapDir));
  EXPECT_EQ(contents(root.path), before);

  // A take cut before its marker: nothing to restore, the folder goes.
  fs::create_directories(root.file("JURNAL/UPDSNAP/D1"));
  bool restored = true;
  ASSERT_TRUE(restoreSnapshot(env, plan.snapDir, &restored).ok());
  EXPECT_FALSE(restored);
  EXPECT_FALSE(fs::exists(plan.snapDir));
  EXPECT_EQ(contents(root.path), before);
}

}  // namespace
}  // namespace qv::scripts::update
