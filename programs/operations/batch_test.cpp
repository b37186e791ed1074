// The batch command's family and the password file of an unattended run.
#include "programs/operations/batch.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/os/textfile.h"
#include "platform/table/test_util.h"

namespace qv::operations {
namespace {

// Checks how import and export commands are recognised and stored in the runtime, and when an
// unattended run gets its password. The password test points H_PASSFILE at a file in a temporary
// directory and changes only its mode between attempts. It alters the environment of the whole
// process, so it clears the variable at both ends.
TEST(Batch, ImportExportCommands) {
  struct Case {
    const char* command;
    bool package;
  };
  for (const Case& c : std::vector<Case>{{"INOMM1", true},
                                         {"IINC_BANK", true},
                                         {"ELOTF", true},
                                         {"EFACF1", true},
                                         {"IMPEXP", true},
                                         {"IMPEXPX", true},
                                         {"INO", true},  // the beginning of a code
                                         {"RAPORT1", false},
                                         {"ENOMX", false},
                                         {"", false}})
    EXPECT_EQ(isImpExpCommand(c.command), c.package) << c.command;
  // The command is set in lower case and must come back in upper case.
  Runtime rt;
  setImpExpCommand(rt, "iinc_bank");
  EXPECT_EQ(impExpCommand(rt), "IINC_BANK");
}

TEST(Batch, PasswordOnlyFromAFileItsOwnerAloneReads) {
  table::testing::TempDir d;
  const std::string file = d.path + "/parola";
  // The line end is written on purpose: eight bytes go in and the password must come back as the
  // six letters.
  ASSERT_TRUE(writeWholeFile(Env::posix(), file, "secret\r\n").ok());
  Runtime rt;
  std::string why;
  ::unsetenv("H_PASSFILE");
  EXPECT_FALSE(batchPassword(rt, &why));
  EXPECT_NE(why.find("H_PASSFILE"), std::string::npos);
  ::setenv("H_PASSFILE", file.c_str(), 1);
  // Setting the mode explicitly keeps the result independent of the umask; 0644 lets group and
  // others read, which is enough for a refusal.
  ASSERT_TRUE(Env::posix().setMode(file, 0644).ok());
  EXPECT_FALSE(batchPassword(rt, &why));
  EXPECT_NE(why.find("proprietarul"), std::string::npos);
  ASSERT_TRUE(Env::posix().setMode(file, 0600).ok());
  std::optional<std::string> pw = batchPassword(rt, &why);
  ASSERT_TRUE(pw);
  EXPECT_EQ(*pw, "secret");
  EXPECT_EQ(why.find("secret"), std::string::npos);  // never in a message
  ::unsetenv("H_PASSFILE");
}

}  // namespace
}  // namespace qv::operations
