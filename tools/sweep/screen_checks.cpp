// The sweep's checks of one screen (see screen_checks.h).
#include "tools/sweep/screen_checks.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace qv::sweep {
namespace {

// Code page 852 box characters: edges, corners, tees and crossings.
bool boxChar(std::uint8_t c) {
  return (c >= 0xB3 && c <= 0xB4) || (c >= 0xB9 && c <= 0xBC) || (c >= 0xBF && c <= 0xC5) ||
         (c >= 0xC8 && c <= 0xCE) || c == 0xD9 || c == 0xDA;
}

// A corner, or a tee or crossing where another line meets one; not a
// plain edge.
bool cornerChar(std::uint8_t c) {
  return boxChar(c) && c != 0xB3 && c != 0xBA && c != 0xC4 && c != 0xCD;
}

// What a side edge may also show: a scroll bar's shades and block, its
// arrows and thumb.
bool edgeMark(std::uint8_t c) {
  return boxChar(c) || (c >= 0xB0 && c <= 0xB2) || c == 0xDB || c == 0xDC || c == 0xDF ||
         c == 0xFE || c == 0x18 || c == 0x19 || c == 0x1E || c == 0x1F || c == 0x10 || c == 0x11;
}

// A letter or digit, the Romanian letters of the code page included.
bool letter(std::uint8_t c) {
  return std::isalnum(c) != 0 || (c >= 0x80 && !edgeMark(c));
}

bool inside(const Box& b, int r, int c) {
  return r >= b.top && r <= b.bottom && c >= b.left && c <= b.right;
}

// A row between two ruled lines (a browse's heading) fills its column to
// the frame by design.
bool ruled(const term::CellBuffer& cells, int r, int c) {
  auto line = [&](int row) {
    std::uint8_t ch = cells.at(row, c).ch;
    return ch == 0xC4 || ch == 0xCD;
  };
  return line(r - 1) || line(r + 1);
}

// Whether a window above box i covers the cell.
bool covered(const std::vector<Box>& boxes, std::size_t i, int r, int c) {
  for (std::size_t j = i + 1; j < boxes.size(); ++j)
    if (boxes[j].shown && inside(boxes[j], r, c)) return true;
  return false;
}

// A framed window at most one of whose uncovered corners shows a box
// character is not on the screen (a pull-down hidden while the entry it opened runs, or
// a frame of blanks): its lines are not checked and it covers nothing.
void markShown(const term::CellBuffer& cells, std::vector<Box>& boxes) {
  for (std::size_t i = boxes.size(); i-- > 0;) {
    Box& b = boxes[i];
    if (!b.framed) continue;
    int open = 0, lines = 0;
    for (int r : {b.top, b.bottom})
      for (int c : {b.left, b.right})
        if (!covered(boxes, i, r, c)) {
          ++open;
          lines += cornerChar(cells.at(r, c).ch) ? 1 : 0;
        }
    // One corner may fall on another window's line by chance.
    b.shown = lines >= std::min(open, 2);
  }
}

void frameOf(const term::CellBuffer& cells, const std::vector<Box>& boxes, std::size_t i,
             std::vector<Finding>& out) {
  const Box& b = boxes[i];
  auto ch = [&](int r, int c) { return cells.at(r, c).ch; };
  const int corners[4][2] = {
      {b.top, b.left}, {b.top, b.right}, {b.bottom, b.left}, {b.bottom, b.right}};
  for (const auto& k : corners)
    if (!covered(boxes, i, k[0], k[1]) && !cornerChar(ch(k[0], k[1]))) {
      out.push_back({"frame corner missing", k[0], k[1]});
      return;
    }
  for (int r = b.top + 1; r < b.bottom; ++r)
    for (int c : {b.left, b.right})
      if (!covered(boxes, i, r, c) && !edgeMark(ch(r, c))) {
        out.push_back({c == b.left ? "left border broken" : "right border broken", r, c});
        return;
      }
}

// A column line (a vertical bar) that meets a row line (a horizontal one)
// with no tee where they meet: the heading or the totals row drawn a
// column off from the rows between.
void teesOf(const term::CellBuffer& cells, const std::vector<Box>& boxes, std::size_t i,
            std::vector<Finding>& out) {
  const Box& b = boxes[i];
  for (int r = b.top + 1; r < b.bottom; ++r)
    for (int c = b.left + 1; c < b.right; ++c) {
      if (cells.at(r, c).ch != 0xB3 || covered(boxes, i, r, c)) continue;
      for (int n : {r - 1, r + 1})
        if (!covered(boxes, i, n, c) && cells.at(n, c).ch == 0xC4) {
          out.push_back({"column line meets a row line without a tee", n, c});
          return;
        }
    }
}

}  // namespace

std::vector<Box> boxesOf(const ui::Toolkit& tk) {
  std::vector<Box> out;
  // The window taking keys is drawn above the others (a browse drawn
  // afresh under the pull-down that chose its window set stays below it).
  std::vector<ui::WindowRef> ws = tk.drawnWindows();
  auto active = std::find(ws.begin(), ws.end(), tk.activeWindow());
  if (active != ws.end()) std::rotate(active, active + 1, ws.end());
  for (const ui::WindowRef& w : ws)
    out.push_back({w->top, w->left, w->bottom, w->right, w->framed(), w->title.value_or("")});
  return out;
}

