// The cell buffer (see cells.h).
#include "platform/term/cells.h"

#include <algorithm>

namespace qv::term {

// Keeps the screen image as a row-major array of cells and, beside it, one span of changed columns
// per row. Text, fills, boxes, scrolling and restored regions all go through put(), which clips,
// stores and widens the row's span, so a new drawing operation should do the same. Reading goes
// through at(), which gives a blank cell outside the buffer. Sizes below 1 are raised to 1.
CellBuffer::CellBuffer(int rows, int cols)
    : rows_(std::max(rows, 1)),
      cols_(std::max(cols, 1)),
      cells_(static_cast<std::size_t>(rows_ * cols_)),
      damage_(static_cast<std::size_t>(rows_)) {
  // A new buffer counts as wholly changed, so the first output draws the full screen.
  touchAll();
}

Cell CellBuffer::at(int row, int col) const {
  if (!inside(row, col)) return Cell{};
  return cells_[static_cast<std::size_t>(row * cols_ + col)];
}

// Keeps a single span per row, so cells between two changes are included: columns 10 and 40 give
// 10..40. The row is not checked here; put() has done so.
void CellBuffer::mark(int row, int col) {
  Damage& d = damage_[static_cast<std::size_t>(row)];
  if (d.empty()) {
    d.first = d.last = col;
  } else {
    d.first = std::min(d.first, col);
    d.last = std::max(d.last, col);
  }
}

void CellBuffer::put(int row, int col, Cell c) {
  if (!inside(row, col)) return;
  Cell& cell = cells_[static_cast<std::size_t>(row * cols_ + col)];
  // Rewriting a cell with the same content leaves the damage alone, so redrawing an unchanged
  // screen costs no output.
  if (cell == c) return;
  cell = c;
  mark(row, col);
}

void CellBuffer::text(int row, int col, std::string_view s, Attr attr) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    int c = col + static_cast<int>(i);
    // Nothing further right can land, so the loop ends; columns left of 0 are skipped one by one
    // in put(), which lets the tail of the text appear.
    if (c >= cols_) break;
    put(row, c, Cell{static_cast<std::uint8_t>(s[i]), attr});
  }
}

void CellBuffer::fill(int top, int left, int bottom, int right, Cell c) {
  for (int r = std::max(top, 0); r <= std::min(bottom, rows_ - 1); ++r)
    for (int k = std::max(left, 0); k <= std::min(right, cols_ - 1); ++k) put(r, k, c);
}

void CellBuffer::box(int top, int left, int bottom, int right, std::string_view frame, Attr attr) {
  if (frame.size() < 8 || bottom < top || right < left) return;
  auto cell = [&](std::size_t i) { return Cell{static_cast<std::uint8_t>(frame[i]), attr}; };
  for (int k = left + 1; k < right; ++k) {
    put(top, k, cell(1));
    put(bottom, k, cell(5));
  }
  for (int r = top + 1; r < bottom; ++r) {
    put(r, left, cell(7));
    put(r, right, cell(3));
  }
  // Corners come after the edges so that they win where both fall on the same cell, as in a box
  // one row high.
  put(top, left, cell(0));
  put(top, right, cell(2));
  put(bottom, right, cell(4));
  put(bottom, left, cell(6));
  if (frame.size() > 8) fill(top + 1, left + 1, bottom - 1, right - 1, cell(8));
}

void CellBuffer::scroll(int top, int left, int bottom, int right, int n, Cell blank) {
  top = std::max(top, 0);
  left = std::max(left, 0);
  bottom = std::min(bottom, rows_ - 1);
  right = std::min(right, cols_ - 1);
  if (top > bottom || left > right) return;
  // The height is taken after clipping, so rows outside the buffer do not count towards it.
  int height = bottom - top + 1;
  if (n == 0 || n >= height || -n >= height) {
    fill(top, left, bottom, right, blank);
    return;
  }
  if (n > 0) {
    // Going down from the top reads row r + n before it is overwritten; the other order would copy
    // already moved rows.
    for (int r = top; r <= bottom - n; ++r)
      for (int k = left; k <= right; ++k) put(r, k, at(r + n, k));
    fill(bottom - n + 1, left, bottom, right, blank);
  } else {
    // With n negative, the rows move from the bottom up for the same reason. For top 0 and n = -1,
    // rows down to 1 copy the row above and row 0 is blanked.
    for (int r = bottom; r >= top - n; --r)
      for (int k = left; k <= right; ++k) put(r, k, at(r + n, k));
    fill(top, left, top - n - 1, right, blank);
  }
}

std::string CellBuffer::save(int top, int left, int bottom, int right) const {
  std::string out;
  if (bottom < top || right < left) return out;
  out.reserve(static_cast<std::size_t>((bottom - top + 1) * (right - left + 1) * 2));
  for (int r = top; r <= bottom; ++r)
    for (int k = left; k <= right; ++k) {
      // Cells outside the buffer are saved as blanks, so the image keeps the full rectangle's
      // layout that restore() counts by.
      Cell c = at(r, k);
      out += static_cast<char>(c.ch);
      out += static_cast<char>(c.attr);
    }
  return out;
}

void CellBuffer::restore(int top, int left, int bottom, int right, std::string_view image) {
  std::size_t i = 0;
  for (int r = top; r <= bottom; ++r)
    for (int k = left; k <= right; ++k, i += 2) {
      // An image that is too short ends the restore there; the remaining cells, and an odd last
      // byte, are left out.
      if (i + 1 >= image.size()) return;
      put(r, k, Cell{static_cast<std::uint8_t>(image[i]), static_cast<Attr>(image[i + 1])});
    }
}

void CellBuffer::clearDamage() {
  for (auto& d : damage_) d = Damage{};
}

void CellBuffer::touchAll() {
  for (auto& d : damage_) d = Damage{0, cols_ - 1};
}

std::string CellBuffer::rowText(int row) const {
  std::string s;
  for (int k = 0; k < cols_; ++k) s += static_cast<char>(at(row, k).ch);
  return s;
}

}  // namespace qv::term
