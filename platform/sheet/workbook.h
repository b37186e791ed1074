// A spreadsheet workbook of one worksheet, built in memory and written as
// one file in the native workbook format (Office Open XML): libxlsxwriter,
// or the spreadsheet application in the Windows build.
//
// Layer: platform/sheet, beside platform/os: the only place that writes a
// workbook file. Callers describe cells, merged ranges, styles, row heights,
// column widths and the selected cell; nothing touches the disk before
// save().
//
// Guarantees:
//   1. Texts are the system's code page 852 bytes; they reach the file as
//      the same characters (UTF-8 inside the file).
//   2. Number formats are the file format's own codes ("0.00", "@",
//      "dd/mm/yyyy"): the decimal separator in a format is always ".",
//      whatever the reader shows.
//   3. save() writes the workbook under a temporary name in the target's
//      directory and renames it onto the target: the target is either the
//      whole new workbook or what it was before; a failure leaves no
//      temporary file behind.
//   4. In the Windows build the spreadsheet application writes the file
//      (over platform/automation; byApplication() is true): when it cannot
//      be started save() is NotFound; any other failure's detail is the
//      application's own error text.
//
// Rows and columns count from 0.
//
// Contents: Style, Workbook.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/os/status.h"

namespace qv::sheet {

enum class HAlign : std::uint8_t { General, Left, Center };
enum class VAlign : std::uint8_t { Default, Center, Bottom };

struct Style {
  bool bold = false;
  bool wrap = false;  // line feeds in a text start new lines
  HAlign h = HAlign::General;
  VAlign v = VAlign::Default;
  std::string numFormat;   // "" the general format
  std::uint32_t fill = 0;  // background RGB, 0 none
  bool topBorder = false;  // a thin continuous line above the cell
  auto key() const { return std::tie(bold, wrap, h, v, numFormat, fill, topBorder); }
  bool operator<(const Style& o) const { return key() < o.key(); }
};

class Workbook {
 public:
  void text(int row, int col, const std::string& value, const Style& style = {});
  void number(int row, int col, double value, const Style& style = {});
  void date(int row, int col, int year, int month, int day, const Style& style = {});
  void blank(int row, int col, const Style& style);
  // A text across columns first..last of one row.
  void merged(int row, int first, int last, const std::string& value, const Style& style);
  void rowHeight(int row, double points);
  void columnWidth(int col, double characters);
  void select(int row, int col);
  // Guarantees 3 and 4; the library's reason in the detail of a failure.
  Status save(const std::string& path) const;
  // Guarantee 4.
  static bool byApplication();

  // The default height of a row, in points.
  static constexpr double kRowPoints = 15.0;

 private:
  enum class Kind : std::uint8_t { Text, Number, Date, Blank, Merged };
  struct Cell {
    Kind kind;
    int row, col, last;
    std::string text;
    double number;
    int y, m, d;
    int style;
  };
  int styleIndex(const Style& s);
  std::vector<Cell> cells_;
  std::vector<Style> styles_;
  std::map<Style, int> styleIds_;
  std::map<int, double> rowHeights_, columnWidths_;
  int selRow_ = 0, selCol_ = 0;
};

}  // namespace qv::sheet
