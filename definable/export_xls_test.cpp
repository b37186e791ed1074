// The "XLS" workbook: its rows 1 to 5, records and closing border read back
// with python3-openpyxl, directly and through OPEXPORT in the edition with
// the Windows services.
#include "definable/export_xls.h"

#include <gtest/gtest.h>

#include "platform/sheet/testing/xlsx_dump.h"
#include "platform/table/test_util.h"

namespace qv::definable {
namespace {

using nlohmann::json;
using sheet::testing::dumpXlsx;
using sheet::testing::openpyxlAvailable;

// Zero decimals is the boundary where the point itself disappears.
TEST(ExportXls, NumberFormats) {
  EXPECT_EQ(XlsSheet::numberFormat(0), "0");
  EXPECT_EQ(XlsSheet::numberFormat(2), "0.00");
  EXPECT_EQ(XlsSheet::numberFormat(4), "0.0000");
}

// Builds a sheet with one column for each branch of row() (text, number, date, logical) and two
// records, then checks the saved file through an independent reader, so a mistake in the writer
// cannot hide behind the same mistake in reading.
TEST(ExportXls, RowsOfTheSheet) {
  if (!openpyxlAvailable()) GTEST_SKIP() << "python3-openpyxl is not installed";
  table::testing::TempDir dir;
  // The third heading line is blank to exercise the drop. The company name is filled in although
  // headings exist, so the exact check of A1 also proves that it is not used.
  XlsHeadings h{{"Firma SRL", "CUI RO123", ""},
                "nefolosit",
                "Exportat la: 16/12/2026",
                "Clienti",
                "Decembrie 2026"};
  // Title lines 3 and 4 are empty in every column: dropped.
  XlsSheet s(h, {{{"Cod", "client", "", ""}, 'C', 0},
                 {{"Sold", "", "", ""}, 'N', 3},
                 {{"Data", "", "", "  "}, 'D', 0},
                 {{"Activ", "", "", ""}, 'L', 0}});
  // The blanks after "007" must go while its leading zeros stay, which a numeric cell would lose.
  // The negative number has fewer decimals than its column's three.
  s.row({Value::chr("007   "), Value::num(-1234.5), Value::date(Date::fromYmd(2026, 2, 28)),
         Value::logical(true)});
  // The second record holds the empty or zero value of each type, including the empty date that
  // must become a blank cell.
  s.row({Value::chr(""), Value::num(0), Value::date(Date{}), Value::logical(false)});
  ASSERT_TRUE(s.save(dir.file("x.xlsx")).ok());
  json d = dumpXlsx(dir.file("x.xlsx"));
  ASSERT_TRUE(d.is_object());
  json c = d["cells"];
  EXPECT_EQ(d["merged"], json::array({"A1:D1", "A2:D2", "A3:D3", "A4:D4"}));
  EXPECT_EQ(c["A1"]["value"], "Firma SRL\nCUI RO123");  // the last empty line dropped
  // Two heading lines remain after the drop, each 15 points high.
  EXPECT_EQ(d["heights"]["1"], 30.0);
  const struct {
    const char* cell;
    const char* value;
    const char* halign;
    const char* valign;
  } top[] = {{"A1", "Firma SRL\nCUI RO123", "left", "center"},
             {"A2", "Exportat la: 16/12/2026", "left", nullptr},
             {"A3", "Clienti", "center", "bottom"},
             {"A4", "Decembrie 2026", "center", "bottom"}};
  for (const auto& t : top) {
    EXPECT_EQ(c[t.cell]["value"], t.value) << t.cell;
    EXPECT_TRUE(c[t.cell]["bold"]) << t.cell;
    EXPECT_EQ(c[t.cell]["type"], "s") << t.cell;
    EXPECT_EQ(c[t.cell]["halign"], t.halign) << t.cell;
    // Bottom is the file format's default: a reader may find it unwritten.
    const json v = c[t.cell]["valign"];
    // A null pointer cannot initialise a std::string, so an empty text stands for "no alignment
    // expected".
    const std::string want = t.valign ? t.valign : "";
    // With nothing expected the cell must have no alignment; "center" must be present as such;
    // "bottom" passes when written or absent.
    EXPECT_TRUE(want.empty() ? v.is_null() : (v == want || (want == "bottom" && v.is_null())))
        << t.cell << " " << v;
  }
  // "Cod" over "client" makes the caption two lines high, so the one-line titles end in a line
  // feed from the padding.
  const char* captions[] = {"Cod\nclient", "Sold\n", "Data\n", "Activ\n"};
  for (int k = 0; k < 4; ++k) {
    // Column number to cell name: k = 2 gives "C5".
    const std::string cell = std::string(1, static_cast<char>('A' + k)) + "5";
    EXPECT_EQ(c[cell]["value"], captions[k]) << cell;
    EXPECT_TRUE(c[cell]["bold"]) << cell;
    // The reader returns the colour with its opacity in front: FF, then the grey C0C0C0.
    EXPECT_EQ(c[cell]["fill"], "FFC0C0C0") << cell;
    EXPECT_EQ(c[cell]["valign"], "center") << cell;
  }
  // Records: types and formats.
  const struct {
    const char* cell;
    json value;
    const char* type;
    const char* format;
  } data[] = {{"A6", "007", "s", "@"},
              {"B6", -1234.5, "n", "0.000"},
              {"C6", "2026-02-28", "d", "dd/mm/yyyy"},
              {"D6", "T", "s", "@"},
              {"B7", 0, "n", "0.000"},
              {"C7", nullptr, "n", "dd/mm/yyyy"},
              {"D7", "F", "s", "@"}};
  for (const auto& r : data) {
    EXPECT_EQ(c[r.cell]["value"], r.value) << r.cell;
    EXPECT_EQ(c[r.cell]["type"], r.type) << r.cell;
    EXPECT_EQ(c[r.cell]["format"], r.format) << r.cell;
  }
  // Two records fill rows 6 and 7, so the closing border falls on row 8 and nothing may follow it.
  for (const char* cell : {"A8", "B8", "C8", "D8"}) EXPECT_EQ(c[cell]["top"], "thin") << cell;
  EXPECT_FALSE(c.contains("A9"));
  EXPECT_EQ(d["selected"], "A1");
  // A lower bound, since save() adds a margin to the ten characters of the date.
  EXPECT_GE(d["widths"]["C"].get<double>(), 10.0);  // "dd/mm/yyyy" fits
}

// The smallest sheet: no heading lines, one column and no records.
TEST(ExportXls, CompanyNameWithoutHeadings) {
  if (!openpyxlAvailable()) GTEST_SKIP() << "python3-openpyxl is not installed";
  table::testing::TempDir dir;
  // The blanks around the company name must be trimmed on both sides before it becomes the
  // heading.
  XlsSheet s({{}, "  Firma SRL  ", "", "", ""}, {{{"Cod"}, 'C', 0}});
  ASSERT_TRUE(s.save(dir.file("x.xlsx")).ok());
  json d = dumpXlsx(dir.file("x.xlsx"));
  EXPECT_EQ(d["cells"]["A1"]["value"], "Firma SRL");
  EXPECT_FALSE(d["heights"].contains("1"));  // one line: the default height
  EXPECT_EQ(d["merged"], json::array());     // one column: nothing to merge
  // Without records the border takes the place of the first one, row 6.
  EXPECT_EQ(d["cells"]["A6"]["top"], "thin");
}

}  // namespace
}  // namespace qv::definable
