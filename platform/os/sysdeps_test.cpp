// The C-library calls whose form differs between the systems: names
// matched by wildcards, a rename over an existing file, the matches of a
// pattern with their directory (built and run on Linux and under wine).
#include "platform/os/sysdeps.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace qv::sys {
namespace {

TEST(Sysdeps, WildcardsMatchNamesAlike) {
  struct Case {
    const char* pattern;
    const char* name;
    bool foldCase, matches;
  } cases[] = {
      {"*.DBF", "TEST.DBF", false, true},  {"*.DBF", "TEST.NTX", false, false},
      {"T?ST.*", "TEST.NTX", false, true}, {"T?ST.*", "TST.NTX", false, false},
      {"*.dbf", "TEST.DBF", true, true},   {"*", "", false, true},
      {"A*B*C", "AxxBxxC", false, true},   {"A*B*C", "AxxBxx", false, false},
      {"*LOG*", "OPLOG.TXT", false, true}, {"", "X", false, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(nameMatches(c.pattern, c.name, c.foldCase), c.matches)
        << c.pattern << " / " << c.name;
}

TEST(Sysdeps, RenameReplacesAndPatternsListWithTheirDirectory) {
  static std::atomic<int> n{0};
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() /
                 ("qv_sysdeps_" + std::to_string(processNumber()) + "_" + std::to_string(n++));
  fs::create_directories(dir);
  auto write = [&](const char* name, const char* text) {
    std::ofstream(dir / name, std::ios::binary) << text;
  };
  write("A.TXT", "new");
  write("B.TXT", "old");
  write("C.DBF", "x");
  std::string a = (dir / "A.TXT").string(), b = (dir / "B.TXT").string();
  ASSERT_EQ(renameOver(a, b), 0);
  std::ifstream in(b, std::ios::binary);
  std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(got, "new");
  EXPECT_NE(renameOver(a, b), 0);  // the source is gone
  std::vector<std::string> found = matchFiles((dir / "*.TXT").string(), false);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0], b);
  EXPECT_TRUE(matchFiles((dir / "*.NONE").string(), false).empty());
  in.close();
  fs::remove_all(dir);
}

}  // namespace
}  // namespace qv::sys
