/*
 * Checks the update text reader on literal strings, with no file or database behind it. One sample
 * text is parsed for three database versions; small tables of cases then cover broken structures
 * and version order, and a built string covers line cutting. The tests share no changing state, so
 * their order is free.
 */
#include "scripts/update/update_text.h"

#include <gtest/gtest.h>

namespace qv::scripts::update {
namespace {

// Markers vary in case, spacing and indentation on purpose; the bare first header must be skipped
// so that the second gives the version.
const char* kTwoBlocks =
    "comment before the header\r\n"
    "//Inceput update:\r\n"
    "//INCEPUT UPDATE:   0.2.0  \r\n"
    "//V 0.0\r\n"
    "//Versiune veche: nu se poate\r\n"
    "//V 0.1\r\n"
    "//Se adauga campul NOU\r\n"
    "  //#do  \r\n"
    "//Atentie la stocuri\r\n"
    "//V 0.1\r\n"
    "//a second matching block is not read\r\n"
    "//Inceput script\r\n"
    "RETURN .T.\r\n"
    "//sfarsit SCRIPT\r\n"
    "//Sfarsit update: 0.2.0\r\n";

TEST(UpdateText, TheFirstMatchingBlockGivesItsMessagesAndTheRun) {
  UpdateText u = parseUpdateText(kTwoBlocks, "0.1.0");
  ASSERT_TRUE(u.wellFormed);
  EXPECT_EQ(u.version, "0.2.0");
  EXPECT_TRUE(u.blockFound);
  EXPECT_TRUE(u.exec);
  EXPECT_EQ(u.messages, (std::vector<std::string>{"Se adauga campul NOU", "Atentie la stocuri"}));
  EXPECT_EQ(u.script, std::vector<std::string>{"RETURN .T."});

  // "0.0.9" begins with "0.0", so that block is used; it has no "//#DO" line, hence a message but
  // no run.
  UpdateText old = parseUpdateText(kTwoBlocks, "0.0.9");
  EXPECT_TRUE(old.blockFound);
  EXPECT_FALSE(old.exec);
  EXPECT_EQ(old.messages, std::vector<std::string>{"Versiune veche: nu se poate"});

  // No block matching is not a structural fault: the text stays well formed.
  UpdateText none = parseUpdateText(kTwoBlocks, "1.0.0");
  EXPECT_TRUE(none.wellFormed);
  EXPECT_FALSE(none.blockFound);
}

TEST(UpdateText, BrokenStructures) {
  struct Case {
    const char* what;
    const char* text;
  } cases[] = {
      {"no closing line",
       "//Inceput update: 2\n//V 1\n//#DO\n//Inceput script\nX\n//Sfarsit script\n"},
      {"no version",
       "//Inceput update:\n//V 1\n//#DO\n//Inceput script\nX\n//Sfarsit script\n"
       "//Sfarsit update:\n"},
      {"no script line",
       "//Inceput update: 2\n//V 1\n//#DO\n//Inceput script\n//Sfarsit script\n"
       "//Sfarsit update: 2\n"},
      {"no script at all", "//Inceput update: 2\n//V 1\n//#DO\n//Sfarsit update: 2\n"},
      {"script never ends", "//Inceput update: 2\n//Inceput script\nX\n//Sfarsit update: 2\n"},
      {"empty", ""},
  };
  // Where a case has a block, "1" matches it, so the refusal comes from the structure alone.
  for (const Case& c : cases) EXPECT_FALSE(parseUpdateText(c.text, "1").wellFormed) << c.what;
}

TEST(UpdateText, LinesAreCutAt254AndTrimmed) {
  // The last line has no line break and must still be counted.
  std::string text = "  abc\t \r\n" + std::string(300, 'x') + "\nlast";
  std::vector<std::string> lines = updateLines(text);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "abc");
  EXPECT_EQ(lines[1].size(), 254u);
  EXPECT_EQ(lines[2], "last");
}

TEST(UpdateText, VersionsCompareByParts) {
  struct Case {
    const char *a, *b;
    int want;
  } cases[] = {{"0.2.0", "0.1.0", 1}, {"0.1.0", "0.1.0", 0}, {"10.01", "9.99", 1},
               {"1.0", "1.0.0", 0},   {"1.2", "1.10", -1},   {" 2.1 ", "2.1", 0},
               {"2.1a", "2.1b", -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(compareVersions(c.a, c.b), c.want) << c.a << " vs " << c.b;
    // Swapped arguments must give the exact opposite, so results are held to -1, 0 and 1, not just
    // a sign.
    EXPECT_EQ(compareVersions(c.b, c.a), -c.want) << c.b << " vs " << c.a;
  }
}

}  // namespace
}  // namespace qv::scripts::update
