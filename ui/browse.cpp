// Browse windows: layout, filter-aware positioning, the moves and the loop.
//
// Layer: ui. See browse.h. The records on screen are remembered (their
// numbers and drawn texts), so moving the highlight inside the screen and
// redrawing it read no rows; leaving the screen reads only the rows that
// come into view. Every record positioned on is counted (BrowseInfo::reads).
#include "ui/browse.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "platform/term/keys.h"
#include "platform/value/datefmt.h"
#include "platform/value/numfmt.h"
#include "ui/browse_menu_hook.h"
#include "ui/palette.h"
#include "ui/texts.h"
#include "ui/window_states.h"

namespace qv::ui {
namespace {

struct BrowseState {
  table::Table* t = nullptr;
  std::vector<FColumn> cols;
  // active, idx and hl count from 1. An idx of 0 means that no filter column drives the index, and
  // an hl of 0 that no record is shown.
  int active = 1, idx = 0, hl = 1, visible = 0;
  // Record number under the highlight, 0 for none. While records are shown it equals rows[hl - 1],
  // and code that changes one has to change the other.
  std::uint32_t cur = 0;
  bool filters = false, started = false;
  int headRow = 0, dataTop = 0, clientCol = 0, lastCol = 0, bottom = 0;
  // rows and texts run in parallel, one entry per record on screen from the top down. They may
  // hold fewer entries than visible; putLine() then blanks the remaining rows.
  std::vector<std::uint32_t> rows;
  std::vector<std::string> texts;
  std::vector<bool> deleted;
  // Raised by Walker when it positions the table, and reported through browseInfo().
  std::uint64_t reads = 0;
  int order = 0;        // the browse's own index order
  int depth = 0;        // nesting of operations that selected it
  bool inMenu = false;  // inside a table screen
};

WindowStates<BrowseState>& states() {
  static WindowStates<BrowseState> s;
  return s;
}
// Gives null for a window that is not a browse. Holding the returned pointer keeps the state alive
// even if the window is removed meanwhile.
std::shared_ptr<BrowseState> stateOf(const Window* w) {
  return states().find(w);
}

// Without a picture the plain text is used, and the filters compare against that same text: a date
// as dtoc() writes it, a logical as T or F. Other types go on to transform() with the empty
// picture.
std::string valueText(const Value& v, const std::string& picture) {
  if (picture.empty()) {
    if (v.isText()) return v.str();
    if (v.isDate()) return dtoc(v.date());
    if (v.isLogical()) return v.logical() ? "T" : "F";
    if (v.isNum()) return strDefault(v);
  }
  return transform(v, picture);
}

// ---- Positioning over the filters and the index range ----------------------

struct Walker {
  // The walker has no position of its own. Its methods move the table's record pointer, so a
  // caller that needs the highlighted record afterwards must go back to it.
  BrowseState& s;
  table::Table& t() { return *s.t; }
  // The filter of the index column, which limits the walk to keys that begin with it. Null means
  // there is no such limit and the whole index is walked.
  const std::string* prefix() {
    if (s.idx <= 0) return nullptr;
    const auto& f = s.cols[static_cast<std::size_t>(s.idx - 1)].filter;
    return f.empty() ? nullptr : &f;
  }
  // With the filter AB a value ABC is in range and AC is not. A value shorter than the filter is
  // outside too.
  bool inRange() {
    const std::string* f = prefix();
    if (!f) return true;
    std::string v = valueText(s.cols[static_cast<std::size_t>(s.idx - 1)].data(), "");
    return v.compare(0, f->size(), *f) == 0;
  }
  // The filters are joined with and. Columns flagged N are tested as well, so a filter can act on
  // a column that is not shown.
  bool matches() {
    for (auto& c : s.cols)
      if (c.match && !c.filter.empty() && !c.match(c.data(), c.filter)) return false;
    return true;
  }
  // The end of the table is tested first, so that the column functions are not asked for data
  // where there is no record.
  bool passes() { return !t().eof() && inRange() && matches(); }
  void go(std::uint32_t r) {
    ++s.reads;
    t().goTo(r);
  }
  // One record in direction dir; false at the end of the table.
  bool step(int dir) {
    ++s.reads;
    std::uint32_t before = t().recNo();
    t().skip(dir);
    if (t().eof()) return false;
    if (dir < 0 && t().bof()) return t().recNo() != before && false;
    return true;
  }
  // The next passing record in direction dir; stays put when none.
  bool skipPass(int dir) {
    // Remembered because a failed search may run to the end of the range before it gives up; the
    // table is then put back here.
    std::uint32_t from = t().recNo();
    while (step(dir)) {
      // The index keeps equal prefixes together, so the first record outside the range ends the
      // search. Without this test the rest of the table would be read for nothing.
      if (!inRange()) break;
      if (matches()) return true;
    }
    go(from);
    return false;
  }
  // The soft seek stops at the next higher key when no key begins with the filter, and passes()
  // then rejects that record. Returns 0 when nothing passes.
  std::uint32_t first() {
    ++s.reads;
    if (const std::string* f = prefix())
      t().seek(Value::chr(*f), table::SeekMode::Soft);
    else
      t().goTop();
    while (!t().eof() && inRange() && !matches())
      if (!step(1)) break;
    return passes() ? t().recNo() : 0;
  }
  std::uint32_t last() {
    ++s.reads;
    const std::string* f = prefix();
    // There is no direct seek to the last key with a prefix, so the search looks for the first key
    // after the range and steps back. For the filter AB it seeks AC, and the record before that is
    // the last one beginning with AB.
    std::string next = f ? nextStr(*f) : std::string();
    if (f && !next.empty()) {
      t().seek(Value::chr(next), table::SeekMode::Soft);
      // No key lies beyond the range, so the bottom of the table is the candidate.
      if (t().eof()) {
        ++s.reads;
        t().goBottom();
      } else if (!step(-1)) {
        return 0;
      } else if (t().bof()) {
        return passes() ? t().recNo() : 0;
      }
    } else {
      // Also reached when the filter consists of characters 255 alone: nextStr() is then empty and
      // the range has no upper bound.
      t().goBottom();
    }
    // Walks back over records that are in range but fail another column's filter. It gives up when
    // the step fails or the record number stays the same, which would otherwise loop forever.
    while (!t().eof() && inRange() && !matches()) {
      std::uint32_t before = t().recNo();
      if (!step(-1) || t().recNo() == before) return 0;
    }
    return passes() ? t().recNo() : 0;
  }
};

// ---- Drawing -------------------------------------------------------------------

std::string rowText(BrowseState& s) {
  // The width counts both edge columns: from 2 to 77 it is 76. max() keeps it from going negative.
  std::string line(static_cast<std::size_t>(std::max(s.lastCol - s.clientCol + 1, 0)), ' ');
  bool del = s.t->deleted();
  bool firstCol = true;
  for (auto& c : s.cols) {
    if (c.has('N')) continue;
    // The gap before a column carries the deletion mark. The first shown column has no gap, so the
    // mark appears from the second one on.
    if (!firstCol && c.offset > 0 && c.offset - 1 < static_cast<int>(line.size()))
      line[static_cast<std::size_t>(c.offset - 1)] = del ? '*' : ' ';
    firstCol = false;
    std::string v = valueText(c.data ? c.data() : Value(), c.picture);
    // The heading's length is the column's width: under a heading of 10 characters a value of 14
    // is cut to 10 and one of 4 is padded. The loop below also clips at the right edge of the
    // line.
    v.resize(c.heading.size(), ' ');
    for (std::size_t i = 0;
         i < v.size() && c.offset + static_cast<int>(i) < static_cast<int>(line.size()); ++i)
      line[static_cast<std::size_t>(c.offset) + i] = v[i];
  }
  return line;
}

// Draws data row row, counted from 1, out of the remembered texts and reads no record. Rows past
// the last text are blanked in the normal colour, even if hl names them.
void putLine(Toolkit& tk, BrowseState& s, int row) {
  auto& t = tk.term();
  int screen = s.dataTop + row - 1;
  bool hl = row == s.hl;
  if (row <= static_cast<int>(s.texts.size()))
    t.sayAttr(screen, s.clientCol, s.texts[static_cast<std::size_t>(row - 1)],
              tk.attrOf(hl ? kSelected : kNormal));
  else
    t.sayAttr(screen, s.clientCol,
              std::string(static_cast<std::size_t>(s.lastCol - s.clientCol + 1), ' '),
              tk.attrOf(kNormal));
}

// Rebuilds the screen from two wishes in the state: cur, the record to show, and hl, the row it
// should stand on. Both are corrected when they cannot be met. With cur at 0 the rows are blanked
// and no record is looked for.
void refrAll(Toolkit& tk, BrowseState& s) {
  Walker wk{s};
  s.rows.clear();
  s.texts.clear();
  auto& t = tk.term();
  t.beginUpdate();
  if (s.cur) {
    wk.go(s.cur);
    // The record may have stopped passing since the last draw, for example after a filter change;
    // the view then starts over at the first record that passes.
    if (!wk.passes()) {
      s.cur = wk.first();
      s.hl = 1;
    }
  }
  if (s.cur) {
    // Counts how many records could be put above cur. With hl at 5 but only two passing records
    // before it, back ends at 2 and the highlight moves to row 3.
    int back = 0;
    while (back < s.hl - 1 && wk.skipPass(-1)) ++back;
    do {
      s.rows.push_back(s.t->recNo());
      s.texts.push_back(rowText(s));
    } while (static_cast<int>(s.rows.size()) < s.visible && wk.skipPass(1));
    s.hl = back + 1;
    s.cur = s.rows[static_cast<std::size_t>(s.hl - 1)];
    // Filling the page left the table on the last row read, so it is brought back to the
    // highlighted record, where callers expect it.
    wk.go(s.cur);
  } else {
    s.hl = 0;
  }
  for (int r = 1; r <= s.visible; ++r) putLine(tk, s, r);
  t.endUpdate();
}

void refrFilter(Toolkit& tk, Window& w, BrowseState& s) {
  if (!s.filters) return;
  auto& t = tk.term();
  // The filter cells stand on the line above the bottom border, with their separator one line
  // higher. The two rows taken off visible in newFileWindow() make room for them.
  int row = w.bottom - 1, sep = w.bottom - 2;
  for (std::size_t i = 0; i < s.cols.size(); ++i) {
    auto& c = s.cols[i];
    if (c.has('N')) continue;
    std::string f = c.filter;
    f.resize(c.heading.size(), ' ');
    t.sayAttr(row, s.clientCol + c.offset, f, tk.attrOf(c.has('L') ? kLocked : kBright));
    std::string line(c.heading.size(), '\xC4');
    // The index column is marked at the start of its separator, with a character that depends on
    // the border set in use.
    if (static_cast<int>(i) + 1 == s.idx) line[0] = tk.boxSD() ? '\xFB' : '\x1E';
    t.sayAttr(sep, s.clientCol + c.offset, line, tk.attrOf(kBorder));
  }
  // Placed after the drawing so that the cursor ends behind the last typed character of the active
  // filter. A filter longer than its heading leaves it just past the cell.
  if (s.active > 0) {
    auto& a = s.cols[static_cast<std::size_t>(s.active - 1)];
    t.setPos(row, s.clientCol + a.offset +
                      static_cast<int>(std::min(a.filter.size(), a.heading.size())));
  }
}

// Hidden and locked columns cannot become active. A locked one is still drawn with its filter.
bool usable(const FColumn& c) {
  return !c.has('N') && !c.has('L');
}

// The index-filter column; switches the order when it changes.
bool chooseIndex(BrowseState& s) {
  // A filled filter whose order is already selected wins, which avoids a needless switch. With
  // filters in columns 2 and 3, both indexed, and the table in the order of column 3, idx becomes
  // 3. Next comes the first filled column that has an order.
  int idx = 0;
  for (std::size_t i = 0; i < s.cols.size() && !idx; ++i)
    if (s.cols[i].order > 0 && !s.cols[i].filter.empty() && s.cols[i].order == s.t->order())
      idx = static_cast<int>(i + 1);
  for (std::size_t i = 0; i < s.cols.size() && !idx; ++i)
    if (s.cols[i].order > 0 && !s.cols[i].filter.empty()) idx = static_cast<int>(i + 1);
  if (!idx) {
    bool any = std::any_of(s.cols.begin(), s.cols.end(),
                           [](const FColumn& c) { return !c.filter.empty(); });
    // With no filter typed at all, the active column's order is taken, so moving between columns
    // also changes the sorting.
    if (!any && s.active > 0 && s.cols[static_cast<std::size_t>(s.active - 1)].order > 0)
      idx = s.active;
  }
  bool changed = idx != s.idx;
  s.idx = idx;
  // When idx is 0 the order chosen last stays in force. The result says only whether idx changed;
  // the callers use it to decide on a redraw.
  if (idx) s.order = s.cols[static_cast<std::size_t>(idx - 1)].order;
  if (s.t->order() != s.order) s.t->setOrder(s.order);
  return changed;
}

void nextColumn(BrowseState& s, int delta) {
  int n = static_cast<int>(s.cols.size());
  for (int k = 1; k <= n; ++k) {
    // Wraps around at both ends: with four columns, active 1 and delta -1, the first candidate is
    // 4. The last round comes back to the starting column, and if none is usable active keeps its
    // value.
    int c = ((s.active - 1 + delta * k) % n + n) % n + 1;
    if (usable(s.cols[static_cast<std::size_t>(c - 1)])) {
      s.active = c;
      return;
    }
  }
}

// Selects the browse's order for the operation and puts the caller's back.
class OrderScope {
 public:
  // Only the outermost scope switches the order. runFileWindow() holds one for the whole loop, so
  // the moves it calls nest inside it and do not switch back and forth.
  explicit OrderScope(BrowseState& s) : s_(s), outer_(s.t->order()) {
    if (s_.depth++ == 0 && outer_ != s_.order) s_.t->setOrder(s_.order);
  }
  ~OrderScope() {
    // Compared with the table's present order, since chooseIndex() may have selected another one
    // while the scope was open.
    if (--s_.depth == 0 && s_.t->order() != outer_) s_.t->setOrder(outer_);
  }
  OrderScope(const OrderScope&) = delete;
  OrderScope& operator=(const OrderScope&) = delete;

