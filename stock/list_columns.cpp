// The columns of the stock lists. See list_columns.h.
//
// Layer: stock.
#include "stock/list_columns.h"

#include <algorithm>

#include "platform/value/text.h"

namespace qv::stock {

// Builds the columns of a printed list so that headings and values line up: col fits caption and
// picture to one width, evenCaptions then levels the heading heights of finished columns, and
// numberText formats a single number by its picture.
output::Column col(std::vector<std::string> caption, output::ValueFn value,
                   const std::string& picture, std::size_t width) {
  width = std::max(width, picture.size());
  for (const std::string& c : caption) width = std::max(width, c.size());
  for (std::string& c : caption)
    c = picture.empty() ? padRight(c, width + 1) : padLeft(c, width) + " ";
  std::vector<std::optional<std::string>> pictures;
  // Leading blanks bring the picture to the column's width: six characters under a caption of nine
  // get three.
  if (!picture.empty()) pictures.push_back(std::string(width - picture.size(), ' ') + picture);
  return output::newColumnLines(std::move(caption), {std::move(value)}, std::move(pictures));
}

void evenCaptions(std::vector<output::Column>& columns) {
  std::size_t lines = 0;
  for (const output::Column& c : columns) lines = std::max(lines, c.caption.size());
  // The added lines copy the width of the first, so a column needs at least one caption line.
  for (output::Column& c : columns)
    while (c.caption.size() < lines)
      c.caption.push_back(std::string(c.caption.front().size(), ' '));
}

std::string numberText(double v, const char* picture) {
  return output::formatWithPicture(Value::num(v, 18, output::pictureDecimals(picture)), picture);
}

}  // namespace qv::stock
