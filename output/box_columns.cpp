// Boxed listings (see box_columns.h).
#include "output/box_columns.h"

#include <algorithm>
#include <optional>

#include "platform/value/text.h"

namespace qv::output {
namespace {

// Each column of the box carries its own left edge, and one extra column without text carries the
// right edge. A column's value is a closure that reads the current record's cells when it is
// evaluated, wraps them and returns as many lines as the record's highest column, so the vertical
// bars meet. The top edge and the rule under the captions are part of the column captions, while
// the bottom edge comes from a separate group; both must be given the same widths to line up.
constexpr char kH = '\xC4', kTopLeft = '\xDA', kTopTee = '\xC2', kTopRight = '\xBF',
               kLeftTee = '\xC3', kCross = '\xC5', kRightTee = '\xB4', kBottomLeft = '\xC0',
               kBottomTee = '\xC1', kBottomRight = '\xD9';

std::string rule(std::size_t width, char left) {
  return std::string(1, left) + std::string(width, kH);
}

// A column of several caption lines over one value wrapped at its line ends.
Column linesColumn(std::vector<std::string> caption, ValueFn value) {
  Column c = newColumnLines(std::move(caption), {std::move(value)}, {}, std::string(" "));
  c.valuesIsList = false;
  return c;
}

}  // namespace

std::vector<Column> boxColumns(const std::vector<std::size_t>& widths,
                               const std::vector<std::string>& captions, BoxCells cells) {
  // Column `column` of the record (the right edge after the last).
  auto boxed = [widths, cells](std::size_t column) {
    // Every column wraps the whole record again, since its height depends on the others. The cells
    // function therefore runs once per width plus once for the right edge, and must give the same
    // lines each time within a record.
    return [widths, cells, column] {
      const std::vector<std::vector<std::string>> all = cells();
      std::vector<std::vector<std::string>> cut(widths.size());
      std::size_t height = 1;
      for (std::size_t c = 0; c < widths.size() && c < all.size(); ++c) {
        const std::size_t w = widths[c];
        for (const std::string& line : all[c]) {
          std::string rest = rtrimBlanks(line);
          // The body runs at least once, so an empty line still takes up a row. With width 5,
          // "ABCDEFG" becomes "ABCDE" and "FG"; a width must be at least 1 for the text to be used
          // up.
          do {
            cut[c].push_back(rest.substr(0, std::min(w, rest.size())));
            rest.erase(0, std::min(w, rest.size()));
          } while (!rest.empty());
        }
        height = std::max(height, cut[c].size());
      }
      std::string s;
      for (std::size_t i = 0; i < height; ++i) {
        if (i) s += "\r\n";
        s += kBoxVBar;
        // The right edge is built with an index equal to the number of widths, so it gets the bar
        // alone on each line.
        if (column < cut.size())
          s += padRight(i < cut[column].size() ? cut[column][i] : "", widths[column]);
      }
      return Value::chr(s);
    };
  };
  std::vector<Column> out;
  for (std::size_t c = 0; c < widths.size(); ++c) {
    const std::size_t w = widths[c];
    out.push_back(linesColumn({rule(w, c == 0 ? kTopLeft : kTopTee),
                               kBoxVBar + padRight(c < captions.size() ? captions[c] : "", w),
                               rule(w, c == 0 ? kLeftTee : kCross)},
                              boxed(c)));
  }
  out.push_back(linesColumn({std::string(1, kTopRight), kBoxVBar, std::string(1, kRightTee)},
                            boxed(widths.size())));
  return out;
}

std::size_t boxInnerWidth(const std::vector<std::size_t>& widths) {
  std::size_t inner = 1;
  // Each width brings its left bar and the initial 1 is the right edge. Widths 10 and 5 add up to
  // 18, and without the two outer edges leave 16.
  for (std::size_t w : widths) inner += w + 1;
  return inner - 2;
}

std::string boxBottomEdge(const std::vector<std::size_t>& widths) {
  std::string bottom;
  for (std::size_t c = 0; c < widths.size(); ++c)
    bottom += rule(widths[c], c == 0 ? kBottomLeft : kBottomTee);
  return bottom + kBottomRight;
}

std::vector<std::string> boxDashes(const std::vector<std::size_t>& widths) {
  std::vector<std::string> v;
  for (std::size_t w : widths) v.push_back(std::string(w, '-'));
  return v;
}

Group boxBottomGroup(const std::vector<std::size_t>& widths) {
  const std::string bottom = boxBottomEdge(widths);
  return newGroup(
      {}, {[bottom](const Value&) -> std::optional<std::string> { return bottom; }},
      [] { return Value::logical(true); }, false, {}, 0);
}

}  // namespace qv::output
