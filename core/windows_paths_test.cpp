// The Windows edition's path rules, with the drive and its directories
// injected: drives, shares, validation, absolute and true paths.
#include "core/windows_paths.h"

#include <gtest/gtest.h>

#include <map>

namespace qv {
namespace {

// Drive C is current with directory DATE; D sits at its root; E's directory
// is reported with separators at both ends.
WindowsDrives drives() {
  static const std::map<char, std::string> dirs{{'C', "DATE"}, {'D', ""}, {'E', "\\LUCRU\\A\\"}};
  return {'c', [](char d) {
            auto it = dirs.find(d);
            return it == dirs.end() ? std::string() : it->second;
          }};
}

TEST(WindowsPaths, DriveAndShare) {
  EXPECT_EQ(winCurDrive(drives()), "C:");
  struct Case {
    const char* path;
    const char* drive;
    bool share;
  };
  const Case cases[] = {
      {"C:\\DATE\\x.dbf", "C:", false},   {"  d:rel", "d:", false}, {"1:\\x", "", false},
      {"\\\\srv\\firma\\date", "", true}, {"\\\\srv", "", true},    {"\\\\", "", false},
      {"\\\\srv\\fir:ma", "", false},     {"\\date", "", false},    {"", "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(winDrive(c.path), c.drive) << c.path;
    EXPECT_EQ(winResource(c.path), c.share) << c.path;
  }
}

TEST(WindowsPaths, Validity) {
  struct Case {
    const char* path;
    const char* options;
    bool valid;
    int depth;
  };
  const Case cases[] = {
      {"C:", "", true, 0},
      {"C:date\\x.dbf", "", true, 2},
      {"C:\\date\\", "", true, 1},
      {"\\a\\..\\..", "", false, 0},  // above the root
      {"..\\x", "", true, 0},         // relative may climb
      {"date\\a:b", "", false, 0},    // ":" in a name
      {"C:\\a\\\\b", "", false, 0},   // separators in a row
      {"C:\\a\\*.dbf", "", false, 0},
      {"C:\\a\\*.dbf", "G", true, 2},
      {"C:\\*\\x", "G", false, 0},  // a wild card only in the last name
      {"\\\\srv\\share\\a\\b", "", true, 2},
      {"\\\\srv\\share\\..\\..", "", false, 0},
      {"a/b", "", true, 2},  // "/" reads as a separator
  };
  for (const Case& c : cases) {
    int depth = -9;
    EXPECT_EQ(winPathValid(c.path, &depth, c.options), c.valid) << c.path;
    if (c.valid) {
      EXPECT_EQ(depth, c.depth) << c.path;
    }
  }
  EXPECT_TRUE(winValFName("FACT.DBF"));
  for (const char* bad : {"", "a:b", "a\\b", "a/b", "a*", "a?"}) EXPECT_FALSE(winValFName(bad));
}

TEST(WindowsPaths, AbsoluteAndTrue) {
  struct Case {
    const char* path;
    const char* absolute;
    const char* truePath;
  };
  const Case cases[] = {
      {"nume.dbf", "C:\\DATE\\nume.dbf", "C:\\DATE\\nume.dbf"},
      {"c:nume.dbf", "C:\\DATE\\nume.dbf", "C:\\DATE\\nume.dbf"},
      {"D:nume.dbf", "D:\\nume.dbf", "D:\\nume.dbf"},
      {"E:x", "E:\\LUCRU\\A\\x", "E:\\LUCRU\\A\\x"},
      {"\\arh\\x", "C:\\arh\\x", "C:\\arh\\x"},
      {"D:\\arh\\.\\y\\..\\x", "D:\\arh\\.\\y\\..\\x", "D:\\arh\\x"},
      {"..", "C:\\DATE\\..", "C:\\"},
      {"D:", "D:\\", "D:\\"},
      {"E:..\\..", "E:\\LUCRU\\A\\..\\..", "E:\\"},
      {"E:..\\..\\..", "E:\\LUCRU\\A\\..\\..\\..", ""},  // above the root
      {"\\\\srv\\share\\a\\..\\b\\", "\\\\srv\\share\\a\\..\\b\\", "\\\\srv\\share\\b\\"},
      {"\\\\srv\\share\\..", "\\\\srv\\share\\..", ""},
      {"D:\\..", "D:\\..", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(winAbsPath(c.path, drives()), c.absolute) << c.path;
    EXPECT_EQ(winTruePath(c.path, drives()), c.truePath) << c.path;
  }
}

}  // namespace
}  // namespace qv
