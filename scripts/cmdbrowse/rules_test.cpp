// The command form's rules: codes, application letters, the open-duplicate
// rule and imports into an existing or a new command.
#include "scripts/cmdbrowse/rules.h"

#include <gtest/gtest.h>

namespace qv::scripts {
namespace {

TEST(CommandRules, CodesAndApplicationLetters) {
  // Blanks at the end are trimmed before the check, so "X_1   " passes, but the inner blank of "A
  // B" does not.
  for (const char* good : {"ABC", "X_1   ", "9_END"}) EXPECT_TRUE(validCommandCode(good)) << good;
  for (const char* bad : {"A-B", "A B", "", "      ", "Ä1"})
    EXPECT_FALSE(validCommandCode(bad)) << bad;
  EXPECT_EQ(unknownApplication("IU   ", "IUMO"), std::nullopt);
  EXPECT_EQ(unknownApplication("IXU", "IUMO"), 'X');
}

TEST(CommandRules, OpenCommandsShareACodeOnlyForDisjointApplications) {
  // One pairing of an open command with another row of the same code; free is the expected answer.
  struct Case {
    const char *mine, *theirs;
    bool theirsOpen, free;
  };
  // Covers a shared letter, separate letters, blank applications on either side, a closed other
  // row, and a letter missing from a longer list.
  const Case cases[] = {
      {"IU", "U", true, false}, {"I", "U", true, true},   {"", "U", true, false},
      {"I", "", true, false},   {"IU", "U", false, true}, {"M", "IUO", true, true},
  };
  for (const Case& c : cases) {
    CodeUse mine{"ABC   ", c.mine, true};
    // The lower case "abc" must still match "ABC   ". The open "ABD" row has blank applications
    // and would block each case if codes were not compared.
    std::vector<CodeUse> others{{"abc", c.theirs, c.theirsOpen}, {"ABD", "", true}};
    EXPECT_EQ(codeFreeForApplications(mine, others), c.free) << c.mine << "/" << c.theirs;
  }
  // A closed command may be saved even beside an open one with blank applications.
  CodeUse closed{"ABC", "IU", false};
  EXPECT_TRUE(codeFreeForApplications(closed, {{"ABC", "", true}}));
}

TEST(CommandRules, ImportIntoACommandChecksStructureAndCode) {
  CommandFields cur;
  cur.cod = "ABC";
  cur.cmd = "old";
  cur = cur.padded();
  CommandFields before = cur;
  // Two different failures run on the same record, one for structure and one for a foreign code;
  // the comparison with the earlier copy then proves that neither left a partial import.
  EXPECT_EQ(importIntoCommand("NUME =x\r\nCOD  =ABC\r\n", cur), kStructureError);
  EXPECT_EQ(importIntoCommand("COD  =ABD\r\nCMD  =\r\nnew", cur), kOtherCommandCode);
  EXPECT_EQ(cur, before);
  EXPECT_EQ(importIntoCommand("COD  =ABC\r\nCMD  =\r\nnew", cur), "");
  EXPECT_EQ(cur.cmd, "new");
  // Text without field lines becomes the script as a whole.
  EXPECT_EQ(importIntoCommand("plain script\r\n", cur), "");  // keeps the code
  EXPECT_EQ(cur.cmd, "plain script\r\n");
}

TEST(CommandRules, ImportOfANewCommandKeepsKnownApplicationsOnly) {
  CommandFields rec;
  // X is not among the known letters and is dropped; the remaining "IU" comes back padded to 10.
  EXPECT_EQ(importNewCommand("COD  =N1\r\nAPLIC=IXU\r\nCMD  =\r\nA:=1", "IUMO", rec), "");
  EXPECT_EQ(rec.aplic, "IU        ");
  EXPECT_EQ(rec.cod, "N1    ");
  EXPECT_EQ(rec.desch, "D");
  CommandFields plain;
  EXPECT_EQ(importNewCommand("A := 1\r\nB := 2", "IU", plain), "");
  EXPECT_EQ(plain.cmd, "A := 1\r\nB := 2");  // the whole file is the script
}

}  // namespace
}  // namespace qv::scripts
