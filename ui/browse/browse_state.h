// The inside of browse windows, shared by the files of ui/browse: the state
// of one browse, the walk over the records that pass its filters, the scopes
// of an operation, and the drawing, move and key helpers those files call.
//
// Layer: ui, inside the browse window (see browse.h); nothing outside
// ui/browse includes it. The records on screen are remembered (their
// numbers and drawn texts), so moving the highlight inside the screen and
// redrawing it read no rows; leaving the screen reads only the rows that
// come into view. Every record positioned on is counted (BrowseInfo::reads).
//
// Moves are queued (a jump to the first or last record, pages, lines) and
// applied by the stabiliser, in that order, with one redraw of all rows
// between the pages and the lines. While the loop stabilises, a scan that
// has gone on for a while looks at the keyboard: a key that needs the scan's
// result no longer interrupts it (it throws ScanAbort, caught only by the
// stabiliser), Up and Down join the queue, anything else beeps. Moves apply
// their logical change before any redraw, so an interrupted stabiliser
// leaves the position sound and only the rows to be drawn again.
//
// Contents (and the file that holds each):
//   state        BrowseState ScanAbort states stateOf activeColumn appendable
//                usable chooseIndex nextColumn (browse.cpp)
//   scopes       OrderScope PaletteScope withState queued
//   keys         watchKeys (a scan's look at the keyboard), queueKey (browse_keys.cpp)
//   positioning  WaitNote Walker (browse_position.cpp)
//   drawing      rowText putLine refrAll refrFilter hilite (browse_draw.cpp)
//   frame        columnBars drawBorderTees drawInnerLines clipped (browse_frame.cpp)
//   moves        queueJump stabilise (browse_moves.cpp)
//   panning      layOut onScreen wider panColumns panScreen showActive
//                drawInside (browse_pan.cpp)
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/browse/browse.h"
#include "ui/toolkit/window_states.h"

namespace qv::ui::browse_detail {

// A scan watches the keyboard only after this many records, and then every
// kWatchEvery records: short scans (type-ahead over a screen) always finish.
constexpr long kWatchAfter = 100;
constexpr long kWatchEvery = 16;
// A first or last record search that skips more records shows "Asteptati !".
constexpr long kWaitNoteAfter = 10;

struct BrowseState {
  table::Table* t = nullptr;
  Toolkit* tk = nullptr;
  Window* win = nullptr;
  std::vector<FColumn> cols;
  int active = 1, idx = 0, hl = 1, visible = 0;
  int height = 0;  // the window's height `visible` was counted for
  std::uint32_t cur = 0;
  bool filters = false, started = false;
  int headRow = 0, dataTop = 0, clientCol = 0, lastCol = 0, bottom = 0;
  // Panning: the columns of a layout wider than the window. The first
  // `frozen` visible columns always show; of the others the first `pan`
  // are scrolled off to the left. `room` is the width inside the frame.
  int frozen = 0, pan = 0, room = 0;
  std::vector<std::uint32_t> rows;
  std::vector<std::string> texts;
  std::uint64_t reads = 0;
  int order = 0;              // the browse's own index order
  int depth = 0;              // nesting of operations that selected it
  bool inMenu = false;        // inside a table screen
  std::weak_ptr<Window> bar;  // that screen's menu bar, when known
  std::string tableFilter;    // the table's filter expression at the last run
  // The queue (slots 3 to 6 of the browse state) and its stabiliser.
  int jump = 0;   // -1 first record, +1 last record
  int pages = 0;  // negative up
  int lines = 0;  // negative up
  bool scanLock = false;
  bool dirty = false;   // the rows must be drawn again
  int keepRow = 0;      // row the highlight goes back to after a page
  bool fillUp = false;  // repositioned: rows above fill what the rows below cannot
  bool watch = false;   // scans look at the keyboard
  long scanned = 0;     // records tested since the stabiliser started
  int pendingKey = 0;   // a key read while moves were pending
  int abortKey = 0;     // the key that interrupted the last scan
  bool pending() const { return jump || pages || lines || dirty; }
};

struct ScanAbort {
  int key;
};

// ---- State (browse.cpp) -----------------------------------------------------

std::shared_ptr<BrowseState> stateOf(const Window* w);
FColumn* activeColumn(BrowseState& s);
// Whether key k is a character the active column's filter takes now.
bool appendable(BrowseState& s, int k);
// A column the user can make active: neither hidden nor locked.
bool usable(const FColumn& c);
// The index-filter column; switches the order when it changes.
bool chooseIndex(BrowseState& s);
void nextColumn(BrowseState& s, int delta);

// ---- Keys (browse_keys.cpp) -------------------------------------------------

// Called for every record a scan tests.
void watchKeys(BrowseState& s);
// Keys that only queue a move: read while moves are pending, they join
// the queue without waiting for the stabiliser.
bool queueKey(BrowseState& s, int k);

// ---- Positioning over the filters and the index range (browse_position.cpp) --

// "Asteptati !" on the message line while a long search runs.
class WaitNote {
 public:
  explicit WaitNote(BrowseState& s) : s_(s) {}
  void skipped();
  ~WaitNote();
  WaitNote(const WaitNote&) = delete;
  WaitNote& operator=(const WaitNote&) = delete;

