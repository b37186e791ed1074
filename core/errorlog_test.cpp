// The error log over a disk that fills up or refuses writes: the shared log
// keeps exactly what it had (no half entry), the run goes on, and the entry
// stays in the workstation's own file when only the shared log failed.
#include "core/errorlog.h"

#include <gtest/gtest.h>

#include <cctype>
#include <limits>

#include "core/core_state.h"
#include "core/core_test_util.h"
#include "core/paths.h"
#include "platform/os/fault_env.h"
#include "platform/os/textfile.h"

namespace qv {
namespace {

using coretest::TempDir;

std::string contents(const std::string& path) {
  std::string text;
  (void)readWholeFile(Env::posix(), path, &text);
  return text;
}

struct ErrorLogFaults : ::testing::Test {
  TempDir d;
  FaultEnv fault{Env::posix()};
  Runtime rt;
  std::string log, own;
  void SetUp() override {
    useEnv(rt, fault);
    log = d.file("error.log");
    std::string station;
    for (char c : envValue("STATION"))
      if (std::isalnum(static_cast<unsigned char>(c))) station += c;
    own = d.file("_error" + station + ".log");
    errorLogName(rt) = log;
    ASSERT_TRUE(writeWholeFile(Env::posix(), log, "an earlier entry\r\n").ok());
  }
};

TEST_F(ErrorLogFaults, AFullDiskLeavesTheSharedLogAsItWasAndKeepsTheEntryAside) {
  // Room for the workstation's own copy, none for the append after it.
  std::size_t entry = errorLogEntry(rt, nullptr, {"proba"}).size();
  fault.plan.writeBudget = entry + 200;
  EXPECT_FALSE(logError(rt, nullptr, {"proba"}));
  EXPECT_EQ(contents(log), "an earlier entry\r\n");
  EXPECT_NE(contents(own).find("proba"), std::string::npos);
  // Once there is room again the next entry goes to the end of the log.
  fault.plan.writeBudget = std::numeric_limits<std::uint64_t>::max();
  EXPECT_FALSE(logError(rt, nullptr, {"a doua"}));
  std::string after = contents(log);
  EXPECT_EQ(after.rfind("an earlier entry\r\n", 0), 0u);
  EXPECT_NE(after.find("a doua"), std::string::npos);
  EXPECT_FALSE(Env::posix().exists(own));
}

TEST_F(ErrorLogFaults, ARefusedWriteIsSkippedSilently) {
  fault.plan.refuseWrites = true;
  EXPECT_FALSE(logError(rt, nullptr, {"proba"}));
  EXPECT_EQ(contents(log), "an earlier entry\r\n");
  EXPECT_FALSE(Env::posix().exists(own));
}

}  // namespace
}  // namespace qv