std::vector<Finding> checkScreen(const term::CellBuffer& cells, std::vector<Box> boxes,
                                 const Cursor& cursor) {
  std::vector<Finding> out;
  markShown(cells, boxes);
  const int lastRow = cells.rows() - 1, lastCol = cells.cols() - 1;
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const Box& b = boxes[i];
    if (b.top < 0 || b.left < 0 || b.bottom > lastRow || b.right > lastCol) {
      int r = b.bottom > lastRow ? lastRow : b.top, c = b.right > lastCol ? lastCol : b.left;
      out.push_back({"window outside the screen", r, c});
      continue;
    }
    // The last row is the status line: a window that reaches it hides it.
    if (b.bottom == lastRow && b.top > 0)
      out.push_back({"window over the status line", b.bottom, b.left});
    if (!b.shown || !b.framed || b.bottom - b.top < 2 || b.right - b.left < 2) continue;
    frameOf(cells, boxes, i, out);
    teesOf(cells, boxes, i, out);
    // Text pressed against the right edge in a window narrower than the
    // screen: a line cut where the window had room to be wider.
    if (b.right - b.left + 1 < cells.cols())
      for (int r = b.top + 1; r < b.bottom; ++r)
        if (!covered(boxes, i, r, b.right - 1) && !ruled(cells, r, b.right - 1) &&
            letter(cells.at(r, b.right - 1).ch) && letter(cells.at(r, b.right - 2).ch) &&
            letter(cells.at(r, b.right - 3).ch)) {
          out.push_back({"text cut at the right border", r, b.right - 1});
          break;
        }
  }
  while (!boxes.empty() && !boxes.back().shown) boxes.pop_back();
  if (cursor.shown && !boxes.empty()) {
    // The status line is where the system's own questions and messages wait
    // (" ... ? [D,N]:", "ESC apasat => Abandon"); anywhere else the cursor
    // is in the window on top.
    const Box& top = boxes.back();
    bool onScreen =
        cursor.row >= 0 && cursor.row <= lastRow && cursor.col >= 0 && cursor.col <= lastCol;
    bool status = cursor.row == lastRow && top.bottom < lastRow;
    if (!onScreen || (!status && !inside(top, cursor.row, cursor.col)))
      out.push_back({"field or question outside its window", cursor.row, cursor.col});
  }
  return out;
}

bool topShown(const term::CellBuffer& cells, std::vector<Box> boxes) {
  markShown(cells, boxes);
  return boxes.empty() || boxes.back().shown;
}

std::vector<Finding> compareScreens(const term::CellBuffer& before, const term::CellBuffer& after,
                                    const RowSpan& own) {
  if (before.rows() != after.rows() || before.cols() != after.cols())
    return {{"screen size changed", 0, 0}};
  int count = 0, row = 0, col = 0;
  for (int r = 0; r < before.rows(); ++r)
    for (int c = 0; c < before.cols(); ++c)
      if (!(r == own.row && c >= own.left && c <= own.right) &&
          !(before.at(r, c) == after.at(r, c)) && count++ == 0) {
        row = r;
        col = c;
      }
  if (count == 0) return {};
  return {{"after Esc " + std::to_string(count) + " cells differ", row, col}};
}

std::vector<Finding> checkFigures(const term::CellBuffer& cells, int dataTop,
                                  const std::vector<ui::ShownColumn>& columns,
                                  const std::vector<Box>& above) {
  std::vector<Finding> out;
  auto trim = [](std::string t) {
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t.substr(std::min(t.find_first_not_of(' '), t.size()));
  };
  // A cell under a window drawn above, or under its shadow.
  auto hidden = [&](int r, int c) {
    for (const Box& b : above)
      if (r >= b.top && r <= b.bottom + 1 && c >= b.left && c <= b.right + 2) return true;
    return false;
  };
  for (const ui::ShownColumn& col : columns) {
    if (!col.number) continue;
    for (std::size_t i = 0; i < col.texts.size(); ++i) {
      const int r = dataTop + static_cast<int>(i);
      if (r < 0 || r >= cells.rows()) continue;
      std::string shown;
      bool blocked = false;
      for (int c = col.col; c < col.col + col.width; ++c) {
        if (c < 0 || c >= cells.cols() || hidden(r, c)) {
          blocked = c >= 0 && c < cells.cols();
          if (blocked) break;
          continue;
        }
        shown += static_cast<char>(cells.at(r, c).ch);
      }
      if (blocked) continue;
      const std::string want = trim(col.texts[i]);
      if (trim(shown) == want) continue;
      out.push_back(
          {"column \"" + col.heading + "\" shows \"" + trim(shown) + "\" for \"" + want + "\"", r,
           col.col});
      break;  // one finding a column
    }
  }
  return out;
}

}  // namespace qv::sweep
