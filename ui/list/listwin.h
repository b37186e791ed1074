// List windows (kind l): numbered rows that are not table records, shown
// through per-column callbacks, scrolled with a highlight.
//
// Layer: ui. Slot 13 (kindInOut) is {current row, highlight row, number of
// rows}; slot 14 (kindState) {visible rows}. Rows are numbered from 1; an
// empty list has current row 0.
// Guarantees: every move keeps 1 <= current <= rows and the highlight inside
// the window, and beeps when impossible. Enter on an empty list answers
// false (nothing chosen) and listChoice() is empty, so no caller can index an
// array with row 0.
//
// Contents: LColumn newLColumn newListWindow listChoice, the moves hlUp
// hlDown hlHome hlEnd hlPgUp hlPgDn hlRefrAll, the moves of list loops
// hlMoveKey hlToRow hlTowardMouse, listButtons, lWinHelp.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/toolkit/toolkit.h"

namespace qv::ui {

// LColumn: slots 1 heading (text) or width (number) when the list has no
// heading row, 2 data callback, 3 picture, 4 offset (computed).
struct LColumn {
  Value heading;
  std::function<Value(int row)> data;
  std::string picture;
  int offset = 0;
};
inline LColumn newLColumn(Value heading, std::function<Value(int)> data, std::string picture = {}) {
  return LColumn{std::move(heading), std::move(data), std::move(picture), 0};
}

// H_NEWLISTWINDOW: top defaults to 5, bottom to MaxRow-5; the right column
// is computed; a missing left centres the list.
WindowRef newListWindow(Toolkit& tk, std::string flags, std::optional<int> top,
                        std::optional<int> left, std::optional<int> bottom,
                        std::optional<std::string> title, Value palette,
                        std::vector<LColumn> columns, int rows, int current = 1, int highlight = 0);

// The accepted row: nothing for an empty list.
std::optional<int> listChoice(const Window& w);
struct ListPos {
  int current = 0, highlight = 0, rows = 0, visible = 0;
};
ListPos listPos(const Window& w);

// HL_REFRALL, HL_UP ... HL_PGDN. Each beeps when the move is impossible.
void hlRefrAll(Toolkit& tk, Window& w);
void hlUp(Toolkit& tk, Window& w);
void hlDown(Toolkit& tk, Window& w);
void hlHome(Toolkit& tk, Window& w);
void hlEnd(Toolkit& tk, Window& w);
void hlPgUp(Toolkit& tk, Window& w);
void hlPgDn(Toolkit& tk, Window& w);
// The bottom-row buttons of lists: Help Fx |< << < > >> >| Enter Esc.
std::vector<Toolkit::Button> listButtons();
// The moves every loop over a list shares: Up, Down, PgUp, PgDn, Home, End,
// the wheel and their bottom-row buttons ("u" "d" "U" "D" "A" "Z"). False
// when `k` is none of them.
bool hlMoveKey(Toolkit& tk, Window& w, int k);
// The highlight to data row `target` (1-based) one row at a time, never past
// the last row.
void hlToRow(Toolkit& tk, Window& w, int target);
// With the button held: one row toward the mouse (above or below the
// highlight, inside the rows or beyond them).
void hlTowardMouse(Toolkit& tk, Window& w);

// H_LWINHELP: the key help pages.
void lWinHelp(Toolkit& tk, Window& w);

}  // namespace qv::ui
