// The cells, styles and sizes of a workbook, kept until it is saved (see
// workbook.h; saving is xlsx_save.cpp, or excel_save.cpp in the Windows
// build).
#include "platform/sheet/workbook.h"

namespace qv::sheet {

// Collects the content of one sheet in memory for a later save. Cell calls append to cells_ in
// call order, while heights, widths and the selection replace an earlier setting. A cell holds an
// index into styles_, not a style: styleIndex() looks an equal style up in styleIds_ and adds a
// new one only when none is there, so an index stays valid while the list grows.
int Workbook::styleIndex(const Style& s) {
  auto it = styleIds_.find(s);
  if (it != styleIds_.end()) return it->second;
  // Taken before the push, so it is the position the new style gets: 0 for the first, 1 for the
  // second.
  const int id = static_cast<int>(styles_.size());
  styles_.push_back(s);
  styleIds_.emplace(s, id);
  return id;
}

void Workbook::text(int row, int col, const std::string& value, const Style& style) {
  cells_.push_back({Kind::Text, row, col, col, value, 0, 0, 0, 0, styleIndex(style)});
}

void Workbook::number(int row, int col, double value, const Style& style) {
  cells_.push_back({Kind::Number, row, col, col, {}, value, 0, 0, 0, styleIndex(style)});
}

void Workbook::date(int row, int col, int year, int month, int day, const Style& style) {
  cells_.push_back({Kind::Date, row, col, col, {}, 0, year, month, day, styleIndex(style)});
}

void Workbook::blank(int row, int col, const Style& style) {
  cells_.push_back({Kind::Blank, row, col, col, {}, 0, 0, 0, 0, styleIndex(style)});
}

void Workbook::merged(int row, int first, int last, const std::string& value, const Style& style) {
  cells_.push_back({Kind::Merged, row, first, last, value, 0, 0, 0, 0, styleIndex(style)});
}

void Workbook::rowHeight(int row, double points) {
  rowHeights_[row] = points;
}

void Workbook::columnWidth(int col, double characters) {
  columnWidths_[col] = characters;
}

void Workbook::select(int row, int col) {
  selRow_ = row;
  selCol_ = col;
}

}  // namespace qv::sheet