 private:
  BrowseState& s_;
  int outer_;
};

template <class F>
void withState(Toolkit& tk, Window& w, F&& f) {
  // Declared before the scope, so the state is destroyed after it and is still there when the
  // order is put back. A window without browse state is ignored.
  auto s = stateOf(&w);
  if (!s) return;
  OrderScope scope(*s);
  f(*s);
  (void)tk;
}

void home(Toolkit& tk, BrowseState& s) {
  Walker wk{s};
  s.cur = wk.first();
  s.hl = s.cur ? 1 : 0;
  refrAll(tk, s);
}

// Expects s.hl to hold the new row already: the old row then draws as normal and the new one as
// selected.
void hilite(Toolkit& tk, BrowseState& s, int oldRow) {
  putLine(tk, s, oldRow);
  putLine(tk, s, s.hl);
}

}  // namespace

// ---- Columns --------------------------------------------------------------------

FColumn newFColumn(std::string heading, std::function<Value()> data, std::string picture,
                   std::string flags, MatchFn match, std::string filter, int order) {
  FColumn c;
  c.heading = std::move(heading);
  c.data = std::move(data);
  c.picture = std::move(picture);
  c.flags = std::move(flags);
  c.match = std::move(match);
  c.filter = std::move(filter);
  c.order = order;
  return c;
}

// The field position is looked up once and kept. The column refers to the table itself, so the
// table must outlive it.
FColumn fieldColumn(table::Table& t, const std::string& heading, const std::string& name,
                    MatchFn match, int order, std::string flags) {
  int pos = t.fieldPos(name);
  return newFColumn(
      heading, [&t, pos] { return t.get(pos); }, {}, std::move(flags), std::move(match), {}, order);
}

// ---- The window -----------------------------------------------------------------

WindowRef newFileWindow(Toolkit& tk, std::string flags, int top, std::optional<int> left,
                        std::optional<int> bottom, std::optional<int> right,
                        std::optional<std::string> title, Value palette, std::vector<FColumn> cols,
                        table::Table& t, int activeColumn, int highlight) {
  if (flags.find('f') == std::string::npos) flags += 'f';
  auto s = std::make_shared<BrowseState>();
  s->t = &t;
  // The browse starts in the order the caller had selected.
  s->order = t.order();
  s->cols = std::move(cols);
  int off = 0;
  for (auto& c : s->cols) {
    if (c.has('N')) continue;
    // A column takes its heading's width plus one for the gap. Headings of 10 and 5 characters get
    // offsets 0 and 11, and off ends at 17.
    c.offset = off;
    off += static_cast<int>(c.heading.size()) + 1;
    // Without a match function matches() would ignore the filter, but on a column with an order it
    // could still narrow the index range.
    if (!c.match) c.filter.clear();
    if (c.match) s->filters = true;
  }
  // Centred when no column is given; a layout wider than the screen starts
  // at its left edge and is clipped on the right.
  int l = left.value_or(std::max(0, (tk.maxCol() - off) / 2));
  // A right edge that is too close is pushed out until the columns fit, then held at the screen
  // edge. With l at 19 and off at 40, a given right of 50 becomes 59.
  int r = std::min(std::max(right.value_or(0), l + off), tk.maxCol());
  int b = bottom.value_or(tk.maxRow() - 2);
  auto w = tk.newWindow(std::move(flags), top, l, b, r, std::move(title), std::move(palette));
  states().add(w.get(), s);
  s->active = std::clamp(activeColumn, 1, std::max<int>(1, static_cast<int>(s->cols.size())));
  // If the requested column is hidden or locked, the next usable one to the right takes its place.
  if (!s->cols.empty() && !usable(s->cols[static_cast<std::size_t>(s->active - 1)]))
    nextColumn(*s, 1);
  s->hl = std::max(highlight, 1);
  // The view opens on the table's current record. At the end of the table cur is 0, and the first
  // draw goes to the first passing record instead.
  s->cur = t.eof() ? 0 : t.recNo();
  // Rows left for data. From top 2 to bottom 22 with filters and a title it is 22 - 2 - 3 - 2 - 2
  // = 13.
  s->visible = b - top - 3 - (s->filters ? 2 : 0) - (w->title ? 2 : 0);
  // Captures the state's shared pointer, so the hook keeps the state alive. It runs on redraws
  // too, and takes the geometry afresh from the window on each of them.
  w->postDraw = [s](Toolkit& tk, Window& win) {
    OrderScope scope(*s);
    auto& term = tk.term();
    s->headRow = win.clientRow;
    s->clientCol = win.clientCol;
    s->lastCol = win.framed() ? win.right - 1 : win.right;
    // The headings take one row and the line under them another.
    s->dataTop = s->headRow + 2;
    s->bottom = win.bottom;
    term::Attr border = tk.attrOf(kBorder);
    bool first = true;
    for (auto& c : s->cols) {
      if (c.has('N')) continue;
      term.sayAttr(s->headRow, s->clientCol + c.offset, c.heading, tk.attrOf(kBright));
      if (!first) term.sayAttr(s->headRow, s->clientCol + c.offset - 1, "\xB3", border);
      first = false;
    }
    std::string sep(static_cast<std::size_t>(s->lastCol - s->clientCol + 1), '\xC4');
    term.sayAttr(s->headRow + 1, s->clientCol, sep, border);
    if (s->filters) term.sayAttr(win.bottom - 2, s->clientCol, sep, border);
    // Must come before the rows are read, because the index column decides both the order and the
    // range they are read from.
    if (s->filters) chooseIndex(*s);
    // Only the first draw goes to the top when there is no record. Later draws keep the record and
    // the highlighted row.
    if (!s->started) {
      s->started = true;
      if (!s->cur)
        home(tk, *s);
      else
        refrAll(tk, *s);
    } else {
      refrAll(tk, *s);
    }
    refrFilter(tk, win, *s);
    term.setShape(s->filters ? 1 : 0);
    // The list replaces the one from the previous draw, so redrawing does not pile up zones.
    win.zones = std::vector<MouseZone>{
        MouseZone{"L", s->dataTop, s->clientCol, s->dataTop + s->visible - 1, s->lastCol}};
    if (s->filters)
      win.zones->push_back(
          MouseZone{"F", win.bottom - 1, s->clientCol, win.bottom - 1, s->lastCol});
    if (tk.mExit(win))
      win.zones->push_back(MouseZone{"X", win.top, win.right - 3, win.top, win.right - 1});
    // browseMouse() tests these ids by name, and F and X above as well; an id changed here has to
    // change there.
    tk.bld24MZones(*win.zones, {{"?", "Help"},
                                {"f", "Fx"},
                                {"A", "|<"},
                                {"U", "<<"},
                                {"u", "<"},
                                {"d", ">"},
                                {"D", ">>"},
                                {"Z", ">|"},
                                {"S", "Enter"},
                                {"x", "Esc"}});
  };
  w->run = [](Toolkit& tk, Window& win) { return runFileWindow(tk, win); };
  tk.setExitKey(w.get(), Key{key::Esc, text::kEscBrowse,
                             [](Toolkit&, const KeyCall&) { return Value::logical(false); }});
  if (s->filters)
    tk.setFuncKey(w.get(), Key{key::F1, text::kF1Browse, [](Toolkit& t, const KeyCall& c) {
                                 // The column is looked up when the key is pressed, since the
                                 // active one changes while the window runs. A column without its
                                 // own f1 gets a beep.
                                 auto* cols = c.window ? browseColumns(*c.window) : nullptr;
                                 int a = c.window ? browseInfo(*c.window).activeColumn : 0;
                                 FColumn* col =
                                     cols && a >= 1 && a <= static_cast<int>(cols->size())
                                         ? &(*cols)[static_cast<std::size_t>(a - 1)]
                                         : nullptr;
                                 if (col && col->f1)
                                   col->f1(t, *col);
                                 else
                                   t.beepKey();
                                 return Value();
                               }});
  tk.setFuncKey(w.get(),
                Key{key::ShiftF1, ui::text::kShiftF1Help, [](Toolkit& t, const KeyCall& c) {
                      if (c.window) t.showKeyHelp(*c.window);
                      return Value();
                    }});
  addBrowseMenuKey(tk, *w);  // F10: the operations menu, when one is installed
  return w;
}

// Fills a copy of the state's figures; a window that is not a browse gives the defaults of
// BrowseInfo.
BrowseInfo browseInfo(const Window& w) {
  BrowseInfo i;
  auto s = stateOf(&w);
  if (!s) return i;
  i.record = s->hl ? s->cur : 0;
  i.highlight = s->hl;
  i.activeColumn = s->active;
  i.indexColumn = s->idx;
  i.order = s->order;
  i.visible = s->visible;
  i.dataTop = s->dataTop;
  i.clientCol = s->clientCol;
  i.reads = s->reads;
  i.rows = s->rows;
  return i;
}

void setInTableScreen(Window& w, bool on) {
  if (auto s = stateOf(&w)) s->inMenu = on;
}

// The pointer leads into the browse's own state, so changes through it take effect at the next
// redraw. It is valid only as long as that state exists.
std::vector<FColumn>* browseColumns(Window& w) {
  auto s = stateOf(&w);
  return s ? &s->cols : nullptr;
}

// ---- Moves ------------------------------------------------------------------------

void hfRefrAll(Toolkit& tk, Window& w) {
  withState(tk, w, [&](BrowseState& s) { refrAll(tk, s); });
}

void hfHome(Toolkit& tk, Window& w) {
  withState(tk, w, [&](BrowseState& s) { home(tk, s); });
}

void hfEnd(Toolkit& tk, Window& w) {
  withState(tk, w, [&](BrowseState& s) {
    Walker wk{s};
    s.cur = wk.last();
    // Asks for the last row but one, so an empty row shows that the data ends: with 10 rows the
    // last record stands on row 9. If fewer records exist, refrAll() lowers the highlight.
    s.hl = s.cur ? std::max(s.visible - 1, 1) : 0;
    refrAll(tk, s);
  });
}

void hfDown(Toolkit& tk, Window& w) {
  withState(tk, w, [&](BrowseState& s) {
    Walker wk{s};
    int n = static_cast<int>(s.rows.size());
    if (!s.cur || !s.hl) return tk.beepKey();
    // Inside the screen the next record number is already known, so the table goes straight to it
    // and just two rows are redrawn.
    if (s.hl < n) {
      int old = s.hl++;
      s.cur = s.rows[static_cast<std::size_t>(s.hl - 1)];
      wk.go(s.cur);
      return hilite(tk, s, old);
    }
    wk.go(s.cur);
    // The highlight is on the last filled row here, so a new record has to be found below it.
    if (wk.skipPass(1)) {
      int old = s.hl;
      s.rows.push_back(s.t->recNo());
      s.texts.push_back(rowText(s));
      s.cur = s.t->recNo();
      // The page still has free rows: the record is added under the others and nothing scrolls.
      if (n < s.visible) {
        s.hl = n + 1;
        return hilite(tk, s, old);
      }
      // The top entry leaves the lists as the screen scrolls, so entries and screen rows stay
      // matched. hl keeps its number while the record under it is the new one.
      s.rows.erase(s.rows.begin());
      s.texts.erase(s.texts.begin());
      tk.term().scroll(s.dataTop, s.clientCol, s.dataTop + s.visible - 1, s.lastCol, 1);
      putLine(tk, s, s.hl - 1);
      putLine(tk, s, s.hl);
      return;
    }
    // Happens once: afterwards one row fewer is filled, so the next Down at the end finds hl below
    // visible and beeps.
    if (s.hl == s.visible && n == s.visible && s.visible > 1) {
      // The last record on the last row: one row up, an empty row below.
      s.rows.erase(s.rows.begin());
      s.texts.erase(s.texts.begin());
      s.hl--;
      for (int r = 1; r <= s.visible; ++r) putLine(tk, s, r);
      return;
    }
    tk.beepKey();
  });
}

void hfUp(Toolkit& tk, Window& w) {
  withState(tk, w, [&](BrowseState& s) {
    Walker wk{s};
    if (!s.cur || !s.hl) return tk.beepKey();
    if (s.hl > 1) {
      int old = s.hl--;
      s.cur = s.rows[static_cast<std::size_t>(s.hl - 1)];
      wk.go(s.cur);
      return hilite(tk, s, old);
    }
    wk.go(s.cur);
    if (!wk.skipPass(-1)) return tk.beepKey();
    s.cur = s.t->recNo();
    // The new record goes in at the top and the highlight stays on row 1, so hl needs no change.
    s.rows.insert(s.rows.begin(), s.cur);
    s.texts.insert(s.texts.begin(), rowText(s));
    // A page that was not full grows instead of losing its bottom entry.
    if (static_cast<int>(s.rows.size()) > s.visible) {
      s.rows.pop_back();
      s.texts.pop_back();
    }
    tk.term().scroll(s.dataTop, s.clientCol, s.dataTop + s.visible - 1, s.lastCol, -1);
    // After the scroll row 1 is empty and row 2 still shows the old highlight, so both are drawn.
    putLine(tk, s, 1);
    putLine(tk, s, 2);
  });
}

void hfPageDown(Toolkit& tk, Window& w) {
  withState(tk, w, [&](BrowseState& s) {
    Walker wk{s};
    int n = static_cast<int>(s.rows.size());
    if (!s.cur || !s.hl) return tk.beepKey();
    // Used when nothing lies below the page: the highlight goes to the last filled row, or there
    // is a beep if it is already there.
    auto toLast = [&] {
      if (s.hl == n) return tk.beepKey();
      int old = s.hl;
      s.hl = n;
      s.cur = s.rows.back();
      wk.go(s.cur);
      hilite(tk, s, old);
    };
    // refrAll() fills the page as long as records pass, so a page with free rows already ends at
    // the last record.
    if (n < s.visible) return toLast();
    wk.go(s.rows.back());
    if (!wk.skipPass(1)) return toLast();
    // The new page starts with the record after the last one shown: 1 to 10 is followed by 11 to
    // 20. The highlight then returns to its former row, or stays on row 1 when the new page is too
    // short for that.
    int keep = s.hl;
    s.cur = s.t->recNo();
    s.hl = 1;
    refrAll(tk, s);
    if (keep <= static_cast<int>(s.rows.size()) && keep > 1) {
      int old = s.hl;
      s.hl = keep;
      s.cur = s.rows[static_cast<std::size_t>(keep - 1)];
      wk.go(s.cur);
      hilite(tk, s, old);
    }
  });
}

void hfPageUp(Toolkit& tk, Window& w) {
  withState(tk, w, [&](BrowseState& s) {
    Walker wk{s};
    if (!s.cur || !s.hl) return tk.beepKey();
    // Counts back from the top row, not from the highlight. With 10 rows and record 21 on top it
    // moves 8 back to 13, so the new page shows 13 to 22 and two old rows stay in view.
    wk.go(s.rows.front());
    int moved = 0;
    while (moved < std::max(s.visible - 2, 1) && wk.skipPass(-1)) ++moved;
    // Nothing lies above the page, so the highlight goes to row 1, with a beep if it is there
    // already.
    if (!moved) {
      if (s.hl == 1) return tk.beepKey();
      int old = s.hl;
      s.hl = 1;
      s.cur = s.rows.front();
      wk.go(s.cur);
      return hilite(tk, s, old);
    }
    s.cur = s.t->recNo();
    s.hl = 1;
    refrAll(tk, s);
  });
}

void hfRefrPos(Toolkit& tk, Window& w, std::uint32_t record) {
  withState(tk, w, [&](BrowseState& s) {
    s.cur = record;
    // After an empty view hl is 0; the record needs a row to stand on. One that does not pass the
    // filters is replaced by the first passing record in refrAll().
    if (!s.hl) s.hl = 1;
    refrAll(tk, s);
  });
}

void hfRefrCurrent(Toolkit& tk, Window& w) {
  withState(tk, w, [&](BrowseState& s) {
    Walker wk{s};
    if (!s.cur) return refrAll(tk, s);
    wk.go(s.cur);
    // An edit may have put the record outside the filters. The nearest passing one is taken, first
    // below and then above, where refrAll() alone would jump to the first record.
    if (!wk.passes()) {
      if (!wk.skipPass(1) && !wk.skipPass(-1)) {
        s.cur = 0;
        s.hl = 0;
        return refrAll(tk, s);
      }
      s.cur = s.t->recNo();
    }
    refrAll(tk, s);
  });
}

// ---- The loop -----------------------------------------------------------------------

namespace {

// Handled lets the loop read on, Close and Accept end it with false and true, and Pass hands the
// event to the key handling, where an exit key can match it.
enum class MouseResult { Handled, Close, Accept, Pass };

// Brings the highlight to data row `target` (1-based) one line at a time.
void highlightRow(Toolkit& tk, Window& w, BrowseState& s, int target) {
  // The guard bounds the loop by the number of rows, so it ends even if a move has no effect.
  for (int guard = s.visible; s.hl < target && guard-- > 0;) {
    int before = s.hl;
    std::size_t shown = s.rows.size();
    // Stops at the last filled row; one more Down would scroll. A click on an empty row therefore
    // selects the last record shown.
    if (static_cast<std::size_t>(s.hl) >= shown) break;
    hfDown(tk, w);
    if (s.hl == before) break;
  }
  for (int guard = s.visible; s.hl > target && s.hl > 1 && guard-- > 0;) hfUp(tk, w);
}

MouseResult browseMouse(Toolkit& tk, Window& w, BrowseState& s, int k) {
  bool click = k == key::LeftDown || k == key::LeftDouble;
  // Buttons react to a press or a double click, not to movement across them.
  auto button = [&](const char* id) { return click && tk.mZone(&w, id); };
  if (button("X") || button("x")) return MouseResult::Close;
  if (button("S")) return MouseResult::Accept;
  if (button("f")) {
    tk.fx(&w);
    return MouseResult::Handled;
  }
  if (button("?")) {
    tk.showKeyHelp(w);
    return MouseResult::Handled;
  }
  struct Move {
    const char* id;
    void (*fn)(Toolkit&, Window&);
  } moves[] = {{"A", hfHome}, {"Z", hfEnd},    {"u", hfUp},
               {"d", hfDown}, {"U", hfPageUp}, {"D", hfPageDown}};
  for (const auto& m : moves)
    if (button(m.id)) {
      m.fn(tk, w);
      return MouseResult::Handled;
    }
  int row = tk.term().mouseRow(), col = tk.term().mouseCol();
  bool inData =
      row >= s.dataTop && row < s.dataTop + s.visible && col >= s.clientCol && col <= s.lastCol;
  if (click && inData) {
    // With data starting on screen row 5, a click on row 7 asks for data row 3.
    highlightRow(tk, w, s, row - s.dataTop + 1);
    // The highlight has already moved when a double click is passed on, so an exit key's action
    // finds the clicked record selected.
    return k == key::LeftDouble ? MouseResult::Pass : MouseResult::Handled;
  }
  // The button held above or below the rows scrolls one line per event.
  if ((k == key::MouseMove || k == 0) && tk.mLeftDown() && col >= s.clientCol && col <= s.lastCol) {
    if (row < s.dataTop && row > w.top) hfUp(tk, w);
    // With filters the separator and the filter line do not count as below the rows.
    if (row >= s.dataTop + s.visible && row < w.bottom - (s.filters ? 2 : 0)) hfDown(tk, w);
    return MouseResult::Handled;
  }
  if (k == key::RightDown && inData) {
    Key f10;
    // A right click in the data does what F10 does, provided the window has that key with an
    // action.
    if (tk.isFuncKey(&w, key::F10, &f10) && f10.action) f10.action(tk, KeyCall{&w, "", 0, ""});
    return MouseResult::Handled;
  }
  // A click on another column's filter cell makes it the active column.
  if (click && s.filters && tk.mZone(&w, "F")) {
    for (std::size_t i = 0; i < s.cols.size(); ++i) {
      const auto& c = s.cols[i];
      if (c.has('N') || !usable(c)) continue;
      // The cell is as wide as the heading: with the client area at 3, offset 11 and 5 characters
      // it covers 14 to 18.
      int from = s.clientCol + c.offset, to = from + static_cast<int>(c.heading.size()) - 1;
      if (col >= from && col <= to) {
        s.active = static_cast<int>(i) + 1;
        // Another index column means another order, so the remembered rows no longer apply and the
        // view starts again at the top.
        if (chooseIndex(s)) home(tk, s);
        refrFilter(tk, w, s);
        break;
      }
    }
    return MouseResult::Handled;
  }
  if (k == key::MouseMove && w.zones) tk.pMessMZone(*w.zones, &w);
  return k == key::LeftDouble ? MouseResult::Pass : MouseResult::Handled;
}

}  // namespace

Value runFileWindow(Toolkit& tk, Window& w) {
  auto s = stateOf(&w);
  if (!s) return Value();
  if (!w.has('K') && !s->inMenu) tk.setVar("H_DOCOPEL", Value::chr("wfscroll"));
  // Open for the whole loop, so the moves below do not switch the order again and the caller's
  // order returns on whichever way the loop ends.
  OrderScope scope(*s);
  refrFilter(tk, w, *s);
  Value result;
  // The new filter shows the first matching record. refrFilter() runs last so that the cursor is
  // back in the filter cell after the rows are drawn.
  auto filterChanged = [&] {
    if (chooseIndex(*s)) refrFilter(tk, w, *s);
    home(tk, *s);
    refrFilter(tk, w, *s);
  };
  for (;;) {
    int k = tk.inkey(0);
    // The wheel is left out because the switch below treats it as Up and Down.
    if (key::isMouse(k) && k != key::WheelForward && k != key::WheelBack) {
      MouseResult m = browseMouse(tk, w, *s, k);
      if (m == MouseResult::Handled) continue;
      if (m == MouseResult::Close) return Value::logical(false);
      if (m == MouseResult::Accept) return Value::logical(true);
    }
    if (s->inMenu && (k == key::Left || k == key::Right)) break;  // the bar moves
    if (s->inMenu && k == key::Enter) {
      // Makes sure that the table stands on a passing record before the caller uses it.
      hfRefrCurrent(tk, w);
      result = Value::logical(true);
      break;
    }
    Key ek;
    if (tk.isExitKey(&w, k, &ek)) {
      KeyCall call;
      call.window = &w;
      // An exit key without an action gives true, except Esc, which gives false.
      result = ek.action ? ek.action(tk, call) : Value::logical(k != key::Esc);
      break;
    }
    // Taken anew for each key, since the active column may have changed with the last one.
    FColumn* act = s->active > 0 ? &s->cols[static_cast<std::size_t>(s->active - 1)] : nullptr;
    switch (k) {
      case key::Home:
        hfHome(tk, w);
        continue;
      case key::End:
        hfEnd(tk, w);
        continue;
      case key::Up:
      case key::WheelForward:
        hfUp(tk, w);
        continue;
      case key::Down:
      case key::WheelBack:
        hfDown(tk, w);
        continue;
      case key::PgUp:
        hfPageUp(tk, w);
        continue;
      case key::PgDn:
        hfPageDown(tk, w);
        continue;
      case key::ctrl('L'):
        hfRefrAll(tk, w);
        continue;
      case key::ctrl('T'):
        // A numeric column is summed; for other types only the records are counted.
        if (act && act->data().isNum())
          hfSumCol(tk, w);
        else
          hfNumCol(tk, w);
        continue;
      default:
        break;
    }
    if (s->filters && act) {
      if (k == key::CtrlLeft || k == key::CtrlRight) {
        nextColumn(*s, k == key::CtrlRight ? 1 : -1);
        // When the index column stays the same the rows are still right, and redrawing the filter
        // line is enough.
        if (chooseIndex(*s)) home(tk, *s);
        refrFilter(tk, w, *s);
        continue;
      }
      if (k == key::CtrlY || k == key::Backspace) {
        if (act->filter.empty()) {
          tk.beepKey();
          continue;
        }
        if (k == key::CtrlY)
          act->filter.clear();
        else
          act->filter.pop_back();
        filterChanged();
        continue;
      }
      // The @x in a column's picture admits characters above 127 in its filter.
      int topCode = act->picture.find("@x") != std::string::npos ? 255 : 127;
      if (k >= 32 && k <= topCode) {
        // An index column's filter is a key prefix and may be as long as the value itself, even if
        // the cell cannot show it. Under a heading of 10 characters a value of 30 allows 30 there
        // and 10 in other columns. A column with an order counts as one already while no index
        // column is chosen.
        std::size_t limit = s->active == s->idx || (act->order > 0 && s->idx == 0)
                                ? valueText(act->data(), "").size()
                                : act->heading.size();
        if (!act->match || act->filter.size() >= limit) {
          tk.beepKey();
          continue;
        }
        char c = static_cast<char>(k);
        // Letters are raised to upper case unless the column has flag C; characters from 128 up
        // stay as typed.
        if (!act->has('C') && k < 128)
          c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        act->filter += c;
        filterChanged();
        continue;
      }
    }
    if (!key::isMouse(k)) tk.beepKey();
  }
  return result;
}

// ---- Totals -------------------------------------------------------------------------

ColumnTotals sumColumn(Toolkit& tk, Window& w, int column,
                       const std::function<void(const ColumnTotals&)>& progress) {
  ColumnTotals r;
  auto s = stateOf(&w);
  if (!s || column < 1 || column > static_cast<int>(s->cols.size())) return r;
  OrderScope scope(*s);
  FColumn& c = s->cols[static_cast<std::size_t>(column - 1)];
  Walker wk{*s};
  // The scan moves the table, so its place is kept and restored at the end, after an abort too.
  std::uint32_t was = s->t->eof() ? 0 : s->t->recNo();
  long n = 0;
  // Walks the filtered records from the first one; 0 from either source ends the loop.
  for (std::uint32_t rec = wk.first(); rec; rec = wk.skipPass(1) ? s->t->recNo() : 0) {
    Value v = c.data();
    double x = v.isNum() ? v.num() : 0;
    // Class 0 is negative, 1 zero and 2 positive. A value that is not a number counts as zero, so
    // columns of other types can be counted as well.
    int k = x < 0 ? 0 : x == 0 ? 1 : 2;
    r.sum[k] += x;
    ++r.count[k];
    // The progress display and the keyboard are served once per hundred records, which keeps the
    // scan fast but lets Esc stop it. The sums up to that point are returned with aborted set.
    if (++n % 100 == 0) {
      if (progress) progress(r);
      int k = tk.xInkey(0.001);
      if (k == key::Esc) {
        tk.beepErr();
        r.aborted = true;
        break;
      }
      if (k) tk.term().stuff(k);  // kept for after the scan
    }
  }
  s->t->goTo(was);
  return r;
}

namespace {

// A picture made only of nines and a point tells its own decimals: 999.99 gives 2 and 9999 gives
// 0. No picture, or one with other characters, gives 2.
int pictureDecimals(const std::string& picture) {
  if (picture.empty() || picture.find_first_not_of("9.") != std::string::npos) return 2;
  std::size_t dot = picture.find('.');
  return dot == std::string::npos ? 0 : static_cast<int>(picture.size() - dot - 1);
}

// The result is 15 wide whatever the decimals: with 2 the picture has 12 nines, the point and 2
// nines; with 0 it has 15 nines.
std::string amount(double v, int dec) {
  return transform(Value::num(v, 15, dec), dec ? std::string(14 - dec, '9') + "." +
                                                     std::string(static_cast<std::size_t>(dec), '9')
                                               : std::string(15, '9'));
}

std::string counted(long n) {
  return transform(Value::num(static_cast<double>(n)), "9999999");
}

void waitAnyKey(Toolkit& tk) {
  tk.mesHlp(text::kAnyKey);
  tk.inkey(0);
}

}  // namespace

void hfSumCol(Toolkit& tk, Window& w) {
  auto s = stateOf(&w);
  if (!s || s->active < 1) return;
  FColumn& c = s->cols[static_cast<std::size_t>(s->active - 1)];
  int dec = pictureDecimals(c.picture);
  std::string head = c.heading;
  // Strips the blanks on both sides. For a heading of blanks alone the erase below starts at 0 and
  // leaves an empty name.
  head = head.substr(
      head.find_first_not_of(' ') == std::string::npos ? 0 : head.find_first_not_of(' '));
  head.erase(head.find_last_not_of(' ') + 1);
  // The name is set flush right in 32 characters: 10 letters get 22 blanks in front, and a longer
  // name is cut.
  std::string title = "Suma " + std::string(head.size() < 32 ? 32 - head.size() : 0, ' ') +
                      head.substr(0, 32) + "   Nr.articole      Media ";
  int top = std::max(w.bottom - 11, 4), left = std::max(w.left + (w.right - w.left) / 2 - 31, 2);
  auto win = tk.newWindow("mO", top, left, top + 8, left + 62, title, w.palette);
  WindowScope scope(tk, win);
  // Serves both as the progress display during the scan and for the final figures. The second call
  // is needed because progress runs only at full hundreds.
  auto show = [&](const ColumnTotals& t) {
    auto line = [&](int row, const char* label, int k) {
      double sum = k < 0 ? t.total() : t.sum[k];
      long n = k < 0 ? t.records() : t.count[k];
      // With no records in a class the average is left blank, which also avoids dividing by zero.
      std::string avg = n ? amount(sum / static_cast<double>(n), dec) : std::string(15, ' ');
      tk.term().say(win->clientRow + row, win->clientCol,
                    std::string(label) + amount(sum, dec) + "  " + counted(n) + "  " + avg);
    };
    line(0, "TOTAL:        ", -1);
    tk.term().say(win->clientRow + 1, win->clientCol, std::string(61, '-'));
    line(2, "d.c. pozitive ", 2);
    line(3, "     negative ", 0);
    tk.term().say(win->clientRow + 4, win->clientCol,
                  "     zero     " + std::string(17, ' ') + counted(t.count[1]));
  };
  ColumnTotals t = sumColumn(tk, w, s->active, show);
  show(t);
  // After Esc the box closes at once; otherwise it waits so that the figures can be read.
  if (!t.aborted) waitAnyKey(tk);
}

void hfNumCol(Toolkit& tk, Window& w) {
  auto s = stateOf(&w);
  if (!s) return;
  int top = std::max(w.bottom - 6, 4);
  auto win = tk.newWindow("mO", top, tk.wLeft(41), top + 4, tk.wRight(41), std::nullopt, w.palette);
  WindowScope scope(tk, win);
  auto show = [&](const ColumnTotals& t) {
    tk.term().say(win->clientRow + 1, win->clientCol + 2,
                  std::string(text::kSelectedCount) +
                      transform(Value::num(static_cast<double>(t.records())), "999,999,999"));
  };
  // The column does not matter for the result, since just the number of records is shown; it only
  // has to be a valid one.
  ColumnTotals t = sumColumn(tk, w, std::max(s->active, 1), show);
  show(t);
  if (!t.aborted) waitAnyKey(tk);
}

void handBack(Toolkit& tk, const std::string& value, bool enter) {
  // Goes ahead of the text: in a browse's filter it clears what stood there, so the value replaces
  // the old filter instead of being added to it.
  tk.term().stuff(key::CtrlY);
  tk.term().stuffText(value);
  if (enter) tk.term().stuff(key::Enter);
}

// ---- Filter matches ----------------------------------------------------------------

namespace {
std::string trimmed(const std::string& s) {
  auto b = s.find_first_not_of(' ');
  auto e = s.find_last_not_of(' ');
  return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}
// A sign typed without a value yet lets the records pass, so the list does not go empty between
// the sign and the first digit or letter.
bool loneSign(const std::string& f) {
  return f.size() == 1 && std::string("<=#>~-").find(f[0]) != std::string::npos;
}
// Compares position by position over the filter's length; what follows in the value is ignored.
// With any as a point, A.C accepts ABCD and refuses ABD. A nonBlank of 0 switches that second sign
// off.
bool wildPrefix(const std::string& v, const std::string& f, char any, char nonBlank) {
  if (v.size() < f.size()) return false;
  for (std::size_t i = 0; i < f.size(); ++i) {
    if (f[i] == any) continue;
    if (nonBlank && f[i] == nonBlank) {
      if (v[i] == ' ') return false;
      continue;
    }
    if (f[i] != v[i]) return false;
  }
  return true;
}
std::string upper(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
}  // namespace

bool hFdot(const Value& v, const std::string& f) {
  return loneSign(f) || wildPrefix(valueText(v, ""), f, '.', 0);
}

// Here * stands for any character and # for one that is not a blank, so 12# accepts 123 and
// refuses 12 followed by a space.
bool hFcar(const Value& v, const std::string& f) {
  return loneSign(f) || wildPrefix(valueText(v, ""), f, '*', '#');
}

// Works on the date as dtoc() writes it, so points in the filter skip positions of that text.
bool hFdate(const Value& v, const std::string& f) {
  return loneSign(f) || wildPrefix(dtoc(v.date()), f, '.', 0);
}

bool hFnum(const Value& v, const std::string& f) {
  if (loneSign(f)) return true;
  if (f.empty()) return true;
  char op = f[0];
  std::string rest = f;
  // The sign is cut off and the rest is the number: <10 accepts 9. A filter that starts with a
  // digit or a minus is kept whole and means equal. Another first character matches nothing.
  if (op == '<' || op == '=' || op == '#' || op == '>')
    rest = f.substr(1);
  else if (std::isdigit(static_cast<unsigned char>(op)) || op == '-')
    op = '=';
  else
    return false;
  rest = trimmed(rest);
  // A sign followed by blanks alone still counts as unfinished and lets the record pass.
  if (rest.empty()) return true;
  double x = std::strtod(rest.c_str(), nullptr), n = v.num();
  switch (op) {
    case '<':
      return n < x;
    case '>':
      return n > x;
    case '#':
      return n != x;
    default:
      return n == x;
  }
}

bool hFeqne(const Value& v, const std::string& f) {
  if (loneSign(f)) return true;
  std::string s = valueText(v, "");
  // After = or # the whole value is compared, without its outer blanks; otherwise the filter is a
  // prefix. AB accepts ABC, while =AB accepts AB alone.
  if (!f.empty() && (f[0] == '=' || f[0] == '#')) {
    std::string t = f.substr(1);
    std::string val = trimmed(s);
    // Padding the value makes blanks typed at the end of the filter harmless: =AB with two blanks
    // still equals AB.
    if (val.size() < t.size()) val.resize(t.size(), ' ');
    bool eq = val == t;
    return f[0] == '=' ? eq : !eq;
  }
  return s.compare(0, f.size(), f) == 0;
}

// Searches anywhere in the text without regard to case: oil finds Olive oil, =oil does the same,
// and #oil leaves it out. The text after a sign is trimmed first, and with nothing left the record
// passes.
bool hFname(const Value& v, const std::string& f) {
  if (loneSign(f)) return true;
  std::string s = upper(valueText(v, ""));
  if (!f.empty() && (f[0] == '=' || f[0] == '#')) {
    std::string t = upper(trimmed(f.substr(1)));
    if (t.empty()) return true;
    bool in = s.find(t) != std::string::npos;
    return f[0] == '=' ? in : !in;
  }
  return s.find(upper(f)) != std::string::npos;
}

// Gives the smallest text above all texts that begin with c, for the seek in Walker::last(): AB
// gives AC, and A followed by character 255 gives B.
std::string nextStr(const std::string& c) {
  // Carry into the previous character when the last one is 255.
  std::string s = c;
  while (!s.empty() && static_cast<unsigned char>(s.back()) == 255) s.pop_back();
  // Either c was empty or it held nothing but characters 255, and no upper bound exists; last()
  // then goes to the bottom of the table.
  if (s.empty()) return s;
  s.back() = static_cast<char>(static_cast<unsigned char>(s.back()) + 1);
  return s;
}

}  // namespace qv::ui
