// The workbook writer: cells, styles and layout as a reader sees them, the
// code page's letters, and a save that fails without leaving anything.
#include "platform/sheet/workbook.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>

#include "platform/sheet/testing/xlsx_dump.h"

namespace qv::sheet {
namespace {

// Saves small workbooks into a temporary directory and looks at the result from outside. One test
// compares the cells with what a separate reader reports; the other looks only at statuses and at
// what is left in the directory. TempDir removes its directory with everything in it at the end of
// the scope.
struct TempDir {
  TempDir() {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char t[] = "/tmp/qv_sheet_XXXXXX";
    path = ::mkdtemp(t);
  }
  ~TempDir() { std::filesystem::remove_all(path); }
  std::string file(const std::string& name) const { return path + "/" + name; }
  std::string path;
};

TEST(Workbook, ReadBack) {
  if (!testing::openpyxlAvailable()) GTEST_SKIP() << "python3-openpyxl is not installed";
  TempDir dir;
  Workbook wb;
  Style title{.bold = true, .wrap = true, .h = HAlign::Left, .v = VAlign::Center};
  wb.merged(0, 0, 2, "Firma \xa0\xd8 SRL\nCUI 123", title);  // code page 852 letters
  wb.rowHeight(0, 2 * Workbook::kRowPoints);
  wb.text(1, 0, "0012", {.numFormat = "@"});
  wb.number(1, 1, 1234.5, {.numFormat = "0.00"});
  wb.date(1, 2, 2026, 12, 16, {.numFormat = "dd/mm/yyyy"});
  wb.blank(2, 0, {.topBorder = true});
  wb.text(2, 1, "x", {.fill = 0xC0C0C0});
  wb.columnWidth(1, 12);
  wb.select(0, 0);
  ASSERT_TRUE(wb.save(dir.file("t.xlsx")).ok());
  nlohmann::json d = testing::dumpXlsx(dir.file("t.xlsx"));
  ASSERT_TRUE(d.is_object());
  nlohmann::json c = d["cells"];
  // 0xA0 and 0xD8 of the code page come back as U+00E1 and U+011B.
  EXPECT_EQ(c["A1"]["value"], "Firma \u00e1\u011b SRL\nCUI 123");
  EXPECT_TRUE(c["A1"]["bold"]);
  EXPECT_TRUE(c["A1"]["wrap"]);
  EXPECT_EQ(c["A1"]["halign"], "left");
  EXPECT_EQ(c["A1"]["valign"], "center");
  EXPECT_EQ(d["merged"], nlohmann::json::array({"A1:C1"}));
  // Row 0 here is row 1 for the reader, and 2 * 15.0 points make 30.
  EXPECT_EQ(d["heights"]["1"], 30.0);
  EXPECT_EQ(c["A2"]["value"], "0012");
  EXPECT_EQ(c["A2"]["format"], "@");
  EXPECT_EQ(c["B2"]["value"], 1234.5);
  EXPECT_EQ(c["B2"]["format"], "0.00");
  EXPECT_EQ(c["C2"]["value"], "2026-12-16");
  EXPECT_EQ(c["C2"]["format"], "dd/mm/yyyy");
  EXPECT_EQ(c["A3"]["top"], "thin");
  EXPECT_EQ(c["B3"]["fill"], "FFC0C0C0");
  EXPECT_EQ(d["selected"], "A1");
}

TEST(Workbook, FailedSaveLeavesNothing) {
  TempDir dir;
  Workbook wb;
  wb.text(0, 0, "x");
  // The directory does not exist, so the save fails before it has a file of its own.
  EXPECT_FALSE(wb.save(dir.file("nu/exista/t.xlsx")).ok());
  // A save over an existing file replaces it whole.
  ASSERT_TRUE(wb.save(dir.file("t.xlsx")).ok());
  ASSERT_TRUE(wb.save(dir.file("t.xlsx")).ok());
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path)) ++entries;
  // One entry after two saves: the second replaced the target, and neither left its temporary
  // file.
  EXPECT_EQ(entries, 1);
}

}  // namespace
}  // namespace qv::sheet
