// The sweep's checks of one screen: the cell buffer as the program left it
// while it waits for a key, and the windows the toolkit has drawn on it.
//
// Layer: tools (the screen sweep). Pure functions over a copy of the cells
// and the windows' rectangles, so that a test can plant a fault and see it
// found. Rows and columns are 0-based here; a finding is told 1-based.
//
// Contents: Box, Finding, boxesOf, checkScreen, checkFigures, RowSpan, compareScreens.
#pragma once

#include <string>
#include <vector>

#include "platform/term/cells.h"
#include "ui/browse/browse.h"
#include "ui/toolkit/toolkit.h"

namespace qv::sweep {

// A drawn window as the checks see it, bottom of the stack first.
struct Box {
  int top = 0, left = 0, bottom = 0, right = 0;
  bool framed = false;
  std::string title;
  bool shown = true;  // set by the checks
};

// What is wrong, where (0-based row and column).
struct Finding {
  std::string what;
  int row = 0, col = 0;
};

// The drawn windows of the toolkit, bottom first, the active one on top.
std::vector<Box> boxesOf(const ui::Toolkit& tk);

// Where the cursor is and whether a field or a question waits there.
struct Cursor {
  int row = 0, col = 0;
  bool shown = false;
};

// Every window's frame whole where no window above covers it, every window
// inside the screen and off the status line (the last row), the cursor of a
// field or a question inside the active (top) window, and no text pressed
// against a frame's right edge where the screen had room for the window to
// be wider.
std::vector<Finding> checkScreen(const term::CellBuffer& cells, std::vector<Box> boxes,
                                 const Cursor& cursor);

// Every figure a browse shows is its value in full: for each number column
// drawn (ui::shownColumns) and each row of it on the screen, the cells hold
// the picture's text of the value, not a part of it, not a star fill.
// dataTop: the screen row of the browse's first row; above: the windows
// drawn over the browse (their cells, with a shadow's, are not read).
std::vector<Finding> checkFigures(const term::CellBuffer& cells, int dataTop,
                                  const std::vector<ui::ShownColumn>& columns,
                                  const std::vector<Box>& above);

// Whether the window on top of the toolkit's list shows on the screen (a
// pull-down hides while the entry it started runs).
bool topShown(const term::CellBuffer& cells, std::vector<Box> boxes);

// A stretch of one row a command may change on purpose: the current row of
// the browse it acts on, when it opened no window (a mark set or cleared).
struct RowSpan {
  int row = -1, left = 0, right = -1;
};

// Cell for cell: the first cell that differs and how many do ("" when the
// two are the same), as one finding or none. Cells of `own` are not
// compared.
std::vector<Finding> compareScreens(const term::CellBuffer& before, const term::CellBuffer& after,
                                    const RowSpan& own = {});

}  // namespace qv::sweep
