// The Windows edition's rules of shared functions: console set-up, paste,
// spool directory, found line, face name.
#include "core/windows_rules.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv {
namespace {

TEST(WindowsRules, ConsoleSetUpFromVersion51) {
  const struct {
    int major, minor;
    bool applies;
  } cases[] = {{5, 0, false}, {4, 90, false}, {5, 1, true}, {5, 2, true},
               {6, 0, true},  {6, 1, true},   {10, 0, true}};
  for (const auto& c : cases)
    EXPECT_EQ(consoleSetUpApplies(c.major, c.minor), c.applies) << c.major << "." << c.minor;
  // The version from the system's name; none from another system's.
  const struct {
    const char* name;
    int major, minor;
  } named[] = {{"Windows 10.0.19045", 10, 0}, {"Windows 5.1", 5, 1}, {"Windows 6.1.7601", 6, 1}};
  for (const auto& n : named) {
    int major = -1, minor = -1;
    ASSERT_TRUE(windowsVersion(n.name, &major, &minor)) << n.name;
    EXPECT_EQ(major * 100 + minor, n.major * 100 + n.minor) << n.name;
  }
  int major = 0, minor = 0;
  for (const char* other : {"Linux 6.1.0-18-amd64", "Windows", "Windows 10", "Windows .1", ""})
    EXPECT_FALSE(windowsVersion(other, &major, &minor)) << other;
}

TEST(WindowsRules, CloseMenuOnlyForOff) {
  EXPECT_FALSE(closeMenuOff(std::nullopt));
  for (const char* off : {"OFF", "off", "Off   "}) EXPECT_TRUE(closeMenuOff(std::string(off)));
  for (const char* keep : {"", "ON", "offline", " off", "of f", "OFF\t"})
    EXPECT_FALSE(closeMenuOff(std::string(keep))) << "[" << keep << "]";
}

TEST(WindowsRules, ConsoleTitle) {
  EXPECT_EQ(consoleTitle("qVELTO", "F:\\FIRMA\\", 'c', "DATE"), "qVELTO - F:\\FIRMA");
  EXPECT_EQ(consoleTitle("qVELTO", "F:\\FIRMA", 'c', "DATE"), "qVELTO - F:\\FIRMA");
  EXPECT_EQ(consoleTitle("qVELTO", "", 'c', "\\DATE\\"), "qVELTO - C:\\DATE");
  EXPECT_EQ(consoleTitle("qVELTO", "", 'd', ""), "qVELTO - D:\\");
}

TEST(WindowsRules, PasteTypesPrintablesUpToTheLineEnd) {
  const struct {
    const char* clip;
    char type;
    std::optional<std::string> keys;
  } cases[] = {
      {"Furnizor SRL\r\nrest", 'C', "Furnizor SRL"},
      {"a\tb\x1b[2Jc\x7f"
       "d\nx",
       'C', "ab[2Jcd"},  // controls dropped, not typed
      {"\nafter", 'C', ""},
      {"12/03/2026", 'D', "12/03/2026"},
      {"125.50\r\n", 'N', "125.50"},
      {"\t7", 'N', "7"},  // the digit test is on what is typed
      {"-3", 'N', std::nullopt},
      {"abc", 'N', std::nullopt},
      {"", 'N', std::nullopt},
      {"T", 'L', std::nullopt},
      {"text", 'M', std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(pasteKeys(c.clip, c.type), c.keys) << c.clip;
  // Letters of the code page above 0x7F are printable.
  EXPECT_EQ(pasteKeys("\xa0\xd8\n", 'C'), std::optional<std::string>("\xa0\xd8"));
}

TEST(WindowsRules, SpoolDirectoryTest) {
  std::vector<std::string> asked;
  auto isDir = [&](const std::string& d) {
    asked.push_back(d);
    return d == "C:\\SPOOL" || d == ".";
  };
  const struct {
    const char* name;
    bool ok;
    const char* asked;  // nullptr: no directory test
  } cases[] = {
      {"LPT2", true, nullptr},
      {"prn", true, nullptr},
      {" lpt12 ", true, nullptr},
      {"lpt02", true, "."},  // a leading zero: a file name like any other
      {"LPT", true, "."},
      {"C:\\SPOOL\\lista.prn", true, "C:\\SPOOL"},
      {"C:\\NUEXISTA\\lista.prn", false, "C:\\NUEXISTA"},
      {"D:\\lista.prn", false, "D:\\"},
      {"|LPT1", true, "."},  // a vertical bar is not special
  };
  for (const auto& c : cases) {
    asked.clear();
    EXPECT_EQ(winSpulDirExist(c.name, isDir), c.ok) << c.name;
    if (c.asked)
      EXPECT_EQ(asked, std::vector<std::string>{c.asked}) << c.name;
    else
      EXPECT_TRUE(asked.empty()) << c.name;
  }
}

TEST(WindowsRules, FoundLineStartsAfterTheLastCr) {
  const std::string text = "unu\r\ndoi\rtrei\npatru";
  const struct {
    std::size_t at;
    std::size_t afterCr, afterLf;
  } cases[] = {
      {2, 0, 0},    // first line
      {6, 5, 5},    // after the LF of a CR LF pair
      {10, 9, 5},   // a lone CR starts a line on Windows only
      {15, 9, 14},  // a lone LF starts one on Linux only
      {99, 9, 14},  // past the end: the last line
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lineStartAfterCr(text, c.at), c.afterCr) << c.at;
    EXPECT_EQ(lineStartAfterLf(text, c.at), c.afterLf) << c.at;
  }
  EXPECT_EQ(lineStartAfterCr("ab\r", 3), 3u);  // a CR at the end: the next line is empty
}

TEST(WindowsRules, FaceNameFitsItsBuffer) {
  EXPECT_EQ(consoleFaceName("Lucida Console"), "Lucida Console");
  const std::string longName(40, 'x');
  EXPECT_EQ(consoleFaceName(longName).size(), kFaceNameBuffer - 1);
  EXPECT_EQ(consoleFaceName(std::string(31, 'y')), std::string(31, 'y'));
}

}  // namespace
}  // namespace qv