 private:
  BrowseState& s_;
  long n_ = 0;
  bool shown_ = false;
  int row_ = 0;
  std::string image_;
};

// The index range is read in the order's keys: the typed prefix is sought
// as the key holds it (upper case under an UPPER() key) and each record's key
// is compared with it, so "Calc" finds "Calculator" under UPPER(DENUM). A key
// that does not read as typed text (a date, a number) falls back to the
// column's value. A column without flag C matches in upper case: its
// filter is typed in upper case, its values (and a filter the caller set)
// may be mixed.
struct Walker {
  explicit Walker(BrowseState& st, WaitNote* n = nullptr) : s(st), note(n) {}
  BrowseState& s;
  WaitNote* note = nullptr;  // counts the records skipped over, when set
  table::Table& t() { return *s.t; }
  const std::string* prefix();
  // The typed prefix as the order's keys hold it, when they read as text.
  const std::string* keyPrefix();
  // The current record against the index range: <0 before it, 0 inside, >0 past it.
  int rangeSide();
  bool inRange() { return rangeSide() == 0; }
  bool matches();
  // goTo() lands on any record: a deleted one is no longer shown while
  // deleted records are hidden.
  bool hidden();
  bool passes() { return !t().eof() && !hidden() && inRange() && matches(); }
  void go(std::uint32_t r);
  // One record in direction dir; false at the end of the table.
  bool step(int dir);
  // The next passing record in direction dir; stays put when none.
  bool skipPass(int dir);
  std::uint32_t first();
  std::uint32_t last();

