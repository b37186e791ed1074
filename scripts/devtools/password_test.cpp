// The developer password: shape, token from the installation's secret,
// months, and the secret's setting.
#include "scripts/devtools/password.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>

namespace qv::scripts {
namespace {

TEST(DevPassword, TokenFromTheSecretOpensForOneMonth) {
  std::string pw = devPasswordFor("D07a", "s3cret", 2026, 12);
  ASSERT_EQ(pw.size(), 8u);
  EXPECT_TRUE(devPasswordValid(pw, "s3cret", 2026, 12));
  EXPECT_FALSE(devPasswordValid(pw, "other", 2026, 12));  // another installation
  EXPECT_FALSE(devPasswordValid(pw, "s3cret", 2027, 1));  // next month
  EXPECT_FALSE(devPasswordValid(pw, "", 2026, 12));       // no secret: nothing opens
  EXPECT_TRUE(devPasswordValid(devPasswordFor("D99*", "k", 2026, 1), "k", 2026, 1));
  // The token depends on the head: another head with the same token fails.
  std::string other = "D08a" + pw.substr(4);
  EXPECT_FALSE(devPasswordValid(other, "s3cret", 2026, 12));
}

TEST(DevPassword, ShapeIsChecked) {
  for (const char* head : {"X07a", "D0Xa", "D07A", "D07", "D07a1"})
    EXPECT_EQ(devPasswordFor(head, "k", 2026, 12), "") << head;
  std::string pw = devPasswordFor("D07a", "k", 2026, 12);
  EXPECT_FALSE(devPasswordValid(pw + "x", "k", 2026, 12));
  EXPECT_FALSE(devPasswordValid(pw.substr(0, 7), "k", 2026, 12));
}

TEST(DevPassword, SecretComesFromTheConfiguredFile) {
  char dir[] = "/tmp/qv_devkeyXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string file = std::string(dir) + "/dev.key";
  std::ofstream(file) << "abc  \r\nsecond line\n";
  setenv(kDevKeySetting, file.c_str(), 1);
  EXPECT_EQ(installationDevSecret(Env::posix()), "abc");
  std::ofstream(file) << "\n";
  EXPECT_EQ(installationDevSecret(Env::posix()), std::nullopt);
  setenv(kDevKeySetting, (file + ".none").c_str(), 1);
  EXPECT_EQ(installationDevSecret(Env::posix()), std::nullopt);
  unsetenv(kDevKeySetting);
  EXPECT_EQ(installationDevSecret(Env::posix()), std::nullopt);
  unlink(file.c_str());
  rmdir(dir);
}

}  // namespace
}  // namespace qv::scripts
