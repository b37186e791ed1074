// The cell buffer: the one true image of the screen.
//
// Layer: platform/term. A cell is {code-page-852 byte, attribute byte}. Every
// drawing operation lands here first; backends only copy changed cells out.
// Guarantees:
//   1. Every write is clipped to the buffer; nothing ever scrolls by itself.
//   2. A saved region is a string of 2-byte cells (character, attribute),
//      row-major; restoring it puts back exactly those bytes, clipped.
//   3. Each row records the span of columns changed since the last
//      takeDamage(), so a flush writes only what changed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/term/colour.h"

namespace qv::term {

struct Cell {
  std::uint8_t ch = ' ';
  Attr attr = 0x07;
  bool operator==(const Cell&) const = default;
};

// A half-open column span [first, last] of changed cells; first > last: none.
struct Damage {
  int first = 1, last = 0;
  bool empty() const { return first > last; }
};

class CellBuffer {
 public:
  CellBuffer(int rows, int cols);
  int rows() const { return rows_; }
  int cols() const { return cols_; }

  Cell at(int row, int col) const;  // a blank cell outside the buffer
  void put(int row, int col, Cell c);
  // Writes text from (row, col) in one attribute; clipped at the right edge.
  void text(int row, int col, std::string_view s, Attr attr);
  // Fills the rectangle (inclusive corners) with one cell.
  void fill(int top, int left, int bottom, int right, Cell c);
  // A box from an 8-character frame string (top-left, top, top-right, right,
  // bottom-right, bottom, bottom-left, left); a ninth character fills.
  void box(int top, int left, int bottom, int right, std::string_view frame, Attr attr);
  // Scrolls the rectangle by n rows (n > 0 up, n < 0 down); uncovered rows
  // are cleared with `blank`; n = 0 clears it all.
  void scroll(int top, int left, int bottom, int right, int n, Cell blank);
  // Saves and restores a rectangle as 2-byte cells, row-major.
  std::string save(int top, int left, int bottom, int right) const;
  void restore(int top, int left, int bottom, int right, std::string_view image);

  Damage damage(int row) const { return damage_[static_cast<std::size_t>(row)]; }
  void clearDamage();
  void touchAll();
  // The characters of a row (code page 852), for tests and screen dumps.
  std::string rowText(int row) const;

 private:
  bool inside(int row, int col) const { return row >= 0 && row < rows_ && col >= 0 && col < cols_; }
  void mark(int row, int col);
  int rows_, cols_;
  std::vector<Cell> cells_;
  std::vector<Damage> damage_;
};

}  // namespace qv::term
