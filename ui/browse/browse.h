// Browse windows (kind f): the records of one table in rows, one column per
// FColumn, in the current index order, narrowed by filters typed under the
// column headings.
//
// Layer: ui, over platform/table. A column with an index order turns its
// typed filter into an index range (soft seek of the prefix, stop past it),
// so a quick search reads only the records it shows.
// Guarantees:
//   1. Drawing a screen reads at most the visible rows plus the rows walked
//      back from the current record; moves inside the screen read one record.
//   2. Every shown record passes every non-empty filter; the view is empty
//      (current record 0, highlight row 0) when none passes.
//   3. The browse restores the table's order on leaving its loop.
//
//   4. Moves are queued and applied by the stabiliser (hfStabilize): the
//      jump, the pages, one redraw, the lines. In the loop, a long scan
//      gives way to the next key (Ctrl-N: only Esc interrupts it); the
//      position stays sound and the rows are drawn again on the next pass.
//
// A layout wider than its window pans by whole columns, its leading key
// columns kept (browse_pan.cpp): Left and Right by a column (inside a
// table screen only at the edge, where they otherwise move the bar),
// Ctrl-Left and Ctrl-Right by a screen as they move the active column.
//
// Contents: FColumn newFColumn, newFileWindow runFileWindow browseInfo
// setBrowseColumns,
// the moves hfHome hfEnd hfUp hfDown hfPageUp hfPageDown hfRefrAll
// hfRefrPos hfRefrCurrent hfStabilize, positioning hfGoTop hfGoBottom
// hfSkip hfBof hfEof hfFilter, drawing hfHilite hfPutLine hfRefrFilt,
// columns hfNextCol hfSameCol, totals hfSumCol hfNumCol hfContents, the
// filter matches (ui/browse/filter_match.h).
//
// Files: browse.cpp (state, columns, the window), browse_keys.cpp (keys
// during a scan, queued keys, key help), browse_position.cpp (the walk over
// the filters and the index range, hfGoTop ... hfFilter), browse_draw.cpp
// (rows, the filter line, hfHilite ... hfSameCol), browse_pan.cpp (the
// columns of a wide layout, the window's inside), browse_moves.cpp (the
// moves and their stabiliser), browse_loop.cpp (runFileWindow, the mouse),
// browse_totals.cpp (hfSumCol hfNumCol hfContents); their shared inside is
// browse_state.h.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/table/table.h"
#include "ui/browse/filter_match.h"
#include "ui/toolkit/toolkit.h"

