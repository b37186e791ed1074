// The recorder's text window (see text_window.h).
#include "programs/windows/text_window.h"

#include <algorithm>

#include "platform/term/keys.h"
#include "platform/term/keys_editing.h"
#include "programs/windows/demo_store.h"

namespace qv::windows {
namespace {

constexpr unsigned char kTopLeft = 0xDA, kHoriz = 0xC4, kTopRight = 0xBF, kVert = 0xB3,
                        kBottomRight = 0xD9, kBottomLeft = 0xC0;
constexpr int kMaxLines = 24;

// Byte offset of a cell, two bytes each: row 1, column 0 is 80 * 2 = 160.
std::size_t at(int row, int col) {
  return static_cast<std::size_t>(row * kImageCols + col) * 2;
}

// The attribute must match as well as the character, so line drawing in another colour is not
// taken for a box. A position past the end of the image is simply no match.
bool boxCell(const std::string& cells, int row, int col, unsigned char ch) {
  std::size_t i = at(row, col);
  return i + 1 < cells.size() && static_cast<unsigned char>(cells[i]) == ch &&
         static_cast<unsigned char>(cells[i + 1]) == kBoxAttr;
}

void put(std::string& cells, int row, int col, unsigned char ch, unsigned char attr) {
  std::size_t i = at(row, col);
  // Row and column are checked apart from the offset, because column 80 would otherwise land in
  // the first cell of the next row.
  if (row < 0 || row >= kImageRows || col < 0 || col >= kImageCols || i + 1 >= cells.size()) return;
  cells[i] = static_cast<char>(ch);
  cells[i + 1] = static_cast<char>(attr);
}

// The box whose top-left corner is at (top, left), walked right, down, left
// and up; nullopt when it is not complete.
bool boxAt(const std::string& cells, int top, int left, Rect* out) {
  int right = left + 1;
  while (right < kImageCols && boxCell(cells, top, right, kHoriz)) ++right;
  // At least one horizontal cell is needed between the corners, and likewise one vertical cell
  // below, so a box found has at least one inner cell. Anything else in the edge, such as a title,
  // ends the walk and the box is refused.
  if (right >= kImageCols || right == left + 1 || !boxCell(cells, top, right, kTopRight))
    return false;
  int bottom = top + 1;
  while (bottom < kImageRows && boxCell(cells, bottom, right, kVert)) ++bottom;
  if (bottom >= kImageRows || bottom == top + 1 || !boxCell(cells, bottom, right, kBottomRight))
    return false;
  for (int c = right - 1; c > left; --c)
    if (!boxCell(cells, bottom, c, kHoriz)) return false;
  if (!boxCell(cells, bottom, left, kBottomLeft)) return false;
  for (int r = bottom - 1; r > top; --r)
    if (!boxCell(cells, r, left, kVert)) return false;
  *out = {top, left, bottom, right};
  return true;
}

}  // namespace

std::string& TextWindow::line(int i) {
  // Grows the list with empty lines up to i, so the cursor may stand below the last text line.
  // Growing can move the strings, which ends references taken earlier.
  if (static_cast<int>(lines.size()) <= i) lines.resize(static_cast<std::size_t>(i + 1));
  return lines[static_cast<std::size_t>(i)];
}

void TextWindow::clampCursor() {
  // Needs at least one inner row and column, otherwise the lower bound would pass the upper one;
  // resize() keeps it so.
  row = std::clamp(row, box.top + 1, box.bottom - 1);
  col = std::clamp(col, box.left + 1, box.right - 1);
}

void TextWindow::move(int dRow, int dCol) {
  // Each direction is checked for itself: a step that would take an edge off the screen is
  // dropped, and the cursor moves by the same corrected amounts, keeping its place in the text.
  if (box.top + dRow < 0 || box.bottom + dRow >= kImageRows) dRow = 0;
  if (box.left + dCol < 0 || box.right + dCol >= kImageCols) dCol = 0;
  box = {box.top + dRow, box.left + dCol, box.bottom + dRow, box.right + dCol};
  row += dRow;
  col += dCol;
}

void TextWindow::resize(int dRow, int dCol) {
  int bottom = box.bottom + dRow, right = box.right + dCol;
  // Only the bottom and right edges move. A distance of 2 leaves one inner row or column, the
  // smallest allowed. Lines that no longer fit stay in `lines` and show again when the box grows.
  if (bottom - box.top >= 2 && bottom < kImageRows) box.bottom = bottom;
  if (right - box.left >= 2 && right < kImageCols) box.right = right;
  clampCursor();
}

bool TextWindow::key(int code) {
  const int first = box.left + 1, last = box.right - 1;
  const int li = lineIndex(), ci = colIndex();
  switch (code) {
    case key::CtrlUp:
      move(-1, 0);
      return true;
    case key::CtrlDown:
      move(1, 0);
      return true;
    case key::CtrlLeft:
      move(0, -1);
      return true;
    case key::CtrlRight:
      move(0, 1);
      return true;
    case key::AltUp:
      resize(-1, 0);
      return true;
    case key::AltDown:
      resize(1, 0);
      return true;
    case key::AltLeft:
      resize(0, -1);
      return true;
    case key::AltRight:
      resize(0, 1);
      return true;
    case key::Up:
      if (row > box.top + 1) --row;
      return true;
    case key::Down:
      if (row < box.bottom - 1) ++row;
      return true;
    case key::Left:
      if (col > first)
        --col;
      else if (row > box.top + 1) {
        --row;
        col = last;
      }
      return true;
    case key::Right:
      if (col < last)
        ++col;
      else if (row < box.bottom - 1) {
        ++row;
        col = first;
      }
      return true;
    case key::Home:
      col = first;
      return true;
    case key::End:
      // Just behind the last character, or on the last inner column when the line fills the row.
      col = std::min(last, first + static_cast<int>(line(li).size()));
      return true;
    case key::Tab: {
      // Stops lie every 4 columns, so index 5 goes to 8. The cursor stays where it is if the stop
      // would come closer than 5 columns to the last one.
      int next = ((ci / 4) + 1) * 4;
      if (first + next <= last - 5) col = first + next;
      return true;
    }
    case key::ShiftTab:
      // Back to the stop before the cursor: index 5 gives 4, index 4 gives 0, and 0 stays.
      col = first + std::max(0, ((ci - 1) / 4) * 4);
      return true;
    case key::Ins:
      insert = !insert;
      return true;
    case key::Enter:
      if (row >= box.bottom - 1) return true;
      // Insert mode splits the line at the cursor, "Salut" at index 2 giving "Sa" and "lut";
      // overwrite mode only goes to the next row. A split that makes more than kMaxLines lines
      // drops the last one.
      if (insert) {
        std::string& l = line(li);
        std::string rest =
            static_cast<int>(l.size()) > ci ? l.substr(static_cast<std::size_t>(ci)) : "";
        if (static_cast<int>(l.size()) > ci) l.resize(static_cast<std::size_t>(ci));
        line(li);
        lines.insert(lines.begin() + li + 1, rest);
        if (static_cast<int>(lines.size()) > kMaxLines) lines.resize(kMaxLines);
      }
      ++row;
      col = first;
      return true;
    case key::Del: {
      std::string& l = line(li);
      if (ci < static_cast<int>(l.size()))
        l.erase(static_cast<std::size_t>(ci), 1);
      else if (li + 1 < static_cast<int>(lines.size())) {
        // At or past the end of the text the next line is drawn up to the cursor, with blanks
        // filling the gap: "abc" at index 5 with "xy" below gives "abc  xy".
        l.resize(static_cast<std::size_t>(ci), ' ');
        l += lines[static_cast<std::size_t>(li + 1)];
        lines.erase(lines.begin() + li + 1);
      }
      return true;
    }
    case key::Backspace:
      if (ci > 0) {
        std::string& l = line(li);
        if (ci - 1 < static_cast<int>(l.size())) l.erase(static_cast<std::size_t>(ci - 1), 1);
        --col;
      } else if (li > 0) {
        std::string& prev = line(li - 1);
        int end = static_cast<int>(prev.size());
        if (end < innerCols()) {
          prev += line(li);
          lines.erase(lines.begin() + li);
          --row;
          col = first + end;
        }
      }
      return true;
    case key::CtrlY:
      if (li < static_cast<int>(lines.size())) lines.erase(lines.begin() + li);
      col = first;
      return true;
    default:
      break;
  }
  // Codes outside 32 to 254 are left to the caller, which tells the user the key is unknown.
  if (code < 32 || code > 254) return false;
  std::string& l = line(li);
  // Fills up to the cursor, so a character typed beyond the end of the text lands in the column
  // where the cursor stands.
  if (static_cast<int>(l.size()) < ci) l.resize(static_cast<std::size_t>(ci), ' ');
  const char c = static_cast<char>(code);
  if (insert || ci >= static_cast<int>(l.size()))
    l.insert(static_cast<std::size_t>(ci), 1, c);
  else
    l[static_cast<std::size_t>(ci)] = c;
  // Inserting into a full line pushes its last character out. The cursor stops at the last column,
  // where further typing replaces the character.
  if (static_cast<int>(l.size()) > innerCols()) l.resize(static_cast<std::size_t>(innerCols()));
  if (col < last) ++col;
  return true;
}

void TextWindow::draw(std::string& cells) const {
  if (cells.size() < kImageBytes) cells.resize(kImageBytes, ' ');
  put(cells, box.top, box.left, kTopLeft, kBoxAttr);
  put(cells, box.top, box.right, kTopRight, kBoxAttr);
  put(cells, box.bottom, box.left, kBottomLeft, kBoxAttr);
  put(cells, box.bottom, box.right, kBottomRight, kBoxAttr);
  for (int c = box.left + 1; c < box.right; ++c) {
    put(cells, box.top, c, kHoriz, kBoxAttr);
    put(cells, box.bottom, c, kHoriz, kBoxAttr);
  }
  for (int r = box.top + 1; r < box.bottom; ++r) {
    put(cells, r, box.left, kVert, kBoxAttr);
    put(cells, r, box.right, kVert, kBoxAttr);
    // The inner area is painted whole, blanks included, so the screen beneath does not show
    // through; text wider than the box is cut in the image but not in `lines`.
    const std::size_t i = static_cast<std::size_t>(r - box.top - 1);
    const std::string text = i < lines.size() ? lines[i] : "";
    for (int c = box.left + 1; c < box.right; ++c) {
      const std::size_t k = static_cast<std::size_t>(c - box.left - 1);
      put(cells, r, c, k < text.size() ? static_cast<unsigned char>(text[k]) : ' ', kBoxAttr);
    }
  }
}

std::vector<Rect> findBoxes(const std::string& cells) {
  std::vector<Rect> out;
  // Goes by top-left corners, row by row and left to right, which is the order Tab offers them in.
  // A box drawn inside another is found too.
  for (int r = 0; r < kImageRows; ++r)
    for (int c = 0; c < kImageCols; ++c) {
      Rect b;
      if (boxCell(cells, r, c, kTopLeft) && boxAt(cells, r, c, &b)) out.push_back(b);
    }
  return out;
}

// Gives one entry for each inner row, blank rows as empty strings, so a box from row 10 to 13
// gives two. Trailing blanks go and leading ones stay; the frame itself is not checked, so the
// rectangle may lie anywhere.
std::vector<std::string> boxText(const std::string& cells, const Rect& box) {
  std::vector<std::string> out;
  for (int r = box.top + 1; r < box.bottom; ++r) {
    std::string l;
    for (int c = box.left + 1; c < box.right; ++c) {
      std::size_t i = at(r, c);
      l += i < cells.size() ? cells[i] : ' ';
    }
    while (!l.empty() && l.back() == ' ') l.pop_back();
    out.push_back(l);
  }
  return out;
}

}  // namespace qv::windows
