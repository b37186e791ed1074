// Path conventions: environment prefixes, separators, drive mappings,
// absolute and true paths, validation and the parts of a path.
#include "core/paths.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "core/fatal_catcher_test.h"

namespace qv {
namespace {

using testing::fatalText;

// Sets environment variables for a scope and removes them after.
struct EnvVars {
  // A null value unsets the variable, so a test does not depend on what the surrounding
  // environment holds. The name is recorded either way, so a variable the test sets later, such as
  // DATA or H_STOS, is removed as well.
  explicit EnvVars(std::initializer_list<std::pair<const char*, const char*>> vars) {
    for (auto [k, v] : vars) {
      names.push_back(k);
      if (v)
        ::setenv(k, v, 1);
      else
        ::unsetenv(k);
    }
  }
  ~EnvVars() {
    for (const auto& n : names) ::unsetenv(n.c_str());
  }
  std::vector<std::string> names;
};

TEST(Paths, EnvironmentPrefix) {
  // The blanks after "/srv/q" check that values are trimmed before the rest is joined.
  EnvVars env{{"DATA", nullptr}, {"QVDIR", "/srv/q  "}};
  EXPECT_EQ(fatalText([] { h_OsPath("%DATA%/firma"); }),
            "variabila de mediu: DATA nu este definita !");
  // "-" is not allowed in a name, so this reports a malformed name instead of an undefined
  // variable.
  EXPECT_EQ(fatalText([] { h_OsPath("%DA-TA%/firma"); }),
            "variabila de mediu incorecta la mapare: %DA-TA%");
  std::string err;
  EXPECT_EQ(h_OsPath("%DATA%/firma", true, &err), "%DATA%/firma");
  // The soft text starts with a capital "V", the fatal one with a small "v".
  EXPECT_EQ(err, "Variabila de mediu: DATA nu este definita !");
  ::setenv("DATA", "/srv/x/", 1);
  // Value and remainder both bring a separator, and only one may survive.
  EXPECT_EQ(h_OsPath("%DATA%/firma"), "/srv/x/firma");
  EXPECT_EQ(h_OsPath("%QVDIR%\\a\\b"), "/srv/q/a/b");
  EXPECT_EQ(h_MapPath("%QVDIR%\\a"), "/srv/q\\a");
  EXPECT_EQ(h_OsPath("plain\\rel"), "plain/rel");
}

TEST(Paths, DriveMappingsLongestWins) {
  EnvVars env{{"F", "/srv"}, {"G", "/srv/data"}, {"H_STOS", nullptr}};
  // Both /srv and /srv/data match here; the longer directory decides, although F comes before G.
  EXPECT_EQ(h_StPath("/srv/data/a.txt"), "G:\\a.txt");
  EXPECT_EQ(h_StPath("/srv/other/b.txt"), "F:\\other\\b.txt");
  EXPECT_EQ(h_StPath("/srvx/c"), "\\srvx\\c");  // a name prefix is no directory prefix
  EXPECT_EQ(localFromStationPath("G:\\a.txt"), "/srv/data/a.txt");
  ::setenv("H_STOS", "Linux", 1);
  // The drive letter is still substituted; only the separators change.
  EXPECT_EQ(h_StPath("/srv/data/a.txt"), "G:/a.txt");
}

TEST(Paths, SeparatorsAndParts) {
  EXPECT_EQ(h_TrPath("a/b\\c", "W"), "a\\b\\c");
  EXPECT_EQ(h_TrPath("a\\b/c"), "a/b/c");
  EXPECT_EQ(fatalText([] { h_TrPath("a", "X"); }), "h_TrPath() -targetOS -parametru eronat !");
  EXPECT_EQ(h_AddSl("/a"), "/a/");
  EXPECT_EQ(h_AddSl("/a/"), "/a/");
  EXPECT_EQ(h_CutSl("/a/"), "/a");
  EXPECT_EQ(h_AddPath("f.txt", "/d"), "/d/f.txt");
  EXPECT_EQ(h_AddPath("/abs/f.txt", "/d"), "/abs/f.txt");
  EXPECT_EQ(h_AddPath("sub", "/d", true), "/d/sub/");
  EXPECT_EQ(h_Path("/a/b/c.txt"), "/a/b/");
  EXPECT_EQ(h_FileName("/a/b/c.txt"), "c.txt");
  // A path ending in a separator has no file name.
  EXPECT_EQ(h_FileName("/a/b/"), "");
  EXPECT_EQ(h_FileFName("/a/b/c.tar.gz"), "c.tar");
  EXPECT_EQ(h_FileExt("/a/b/c.txt"), "txt");
  // The dot belongs to the directory, which is cut off before the extension is looked for.
  EXPECT_EQ(h_FileExt("/a.b/c"), "");
}

TEST(Paths, TruePathAndValidation) {
  EXPECT_EQ(h_TruePath("/a/b/../c"), "/a/c");
  EXPECT_EQ(h_TruePath("/a/./b/"), "/a/b/");
  // The second argument is the exit level, 2 here, where the prefix errors use 1.
  EXPECT_EQ(fatalText([] { h_TruePath("/../a"); }, 2), "Catalog eronat /../a ! ");
  EXPECT_EQ(h_AbsPath("/x"), "/x");
  // The current directory is unknown to the test, so only the two ends of the result are checked.
  EXPECT_EQ(h_AbsPath("rel").back(), 'l');
  EXPECT_EQ(h_AbsPath("rel").front(), '/');

  struct Case {
    const char* path;
    const char* options;
    bool valid;
    int depth;
  };
  // Depth is names minus "..": "a/../b" counts 1 - 1 + 1 = 1, and a trailing separator adds
  // nothing.
  const Case cases[] = {
      {"/a/b/c", "", true, 3},    {"a/../b", "", true, 1},    {"/a//b", "", false, 0},
      {"/a///b", "", false, 0},   {"/..", "", false, 0},      {"../x", "", true, 0},
      {"/a/*.txt", "", false, 0}, {"/a/*.txt", "G", true, 2}, {"/a*/b", "G", false, 0},
      {"/a/b/", "", true, 2},     {"", "", false, 0},
  };
  for (const auto& c : cases) {
    // No row expects -99, so a valid path whose depth was never written would show up.
    int depth = -99;
    EXPECT_EQ(h_PathValid(c.path, &depth, c.options), c.valid) << c.path;
    if (c.valid) {
      EXPECT_EQ(depth, c.depth) << c.path;
    }
  }
  EXPECT_TRUE(h_ValFName("a.txt"));
  for (const char* bad : {"", "a/b", "a\\b", "a*", "a?"}) EXPECT_FALSE(h_ValFName(bad)) << bad;
  // The names a formula gives for a file the system writes.
  for (const char* good : {"a.txt", "EXPORT.DBF", "con2.txt", "comx", "x..y", ".profile"})
    EXPECT_TRUE(isSafeFileName(good)) << good;
  // Covers device names in mixed case, with an extension or a trailing blank, and a name of 256
  // characters, one over the limit.
  for (const std::string& bad : std::vector<std::string>{
           "", "..", ".", "../x", "/etc/x.dbf", "a\\b", "c:x", "CON", "nul.txt", "Lpt1", "COM9.DBF",
           "aux ", "a\tb", "b\x07", "a\nb", std::string(256, 'a')})
    EXPECT_FALSE(isSafeFileName(bad)) << bad;
  EXPECT_TRUE(h_ValEnvName("H_FIL0"));
  // "%X" matters because the prefix code takes its name from between percent signs.
  for (const char* bad : {"", "A-B", "A B", "%X"}) EXPECT_FALSE(h_ValEnvName(bad)) << bad;
}

}  // namespace
}  // namespace qv