namespace qv::ui {

using MatchFn = std::function<bool(const Value& value, const std::string& filter)>;

// FColumn, slots 1..10.
struct FColumn {
  std::string heading;                         // 1: its length is the width
  std::function<Value()> data;                 // 2
  std::string picture;                         // 3
  std::string flags;                           // 4: N hidden, L locked, C case kept
  MatchFn match;                               // 5
  std::string filter;                          // 6
  int order = 0;                               // 7: index order, 0 none
  std::function<void(Toolkit&, FColumn&)> f1;  // 8
  int offset = 0;                              // 9 (computed)
  bool has(char f) const { return flags.find(f) != std::string::npos; }
};

FColumn newFColumn(std::string heading, std::function<Value()> data, std::string picture = {},
                   std::string flags = {}, MatchFn match = {}, std::string filter = {},
                   int order = 0);
// A column showing field `name` of the table.
FColumn fieldColumn(table::Table& t, const std::string& heading, const std::string& name,
                    MatchFn match = {}, int order = 0, std::string flags = {});

// Where a browse stands (slots 13 and 14, read-only view).
struct BrowseInfo {
  std::uint32_t record = 0;  // 0 = the view is empty
  int highlight = 0;         // row of the highlight, 0 none
  int activeColumn = 0;      // 1-based
  int indexColumn = 0;       // index-filter column, 0 none
  int order = 0;
  int visible = 0;
  int dataTop = 0;                  // screen row of the first data row (once drawn)
  int clientCol = 0;                // screen column where column offsets start
  std::uint64_t reads = 0;          // records positioned on since the browse was made
  std::vector<std::uint32_t> rows;  // the records on screen
};

WindowRef newFileWindow(Toolkit& tk, std::string flags, int top, std::optional<int> left,
                        std::optional<int> bottom, std::optional<int> right,
                        std::optional<std::string> title, Value palette, std::vector<FColumn> cols,
                        table::Table& t, int activeColumn = 1, int highlight = 1);
Value runFileWindow(Toolkit& tk, Window& w);
BrowseInfo browseInfo(const Window& w);
// A column drawn on screen and the full text of its value on each row on
// screen (the records read again, the current one put back): what a check
// compares with the cells to see that no figure is shown cut.
struct ShownColumn {
  std::string heading;
  int col = 0;    // screen column of its first cell
  int width = 0;  // its heading's width
  bool number = false;
  std::vector<std::string> texts;  // by row on screen, as the picture gives it
};
std::vector<ShownColumn> shownColumns(Window& w);
// Inside a table screen (H_FILEMENU) Left and Right end the browse loop with
// nothing (the menu bar moves) and Enter ends it with true. With the bar
// given, a mouse event on one of its commands ("M" zones) ends the loop
// with nothing and marks slot 35 "E"; the event stays in slot 25.
void setInTableScreen(Window& w, bool on, const WindowRef& bar = nullptr);
std::vector<FColumn>* browseColumns(Window& w);
// Another set of columns (a layout chosen): laid out from the left again,
// drawn when the caller draws the window again.
void setBrowseColumns(Window& w, std::vector<FColumn> cols);

void hfHome(Toolkit& tk, Window& w);
void hfEnd(Toolkit& tk, Window& w);
void hfUp(Toolkit& tk, Window& w);
void hfDown(Toolkit& tk, Window& w);
void hfPageUp(Toolkit& tk, Window& w);
void hfPageDown(Toolkit& tk, Window& w);
void hfRefrAll(Toolkit& tk, Window& w);
void hfRefrPos(Toolkit& tk, Window& w, std::uint32_t record);
void hfRefrCurrent(Toolkit& tk, Window& w);
// HF_STABILIZE: applies the queued moves, looking at the keyboard during
// long scans; false when a key interrupted them (the key is then back in
// the keyboard buffer and the rest stays queued). inside: the filter line
// is drawn again.
bool hfStabilize(Toolkit& tk, Window& w, bool inside);
bool browseStable(const Window& w);  // slot 26: nothing left to apply
bool scanLocked(const Window& w);    // slot 14[6], toggled by Ctrl-N

// Positioning of the table over the filters and the index range, the view
// left as it is: the first and last passing records (false when none), a
// skip over passing records (the signed count moved), whether the table's
// record stands before or past the range, and whether it passes every
// filter (keys: a waiting key is looked at first, as in a scan).
bool hfGoTop(Window& w);
bool hfGoBottom(Window& w);
long hfSkip(Window& w, long n);
bool hfBof(Window& w);
bool hfEof(Window& w);
bool hfFilter(Toolkit& tk, Window& w, bool keys);

// Drawing: the highlight row lit or not, a data row from the table's
// current record, the filter line.
void hfHilite(Toolkit& tk, Window& w, bool on);
void hfPutLine(Toolkit& tk, Window& w, int row);
void hfRefrFilt(Toolkit& tk, Window& w);
// The active column moved by delta (past hidden and locked ones), or kept
// when usable; a change of the index-filter column starts at the top.
void hfNextCol(Toolkit& tk, Window& w, int delta);
void hfSameCol(Toolkit& tk, Window& w);

// Column totals over every record the filters let through: negative, zero and
// positive values counted and summed. A key waiting during the scan is read:
// Esc aborts it (with a beep). The record position is put back.
struct ColumnTotals {
  double sum[3] = {0, 0, 0};  // negative, zero, positive
  long count[3] = {0, 0, 0};
  bool aborted = false;
  double total() const { return sum[0] + sum[1] + sum[2]; }
  long records() const { return count[0] + count[1] + count[2]; }
};
// progress (optional) is called every 100 records.
ColumnTotals sumColumn(Toolkit& tk, Window& w, int column,
                       const std::function<void(const ColumnTotals&)>& progress = {});
// HF_SUMCOL (Ctrl-T on a numeric column) and HF_NUMCOL (other columns): the
// totals or count window over the filtered records, left with any key.
void hfSumCol(Toolkit& tk, Window& w);
void hfNumCol(Toolkit& tk, Window& w);
// Alt-T: the totals of a numeric column, else the user command X_CONT when
// the command table lists one (it finds the browse as the active window),
// else a beep.
void hfContents(Toolkit& tk, Window& w);
// Shift-F1: the exit keys, the browse's own keys, the function keys.
void browseKeyHelp(Toolkit& tk, Window& w);
// The page of the browse's own keys (the table screen's help shows it too).
WindowRef browseKeysPage(Toolkit& tk, const Window& w);

// The pick-list hand-back: Ctrl-Y (empties the field or clears the filter),
// the value's text and, when asked, Enter, stuffed into the keyboard buffer.
// Callers ask for Enter only while CONFIRM is on: otherwise the full field
// already moves on.
void handBack(Toolkit& tk, const std::string& value, bool enter);

namespace text {
inline constexpr char kEscBrowse[] = "Esc        - Revenire fara selectie";
inline constexpr char kEnterBrowse[] = "Enter      - Revenire cu selectie";
inline constexpr char kF1Browse[] = "F1         - Ajutor filtre";
inline constexpr char kAnyKey[] = "Apasati orice pentru continuare";
inline constexpr char kSelectedCount[] = "Numar articole selectate: ";
inline constexpr char kBrowseKeysTitle[] = "Taste de navigare si selectare in fisier";
inline constexpr char kLeafLine[] = "    ~ - selecteaza cheile de ultimul nivel";
inline constexpr char kYesNoTitle[] = "Selectare DA sau NU";
inline constexpr char kYesItem[] = "D - da";
inline constexpr char kNoItem[] = "N - nu";
}  // namespace text

}  // namespace qv::ui