 private:
  // keyPrefix() as worked out for this filter in this order.
  struct KeyOf {
    std::string filter;
    int order = -1;
    std::optional<std::string> key;
  } key_;
  std::string seekText();
  // The last key of the range: the sought text itself, or, for a column whose
  // typed filter is upper-cased (no flag C), the same text with all but its
  // first letter in lower case, so that "CLUJ" also spans "Cluj-Napoca".
  std::string rangeEnd();
  // The first key of the range: the sought text, upper-cased for such a column.
  std::string rangeStart();
  bool foldsCase(std::size_t column) const;
};

// ---- Drawing (browse_draw.cpp) ----------------------------------------------

std::string rowText(BrowseState& s);
void putLine(Toolkit& tk, BrowseState& s, int row, std::optional<bool> lit = std::nullopt);
void refrAll(Toolkit& tk, BrowseState& s);
void refrFilter(Toolkit& tk, Window& w, BrowseState& s);
void hilite(Toolkit& tk, BrowseState& s, int oldRow);

// ---- Frame and lines (browse_frame.cpp) -------------------------------------

// The screen columns of the bars between visible columns (inside the frame).
std::vector<int> columnBars(const BrowseState& s, const Window& w);
// The frame hook's part: tees (top, right, bottom, left) on the border.
void drawBorderTees(Toolkit& tk, Window& w, const BrowseState& s, std::string_view tees);
// The heading and filter separators and the column bars with their junctions.
void drawInnerLines(Toolkit& tk, Window& w, const BrowseState& s);
// The part of `text` written at `col` that stays left of `lastCol` + 1.
std::string clipped(const std::string& text, int col, int lastCol);

// ---- Moves (browse_moves.cpp) -----------------------------------------------

// Applies the queue: the jump, the pages, one redraw when needed, the
// lines. With watch, scans look at the keyboard and a key may interrupt
// them: then false, with the key in abortKey and the rest still queued.
bool stabilise(Toolkit& tk, BrowseState& s, bool watch);
// Queues a jump; moves queued before it are superseded.
void queueJump(BrowseState& s, int dir);

// ---- Panning (browse_pan.cpp) -----------------------------------------------

// The columns' offsets for the pan: frozen columns first, then the
// columns from the pan on; a column scrolled off, or not fitting whole
// before the right edge, gets offset -1 (but the first one shown, when no
// pan can show it whole).
void layOut(BrowseState& s);
// Whether a column is laid out on screen (visible and given an offset).
bool onScreen(const FColumn& c);
// Whether a column on screen is cut at the right edge (wider than its room).
bool cutAtEdge(const BrowseState& s, const FColumn& c);
// Whether the layout is wider than the window (something to pan).
bool wider(const BrowseState& s);
// Pans by `delta` columns (clamped); false when nothing moved. The
// active column stays on screen, wholly, when it can.
bool panColumns(BrowseState& s, int delta);
// Pans by a screen in direction dir; false when nothing moved.
bool panScreen(BrowseState& s, int dir);
// Pans the least (one column at a time, or by a screen with `byScreen`)
// that shows the active column wholly; false when nothing moved.
bool showActive(BrowseState& s, bool byScreen);
// Whether the active column is the last one wholly shown with more
// columns past the edge (Right pans), or the first scrolled one shown
// with columns scrolled off (Left pans).
bool activeAtRightEdge(BrowseState& s);
bool activeAtLeftEdge(BrowseState& s);
// The headings, the lines, the rows, the filter line, the zones and the
// bottom line: the window's inside, from the state (the post-draw hook,
// and after a pan).
void drawInside(Toolkit& tk, Window& w, BrowseState& s);
// The window drawn again after a pan: frame, title line and inside.
void repaint(Toolkit& tk, Window& w, BrowseState& s);

// ---- Scopes of an operation -------------------------------------------------

// Selects the browse's order for the operation and puts the caller's back.
class OrderScope {
 public:
  explicit OrderScope(BrowseState& s) : s_(s), outer_(s.t->order()) {
    if (s_.depth++ == 0 && outer_ != s_.order) s_.t->setOrder(s_.order);
  }
  ~OrderScope() {
    if (--s_.depth == 0 && s_.t->order() != outer_) s_.t->setOrder(outer_);
  }
  OrderScope(const OrderScope&) = delete;
  OrderScope& operator=(const OrderScope&) = delete;

 private:
  BrowseState& s_;
  int outer_;
};

// A drawn browse that is not the active window draws in its own palette
// for the duration of an operation.
class PaletteScope {
 public:
  PaletteScope(Toolkit* tk, const Window& w) {
    if (!tk || w.state != WindowState::Drawn || w.paletteNo <= 0) return;
    tk_ = tk;
    prev_ = tk->setPalette(w.paletteNo);
  }
  ~PaletteScope() {
    if (tk_ && prev_ > 0) tk_->setPalette(prev_);
  }
  PaletteScope(const PaletteScope&) = delete;
  PaletteScope& operator=(const PaletteScope&) = delete;

 private:
  Toolkit* tk_ = nullptr;
  int prev_ = 0;
};

template <class F>
auto withState(Window& w, F&& f) {
  auto s = stateOf(&w);
  using R = decltype(f(*s));
  if (!s) return R();
  OrderScope scope(*s);
  PaletteScope palette(s->tk, w);
  return f(*s);
}

// Called directly (by callers and formulas) a move is queued and applied at
// once, without looking at the keyboard.
template <class F>
void queued(Toolkit& tk, Window& w, F&& queue) {
  withState(w, [&](BrowseState& s) {
    queue(s);
    stabilise(tk, s, false);
  });
}

}  // namespace qv::ui::browse_detail
