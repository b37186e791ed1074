// Browse windows: layout, filter-aware positioning, the pending moves and
// their stabiliser, and the loop.
//
// Layer: ui. See browse.h. The records on screen are remembered (their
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
#include "ui/browse/browse.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "platform/term/keys.h"
#include "platform/value/datefmt.h"
#include "platform/value/numfmt.h"
#include "ui/browse/browse_menu_hook.h"
#include "ui/toolkit/palette.h"
#include "ui/toolkit/texts.h"
#include "ui/toolkit/ui_runtime.h"
#include "ui/toolkit/window_states.h"

namespace qv::ui {
namespace {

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
  std::uint32_t cur = 0;
  bool filters = false, started = false;
  int headRow = 0, dataTop = 0, clientCol = 0, lastCol = 0, bottom = 0;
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
  bool dirty = false;  // the rows must be drawn again
  int keepRow = 0;     // row the highlight goes back to after a page
  bool watch = false;  // scans look at the keyboard
  long scanned = 0;    // records tested since the stabiliser started
  int pendingKey = 0;  // a key read while moves were pending
  int abortKey = 0;    // the key that interrupted the last scan
  bool pending() const { return jump || pages || lines || dirty; }
};

struct ScanAbort {
  int key;
};

WindowStates<BrowseState>& states() {
  static WindowStates<BrowseState> s;
  return s;
}
std::shared_ptr<BrowseState> stateOf(const Window* w) {
  return states().find(w);
}

FColumn* activeColumn(BrowseState& s) {
  if (s.active < 1 || s.active > static_cast<int>(s.cols.size())) return nullptr;
  return &s.cols[static_cast<std::size_t>(s.active - 1)];
}

// How long the active column's filter may grow: the value's length for the
// index-filter column (or one that becomes it), the heading's otherwise.
std::size_t filterLimit(const BrowseState& s, const FColumn& c, int column) {
  bool index = column == s.idx || (c.order > 0 && s.idx == 0);
  return index ? valueText(c.data(), "").size() : c.heading.size();
}

// Whether key k is a character the active column's filter takes now.
bool appendable(BrowseState& s, int k) {
  FColumn* act = activeColumn(s);
  if (!act) return false;
  int topCode = act->picture.find("@x") != std::string::npos ? 255 : 127;
  return k >= 32 && k <= topCode && act->match &&
         act->filter.size() < filterLimit(s, *act, s.active);
}

// ---- Keys during a scan -------------------------------------------------------

// Whether key k, read during a scan, needs the scan's result no longer.
bool abortsScan(BrowseState& s, int k) {
  if (k == key::Home) return s.jump != -1;
  if (k == key::End) return s.jump != 1;
  if (k == key::PgDn || k == key::PgUp || k == key::ctrl('L')) return true;
  if (s.tk->isExitKey(s.win, k)) return true;
  if (s.inMenu && (k == key::Left || k == key::Right)) return true;
  FColumn* act = activeColumn(s);
  if (!s.filters || !act) return false;
  if (k == key::CtrlLeft || k == key::CtrlRight) return true;
  if ((k == key::CtrlY || k == key::Backspace) && !act->filter.empty()) return true;
  return appendable(s, k);
}

// What a key does to a scan. Returns false when the key is kept for later
// (a key read before the scan that neither queues nor interrupts, unless
// the scan lock is on).
bool keyDuringScan(BrowseState& s, int k, bool keepOthers) {
  if (k == key::MouseMove || k == key::LeftDown || k == key::LeftDouble || k == key::LeftUp)
    return !keepOthers;  // ignored
  if (k == key::ctrl('N')) {
    s.scanLock = !s.scanLock;
    return true;
  }
  if (s.scanLock) {  // only Esc interrupts; every other key beeps
    if (k == key::Esc) throw ScanAbort{k};
    s.tk->beepKey();
    return true;
  }
  if (k == key::Up || k == key::WheelForward) {
    --s.lines;
    return true;
  }
  if (k == key::Down || k == key::WheelBack) {
    ++s.lines;
    return true;
  }
  if (abortsScan(s, k)) throw ScanAbort{k};
  if (keepOthers) return false;
  s.tk->beepKey();
  return true;
}

// Called for every record a scan tests.
void watchKeys(BrowseState& s) {
  if (!s.watch || ++s.scanned < kWatchAfter || s.scanned % kWatchEvery) return;
  if (int k = s.pendingKey) {
    s.pendingKey = 0;
    if (!keyDuringScan(s, k, true)) s.pendingKey = k;
  }
  auto e = s.tk->term().read(0);
  if (e) keyDuringScan(s, e->code, false);
}

// ---- Positioning over the filters and the index range ----------------------

// "Asteptati !" on the message line while a long search runs.
class WaitNote {
 public:
  explicit WaitNote(BrowseState& s) : s_(s) {}
  void skipped() {
    if (++n_ != kWaitNoteAfter + 1 || !s_.tk) return;
    auto& t = s_.tk->term();
    row_ = t.maxRow();
    image_ = t.save(row_, 0, row_, t.maxCol());
    Value wait = s_.tk->getVar("H_MESWAIT");
    s_.tk->mesHlp(wait.isText() ? wait.str() : std::string(ui::text::kWait));
    t.flush();  // seen at once, even inside a batched redraw
    shown_ = true;
  }
  ~WaitNote() {
    if (shown_) s_.tk->term().restore(row_, 0, row_, s_.tk->term().maxCol(), image_);
  }
  WaitNote(const WaitNote&) = delete;
  WaitNote& operator=(const WaitNote&) = delete;

 private:
  BrowseState& s_;
  long n_ = 0;
  bool shown_ = false;
  int row_ = 0;
  std::string image_;
};

struct Walker {
  BrowseState& s;
  WaitNote* note = nullptr;  // counts the records skipped over, when set
  table::Table& t() { return *s.t; }
  const std::string* prefix() {
    if (s.idx <= 0) return nullptr;
    const auto& f = s.cols[static_cast<std::size_t>(s.idx - 1)].filter;
    return f.empty() ? nullptr : &f;
  }
  // The current record against the index range: <0 before it, 0 inside, >0 past it.
  int rangeSide() {
    const std::string* f = prefix();
    if (!f) return 0;
    std::string v = valueText(s.cols[static_cast<std::size_t>(s.idx - 1)].data(), "");
    return v.compare(0, f->size(), *f);
  }
  bool inRange() { return rangeSide() == 0; }
  bool matches() {
    watchKeys(s);
    for (auto& c : s.cols)
      if (c.match && !c.filter.empty() && !c.match(c.data(), c.filter)) return false;
    return true;
  }
  // goTo() lands on any record: a deleted one is no longer shown while
  // deleted records are hidden.
  bool hidden() { return table::tableSettings().hideDeleted && t().deleted(); }
  bool passes() { return !t().eof() && !hidden() && inRange() && matches(); }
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
    std::uint32_t from = t().recNo();
    while (step(dir)) {
      if (!inRange()) break;
      if (matches()) return true;
      if (note) note->skipped();
    }
    go(from);
    return false;
  }
  std::uint32_t first() {
    ++s.reads;
    WaitNote note(s);
    if (const std::string* f = prefix())
      t().seek(Value::chr(*f), table::SeekMode::Soft);
    else
      t().goTop();
    while (!t().eof() && inRange() && !matches()) {
      note.skipped();
      if (!step(1)) break;
    }
    return passes() ? t().recNo() : 0;
  }
  std::uint32_t last() {
    ++s.reads;
    WaitNote note(s);
    const std::string* f = prefix();
    std::string next = f ? nextStr(*f) : std::string();
    if (f && !next.empty()) {
      t().seek(Value::chr(next), table::SeekMode::Soft);
      if (t().eof()) {
        ++s.reads;
        t().goBottom();
      } else if (!step(-1)) {
        return 0;
      } else if (t().bof()) {
        return passes() ? t().recNo() : 0;
      }
    } else {
      t().goBottom();
    }
    while (!t().eof() && inRange() && !matches()) {
      note.skipped();
      std::uint32_t before = t().recNo();
      if (!step(-1) || t().recNo() == before) return 0;
    }
    return passes() ? t().recNo() : 0;
  }
};

// ---- Drawing -------------------------------------------------------------------

std::string rowText(BrowseState& s) {
  std::string line(static_cast<std::size_t>(std::max(s.lastCol - s.clientCol + 1, 0)), ' ');
  bool del = s.t->deleted();
  bool firstCol = true;
  for (auto& c : s.cols) {
    if (c.has('N')) continue;
    if (!firstCol && c.offset > 0 && c.offset - 1 < static_cast<int>(line.size()))
      line[static_cast<std::size_t>(c.offset - 1)] = del ? '*' : ' ';
    firstCol = false;
    std::string v = valueText(c.data ? c.data() : Value(), c.picture);
    v.resize(c.heading.size(), ' ');
    for (std::size_t i = 0;
         i < v.size() && c.offset + static_cast<int>(i) < static_cast<int>(line.size()); ++i)
      line[static_cast<std::size_t>(c.offset) + i] = v[i];
  }
  return line;
}

void putLine(Toolkit& tk, BrowseState& s, int row, std::optional<bool> lit = std::nullopt) {
  if (row < 1 || row > s.visible) return;
  auto& t = tk.term();
  int screen = s.dataTop + row - 1;
  bool hl = lit.value_or(row == s.hl);
  if (row <= static_cast<int>(s.texts.size()))
    t.sayAttr(screen, s.clientCol, s.texts[static_cast<std::size_t>(row - 1)],
              tk.attrOf(hl ? kSelected : kNormal));
  else
    t.sayAttr(screen, s.clientCol,
              std::string(static_cast<std::size_t>(s.lastCol - s.clientCol + 1), ' '),
              tk.attrOf(kNormal));
}

void refrAll(Toolkit& tk, BrowseState& s) {
  WaitNote note(s);  // "Asteptati !" while a sparse filter is searched
  Walker wk{s, &note};
  s.rows.clear();
  s.texts.clear();
  auto& t = tk.term();
  t.beginUpdate();
  struct EndUpdate {
    term::Terminal& t;
    ~EndUpdate() { t.endUpdate(); }
  } end{t};
  if (s.cur) {
    wk.go(s.cur);
    if (!wk.passes()) {
      s.cur = wk.first();
      s.hl = 1;
    }
  }
  if (s.cur) {
    int back = 0;
    while (back < s.hl - 1 && wk.skipPass(-1)) ++back;
    do {
      s.rows.push_back(s.t->recNo());
      s.texts.push_back(rowText(s));
    } while (static_cast<int>(s.rows.size()) < s.visible && wk.skipPass(1));
    s.hl = back + 1;
    if (s.keepRow) s.hl = std::min(s.keepRow, static_cast<int>(s.rows.size()));
    s.keepRow = 0;
    s.cur = s.rows[static_cast<std::size_t>(s.hl - 1)];
    wk.go(s.cur);
  } else {
    s.hl = 0;
  }
  for (int r = 1; r <= s.visible; ++r) putLine(tk, s, r);
  s.dirty = false;
}

void refrFilter(Toolkit& tk, Window& w, BrowseState& s) {
  if (!s.filters) return;
  auto& t = tk.term();
  int row = w.bottom - 1, sep = w.bottom - 2;
  for (std::size_t i = 0; i < s.cols.size(); ++i) {
    auto& c = s.cols[i];
    if (c.has('N')) continue;
    std::string f = c.filter;
    f.resize(c.heading.size(), ' ');
    t.sayAttr(row, s.clientCol + c.offset, f, tk.attrOf(c.has('L') ? kLocked : kBright));
    std::string line(c.heading.size(), '\xC4');
    if (static_cast<int>(i) + 1 == s.idx) line[0] = tk.boxSD() ? '\xFB' : '\x1E';
    t.sayAttr(sep, s.clientCol + c.offset, line, tk.attrOf(kBorder));
  }
  if (FColumn* a = activeColumn(s))
    t.setPos(row, s.clientCol + a->offset +
                      static_cast<int>(std::min(a->filter.size(), a->heading.size())));
}

bool usable(const FColumn& c) {
  return !c.has('N') && !c.has('L');
}

// The index-filter column; switches the order when it changes.
bool chooseIndex(BrowseState& s) {
  int idx = 0;
  for (std::size_t i = 0; i < s.cols.size() && !idx; ++i)
    if (s.cols[i].order > 0 && !s.cols[i].filter.empty() && s.cols[i].order == s.t->order())
      idx = static_cast<int>(i + 1);
  for (std::size_t i = 0; i < s.cols.size() && !idx; ++i)
    if (s.cols[i].order > 0 && !s.cols[i].filter.empty()) idx = static_cast<int>(i + 1);
  if (!idx) {
    bool any = std::any_of(s.cols.begin(), s.cols.end(),
                           [](const FColumn& c) { return !c.filter.empty(); });
    if (!any && s.active > 0 && s.cols[static_cast<std::size_t>(s.active - 1)].order > 0)
      idx = s.active;
  }
  bool changed = idx != s.idx;
  s.idx = idx;
  if (idx) s.order = s.cols[static_cast<std::size_t>(idx - 1)].order;
  if (s.t->order() != s.order) s.t->setOrder(s.order);
  return changed;
}

void nextColumn(BrowseState& s, int delta) {
  int n = static_cast<int>(s.cols.size());
  for (int k = 1; k <= n; ++k) {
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

void hilite(Toolkit& tk, BrowseState& s, int oldRow) {
  putLine(tk, s, oldRow);
  putLine(tk, s, s.hl);
}

// ---- The moves, as the stabiliser applies them -----------------------------------
// Each changes the position first and draws afterwards; a scan they run may
// throw ScanAbort before the position changes.

void jumpMove(BrowseState& s) {
  Walker wk{s};
  if (s.jump < 0) {
    s.cur = wk.first();
    s.hl = s.cur ? 1 : 0;
  } else {
    s.cur = wk.last();
    s.hl = s.cur ? std::max(s.visible - 1, 1) : 0;
  }
  s.jump = 0;
  s.keepRow = 0;
  s.dirty = true;
}

// Down: false when it beeped (the queued lines are then dropped).
bool downMove(Toolkit& tk, BrowseState& s) {
  Walker wk{s};
  int n = static_cast<int>(s.rows.size());
  if (!s.cur || !s.hl) return tk.beepKey(), false;
  if (s.hl < n) {
    int old = s.hl++;
    s.cur = s.rows[static_cast<std::size_t>(s.hl - 1)];
    wk.go(s.cur);
    hilite(tk, s, old);
    return true;
  }
  wk.go(s.cur);
  if (wk.skipPass(1)) {
    int old = s.hl;
    s.rows.push_back(s.t->recNo());
    s.texts.push_back(rowText(s));
    s.cur = s.t->recNo();
    if (n < s.visible) {
      s.hl = n + 1;
      hilite(tk, s, old);
      return true;
    }
    s.rows.erase(s.rows.begin());
    s.texts.erase(s.texts.begin());
    tk.term().scroll(s.dataTop, s.clientCol, s.dataTop + s.visible - 1, s.lastCol, 1);
    putLine(tk, s, s.hl - 1);
    putLine(tk, s, s.hl);
    return true;
  }
  if (s.hl == s.visible && n == s.visible && s.visible > 1) {
    // The last record on the last row: one row up, an empty row below.
    s.rows.erase(s.rows.begin());
    s.texts.erase(s.texts.begin());
    s.hl--;
    for (int r = 1; r <= s.visible; ++r) putLine(tk, s, r);
    return true;
  }
  tk.beepKey();
  return false;
}

bool upMove(Toolkit& tk, BrowseState& s) {
  Walker wk{s};
  if (!s.cur || !s.hl) return tk.beepKey(), false;
  if (s.hl > 1) {
    int old = s.hl--;
    s.cur = s.rows[static_cast<std::size_t>(s.hl - 1)];
    wk.go(s.cur);
    hilite(tk, s, old);
    return true;
  }
  wk.go(s.cur);
  if (!wk.skipPass(-1)) return tk.beepKey(), false;
  s.cur = s.t->recNo();
  s.rows.insert(s.rows.begin(), s.cur);
  s.texts.insert(s.texts.begin(), rowText(s));
  if (static_cast<int>(s.rows.size()) > s.visible) {
    s.rows.pop_back();
    s.texts.pop_back();
  }
  tk.term().scroll(s.dataTop, s.clientCol, s.dataTop + s.visible - 1, s.lastCol, -1);
  putLine(tk, s, 1);
  putLine(tk, s, 2);
  return true;
}

void pageDownMove(Toolkit& tk, BrowseState& s) {
  Walker wk{s};
  int n = static_cast<int>(s.rows.size());
  if (!s.cur || !s.hl) return tk.beepKey();
  auto toLast = [&] {
    if (s.hl == n) {
      // The one-row scroll of Down at the last record, or a beep.
      downMove(tk, s);
      return;
    }
    int old = s.hl;
    s.hl = n;
    s.cur = s.rows.back();
    wk.go(s.cur);
    hilite(tk, s, old);
  };
  if (n < s.visible) return toLast();
  wk.go(s.rows.back());
  if (!wk.skipPass(1)) return toLast();
  s.keepRow = s.hl;
  s.cur = s.t->recNo();
  s.hl = 1;
  s.dirty = true;
}

void pageUpMove(Toolkit& tk, BrowseState& s) {
  Walker wk{s};
  if (!s.cur || !s.hl) return tk.beepKey();
  wk.go(s.rows.front());
  int moved = 0;
  std::uint32_t to = s.rows.front();
  while (moved < std::max(s.visible - 2, 1) && wk.skipPass(-1)) {
    ++moved;
    to = s.t->recNo();
  }
  if (!moved) {
    if (s.hl == 1) return tk.beepKey();
    int old = s.hl;
    s.hl = 1;
    s.cur = s.rows.front();
    wk.go(s.cur);
    return hilite(tk, s, old);
  }
  s.cur = to;
  s.hl = 1;
  s.keepRow = 0;
  s.dirty = true;
}

// Applies the queue: the jump, the pages, one redraw when needed, the
// lines. With watch, scans look at the keyboard and a key may interrupt
// them: then false, with the key in abortKey and the rest still queued.
bool stabilise(Toolkit& tk, BrowseState& s, bool watch) {
  OrderScope scope(s);
  s.watch = watch;
  s.scanned = 0;
  try {
    if (s.jump) jumpMove(s);
    while (s.pages) {
      if (s.dirty) refrAll(tk, s);
      int dir = s.pages > 0 ? 1 : -1;
      s.pages -= dir;
      try {
        dir > 0 ? pageDownMove(tk, s) : pageUpMove(tk, s);
      } catch (const ScanAbort&) {
        s.pages += dir;
        throw;
      }
    }
    if (s.dirty) refrAll(tk, s);
    while (s.lines) {
      int dir = s.lines > 0 ? 1 : -1;
      s.lines -= dir;
      try {
        if (!(dir > 0 ? downMove(tk, s) : upMove(tk, s))) s.lines = 0;
      } catch (const ScanAbort&) {
        s.lines += dir;
        throw;
      }
    }
  } catch (const ScanAbort& a) {
    s.watch = false;
    s.abortKey = a.key;
    s.dirty = true;  // rows may be half drawn
    if (s.cur) s.t->goTo(s.cur);
    return false;
  }
  s.watch = false;
  return true;
}

// Queues a jump; moves queued before it are superseded.
void queueJump(BrowseState& s, int dir) {
  s.jump = dir;
  s.pages = 0;
  s.lines = 0;
}

}  // namespace

std::string valueText(const Value& v, const std::string& picture) {
  if (picture.empty()) {
    if (v.isText()) return v.str();
    if (v.isDate()) return dtoc(v.date());
    if (v.isLogical()) return v.logical() ? "T" : "F";
    if (v.isNum()) return strDefault(v);
  }
  return transform(v, picture);
}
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

FColumn fieldColumn(table::Table& t, const std::string& heading, const std::string& name,
                    MatchFn match, int order, std::string flags) {
  int pos = t.fieldPos(name);
  return newFColumn(
      heading, [&t, pos] { return t.get(pos); }, {}, std::move(flags), std::move(match), {}, order);
}

// ---- The window -----------------------------------------------------------------

WindowRef browseKeysPage(Toolkit& tk, const Window& w) {
  auto s = stateOf(&w);
  std::vector<std::string> lines{"\x18, \x19       - linie  sus, jos",
                                 "Home, End  - prima, ultima linie", "PgUp, PgDn - pagina sus, jos",
                                 "Ctrl L     - rescriere ecran"};
  if (s && s->filters)
    lines.insert(
        lines.end(),
        {"", "F1         - ajutor completare filtru", "Ctrl \x1A     - coloana dreapta",
         "Ctrl \x1B     - coloana stinga", "caracter   - adaugare caracter la filtru",
         "BackSpace  - stergere ult. caracter din filtru", "Ctrl Y     - stergere filtru",
         "Ctrl T     - insumare coloana selectata", "Alt T      - continut coloana selectata"});
  auto keys = tk.newMessage("O", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                            std::string(text::kBrowseKeysTitle), Value::chr("HELP"), lines);
  tk.setFuncKey(keys.get(), Key{key::ShiftF1, "", nullptr});
  return keys;
}

void browseKeyHelp(Toolkit& tk, Window& w) {
  static int lastPage = 1;
  std::vector<WindowRef> pages{tk.hlpExitKeys(w), browseKeysPage(tk, w), tk.hlpFuncKeys(w)};
  tk.pMessages(pages, lastPage);
}

WindowRef newFileWindow(Toolkit& tk, std::string flags, int top, std::optional<int> left,
                        std::optional<int> bottom, std::optional<int> right,
                        std::optional<std::string> title, Value palette, std::vector<FColumn> cols,
                        table::Table& t, int activeColumn, int highlight) {
  if (flags.find('f') == std::string::npos) flags += 'f';
  auto s = std::make_shared<BrowseState>();
  s->t = &t;
  s->tk = &tk;
  s->order = t.order();
  s->tableFilter = t.filterText();
  s->cols = std::move(cols);
  int off = 0;
  for (auto& c : s->cols) {
    if (c.has('N')) continue;
    c.offset = off;
    off += static_cast<int>(c.heading.size()) + 1;
    if (!c.match) c.filter.clear();
    if (c.match) s->filters = true;
  }
  // Centred when no column is given; a layout wider than the screen starts
  // at its left edge and is clipped on the right.
  int l = left.value_or(std::max(0, (tk.maxCol() - off) / 2));
  int r = std::min(std::max(right.value_or(0), l + off), tk.maxCol());
  int b = bottom.value_or(tk.maxRow() - 2);
  auto w = tk.newWindow(std::move(flags), top, l, b, r, std::move(title), std::move(palette));
  states().add(w.get(), s);
  s->win = w.get();
  s->active = std::clamp(activeColumn, 1, std::max<int>(1, static_cast<int>(s->cols.size())));
  if (!s->cols.empty() && !usable(s->cols[static_cast<std::size_t>(s->active - 1)]))
    nextColumn(*s, 1);
  s->hl = std::max(highlight, 1);
  s->cur = t.eof() ? 0 : t.recNo();
  s->visible = b - top - 3 - (s->filters ? 2 : 0) - (w->title ? 2 : 0);
  w->postDraw = [s](Toolkit& tk, Window& win) {
    OrderScope scope(*s);
    auto& term = tk.term();
    s->headRow = win.clientRow;
    s->clientCol = win.clientCol;
    s->lastCol = win.framed() ? win.right - 1 : win.right;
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
    if (s->filters) chooseIndex(*s);
    if (!s->started && !s->cur) queueJump(*s, -1);
    s->started = true;
    s->dirty = true;
    // A long search (a queue left by an interrupted scan) gives way to keys
    // here too; the loop then takes the key that interrupted it.
    stabilise(tk, *s, true);
    refrFilter(tk, win, *s);
    term.setShape(s->filters ? 1 : 0);
    win.zones = std::vector<MouseZone>{
        MouseZone{"L", s->dataTop, s->clientCol, s->dataTop + s->visible - 1, s->lastCol}};
    // The filter cell of each visible, unlocked column, by column number.
    for (std::size_t i = 0; s->filters && i < s->cols.size(); ++i) {
      const FColumn& c = s->cols[i];
      if (!usable(c)) continue;
      int from = s->clientCol + c.offset;
      win.zones->push_back(MouseZone{"F", win.bottom - 2, from, win.bottom,
                                     from + static_cast<int>(c.heading.size()) - 1,
                                     Value::num(static_cast<double>(i + 1))});
    }
    if (tk.mExit(win))
      win.zones->push_back(MouseZone{"X", win.top, win.right - 3, win.top, win.right - 1});
    std::vector<Toolkit::Button> buttons{{"?", "Help"}};
    if (s->filters) buttons.push_back({"h", "F1"});
    for (Toolkit::Button b : std::initializer_list<Toolkit::Button>{{"f", "Fx"},
                                                                    {"A", "|<"},
                                                                    {"U", "<<"},
                                                                    {"u", "<"},
                                                                    {"d", ">"},
                                                                    {"D", ">>"},
                                                                    {"Z", ">|"}})
      buttons.push_back(b);
    if (!s->inMenu) buttons.push_back({"S", "Enter"});
    buttons.push_back({"x", "Esc"});
    tk.bld24MZones(*win.zones, buttons);
    // With a mouse the buttons stand in for the bottom line.
    if (!tk.mPresent()) {
      std::string line = "Shift F1-ajutor, ";
      if (s->filters) line += "F1-ajutor filtru, ";
      if (tk.isFuncKey(&win, key::F10)) line += "F10-meniu, ";
      if (tk.isExitKey(&win, key::Enter)) line += "ENTER-acceptare, ";
      win.bottomLine = line + "ESC-revenire";
    }
    win.clientRow = s->dataTop;  // the client origin is the first data row
  };
  w->run = [](Toolkit& tk, Window& win) { return runFileWindow(tk, win); };
  tk.setExitKey(w.get(), Key{key::Esc, text::kEscBrowse,
                             [](Toolkit&, const KeyCall&) { return Value::logical(false); }});
  if (s->filters)
    tk.setFuncKey(w.get(), Key{key::F1, text::kF1Browse, [](Toolkit& t, const KeyCall& c) {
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
                      if (c.window) browseKeyHelp(t, *c.window);
                      return Value();
                    }});
  addBrowseMenuKey(tk, *w);  // F10: the operations menu, when one is installed
  return w;
}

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

void setInTableScreen(Window& w, bool on, const WindowRef& bar) {
  if (auto s = stateOf(&w)) {
    s->inMenu = on;
    s->bar = on ? bar : nullptr;
  }
}

std::vector<FColumn>* browseColumns(Window& w) {
  auto s = stateOf(&w);
  return s ? &s->cols : nullptr;
}

// ---- Moves ------------------------------------------------------------------------
// Called directly (by callers and formulas) a move is queued and applied at
// once, without looking at the keyboard.

namespace {

template <class F>
void queued(Toolkit& tk, Window& w, F&& queue) {
  withState(w, [&](BrowseState& s) {
    queue(s);
    stabilise(tk, s, false);
  });
}

}  // namespace

void hfRefrAll(Toolkit& tk, Window& w) {
  queued(tk, w, [](BrowseState& s) { s.dirty = true; });
}

void hfHome(Toolkit& tk, Window& w) {
  queued(tk, w, [](BrowseState& s) { queueJump(s, -1); });
}

void hfEnd(Toolkit& tk, Window& w) {
  queued(tk, w, [](BrowseState& s) { queueJump(s, 1); });
}

void hfDown(Toolkit& tk, Window& w) {
  queued(tk, w, [](BrowseState& s) { ++s.lines; });
}

void hfUp(Toolkit& tk, Window& w) {
  queued(tk, w, [](BrowseState& s) { --s.lines; });
}

void hfPageDown(Toolkit& tk, Window& w) {
  queued(tk, w, [](BrowseState& s) { ++s.pages; });
}

void hfPageUp(Toolkit& tk, Window& w) {
  queued(tk, w, [](BrowseState& s) { --s.pages; });
}

void hfRefrPos(Toolkit& tk, Window& w, std::uint32_t record) {
  queued(tk, w, [&](BrowseState& s) {
    queueJump(s, 0);
    s.cur = record;
    if (!s.hl) s.hl = 1;
    s.dirty = true;
  });
}

void hfRefrCurrent(Toolkit& tk, Window& w) {
  queued(tk, w, [&](BrowseState& s) {
    Walker wk{s};
    s.dirty = true;
    if (!s.cur) return;
    wk.go(s.cur);
    if (!wk.passes()) {
      if (!wk.skipPass(1) && !wk.skipPass(-1)) {
        s.cur = 0;
        s.hl = 0;
        return;
      }
      s.cur = s.t->recNo();
    }
  });
}

bool hfStabilize(Toolkit& tk, Window& w, bool inside) {
  return withState(w, [&](BrowseState& s) {
    bool done = stabilise(tk, s, true);
    if (!done && s.abortKey) {
      tk.term().stuff(s.abortKey);  // the caller's loop reads it next
      s.abortKey = 0;
    }
    if (inside) refrFilter(tk, w, s);
    return done;
  });
}

bool browseStable(const Window& w) {
  auto s = stateOf(&w);
  return !s || !s->pending();
}

// ---- Positioning without the view ----------------------------------------------------

bool hfGoTop(Window& w) {
  return withState(w, [](BrowseState& s) { return Walker{s}.first() != 0; });
}

bool hfGoBottom(Window& w) {
  return withState(w, [](BrowseState& s) { return Walker{s}.last() != 0; });
}

long hfSkip(Window& w, long n) {
  return withState(w, [n](BrowseState& s) {
    Walker wk{s};
    long moved = 0;
    int dir = n < 0 ? -1 : 1;
    while (moved != n && wk.skipPass(dir)) moved += dir;
    return moved;
  });
}

bool hfBof(Window& w) {
  return withState(w, [](BrowseState& s) {
    Walker wk{s};
    return s.t->bof() || (!s.t->eof() && wk.rangeSide() < 0);
  });
}

bool hfEof(Window& w) {
  return withState(w, [](BrowseState& s) {
    Walker wk{s};
    return s.t->eof() || wk.rangeSide() > 0;
  });
}

bool hfFilter(Toolkit& tk, Window& w, bool keys) {
  return withState(w, [&](BrowseState& s) {
    Walker wk{s};
    if (!keys) return !s.t->eof() && wk.matches();
    // One look at the keyboard: a key that interrupts the scan goes back to
    // the keyboard buffer and the record is taken as failing.
    s.watch = true;
    s.scanned = (kWatchAfter + kWatchEvery - 1) / kWatchEvery * kWatchEvery - 1;  // look now
    bool pass = false;
    try {
      pass = !s.t->eof() && wk.matches();
    } catch (const ScanAbort& a) {
      tk.term().stuff(a.key);
    }
    s.watch = false;
    return pass;
  });
}

// ---- Drawing ---------------------------------------------------------------------------

void hfHilite(Toolkit& tk, Window& w, bool on) {
  withState(w, [&](BrowseState& s) { putLine(tk, s, s.hl, on); });
}

void hfPutLine(Toolkit& tk, Window& w, int row) {
  withState(w, [&](BrowseState& s) {
    if (row < 1 || row > s.visible) return;
    // The row shows the table's current record.
    if (!s.t->eof()) {
      std::size_t i = static_cast<std::size_t>(row - 1);
      if (s.rows.size() < i + 1) {
        s.rows.resize(i + 1, 0);
        s.texts.resize(i + 1,
                       std::string(static_cast<std::size_t>(s.lastCol - s.clientCol + 1), ' '));
      }
      s.rows[i] = s.t->recNo();
      s.texts[i] = rowText(s);
    }
    putLine(tk, s, row);
  });
}

void hfRefrFilt(Toolkit& tk, Window& w) {
  withState(w, [&](BrowseState& s) { refrFilter(tk, w, s); });
}

void hfNextCol(Toolkit& tk, Window& w, int delta) {
  queued(tk, w, [&](BrowseState& s) {
    nextColumn(s, delta < 0 ? -1 : 1);
    if (chooseIndex(s)) queueJump(s, -1);
    refrFilter(tk, w, s);
  });
}

void hfSameCol(Toolkit& tk, Window& w) {
  queued(tk, w, [&](BrowseState& s) {
    if (FColumn* a = activeColumn(s); a && !usable(*a)) nextColumn(s, 1);
    if (chooseIndex(s)) queueJump(s, -1);
    refrFilter(tk, w, s);
  });
}

bool scanLocked(const Window& w) {
  auto s = stateOf(&w);
  return s && s->scanLock;
}

// ---- Alt-T ---------------------------------------------------------------------------------

namespace {
constexpr char kContentsCommand[] = "X_CONT";

// Whether the command table lists a usable X_CONT (through the command
// store's functions, when the program has them).
bool contentsCommand(Runtime& rt) {
  if (!rt.registry().find("GCMD_LIST") || !rt.registry().find("GCMD_EXEC")) return false;
  std::vector<Value> args{Value::chr(kContentsCommand)};
  Value list = rt.callFunction("GCMD_LIST", args);
  if (!list.isArray()) return false;
  for (const auto& c : list.arrayRef()->items) {
    if (!c.isArray() || c.arrayRef()->items.empty() || !c.arrayRef()->items[0].isText()) continue;
    std::string code = c.arrayRef()->items[0].str();
    code.erase(code.find_last_not_of(' ') + 1);
    if (code == kContentsCommand) return true;
  }
  return false;
}
}  // namespace

void hfContents(Toolkit& tk, Window& w) {
  auto s = stateOf(&w);
  if (!s) return;
  FColumn* act = activeColumn(*s);
  if (act && act->data && act->data().isNum()) return hfSumCol(tk, w);
  Runtime* rt = runtimeOf(tk);
  if (rt && contentsCommand(*rt)) {
    // The command finds the browse as the active window.
    std::vector<Value> args{Value::chr(kContentsCommand)};
    rt->callFunction("GCMD_EXEC", args);
    return;
  }
  tk.beepKey();
}

// ---- The loop -----------------------------------------------------------------------

namespace {

enum class MouseResult { Handled, Close, Accept, Pass };

// Queues the lines that bring the highlight to data row `target` (1-based),
// never past the last record shown.
void highlightRow(BrowseState& s, int target) {
  if (!s.hl) return;
  target = std::clamp(target, 1, std::max<int>(1, static_cast<int>(s.rows.size())));
  s.lines += target - s.hl;
}

MouseResult browseMouse(Toolkit& tk, Window& w, BrowseState& s, int k) {
  bool click = k == key::LeftDown || k == key::LeftDouble;
  auto button = [&](const char* id) { return click && tk.mZone(&w, id); };
  if (button("X") || button("x")) return MouseResult::Close;
  if (button("S")) return MouseResult::Accept;
  if (button("f")) {
    tk.fx(&w);
    return MouseResult::Handled;
  }
  if (button("?")) {
    browseKeyHelp(tk, w);
    return MouseResult::Handled;
  }
  if (button("h")) {
    Key f1;
    if (tk.isFuncKey(&w, key::F1, &f1) && f1.action) f1.action(tk, KeyCall{&w, "", 0, ""});
    return MouseResult::Handled;
  }
  struct Move {
    const char* id;
    void (*queue)(BrowseState&);
  } moves[] = {{"A", [](BrowseState& b) { queueJump(b, -1); }},
               {"Z", [](BrowseState& b) { queueJump(b, 1); }},
               {"u", [](BrowseState& b) { --b.lines; }},
               {"d", [](BrowseState& b) { ++b.lines; }},
               {"U", [](BrowseState& b) { --b.pages; }},
               {"D", [](BrowseState& b) { ++b.pages; }}};
  for (const auto& m : moves)
    if (button(m.id)) {
      m.queue(s);
      return MouseResult::Handled;
    }
  int row = tk.term().mouseRow(), col = tk.term().mouseCol();
  bool inData =
      row >= s.dataTop && row < s.dataTop + s.visible && col >= s.clientCol && col <= s.lastCol;
  if (click && inData) {
    highlightRow(s, row - s.dataTop + 1);
    return k == key::LeftDouble ? MouseResult::Pass : MouseResult::Handled;
  }
  // The button held above or below the rows scrolls one line per event.
  if ((k == key::MouseMove || k == 0) && tk.mLeftDown() && col >= s.clientCol && col <= s.lastCol) {
    if (row < s.dataTop && row > w.top) --s.lines;
    if (row >= s.dataTop + s.visible && row < w.bottom - (s.filters ? 2 : 0)) ++s.lines;
    return MouseResult::Handled;
  }
  if (k == key::RightDown && inData) {
    Key f10;
    if (tk.isFuncKey(&w, key::F10, &f10) && f10.action) f10.action(tk, KeyCall{&w, "", 0, ""});
    return MouseResult::Handled;
  }
  // A click on another column's filter cell makes it the active column; a
  // right click there opens its F1 help.
  bool right = k == key::RightDown;
  Toolkit::ZoneHit hit;
  if ((click || right) && s.filters && tk.mZone(&w, "F", &hit)) {
    int i = hit.value.isNum() ? static_cast<int>(hit.value.num()) : 0;
    if (i < 1 || i > static_cast<int>(s.cols.size())) return MouseResult::Handled;
    FColumn& c = s.cols[static_cast<std::size_t>(i - 1)];
    if (s.active != i) {
      s.active = i;
      if (chooseIndex(s)) queueJump(s, -1);
      refrFilter(tk, w, s);
    }
    if (right) {
      if (c.f1)
        c.f1(tk, c);
      else
        tk.beepKey();
    }
    return MouseResult::Handled;
  }
  // A click held elsewhere in the window drags it, unless the window is
  // fixed ("*", as on a table screen).
  bool inWindow = row >= w.top && row <= w.bottom && col >= w.left && col <= w.right;
  if (k == key::LeftDown && inWindow && !w.has('*') && tk.mLeftDown()) {
    BrowseState* p = &s;
    tk.moveWindow(w.shared_from_this(), [p](Window&, int dr, int dc) {
      p->headRow += dr, p->dataTop += dr, p->bottom += dr;
      p->clientCol += dc, p->lastCol += dc;
    });
    return MouseResult::Handled;
  }
  if (k == key::MouseMove && w.zones) tk.pMessMZone(*w.zones, &w);
  return k == key::LeftDouble ? MouseResult::Pass : MouseResult::Handled;
}

// Keys that only queue a move: read while moves are pending, they join
// the queue without waiting for the stabiliser.
bool queueKey(BrowseState& s, int k) {
  switch (k) {
    case key::Home:
      if (s.jump == -1) return false;
      queueJump(s, -1);
      return true;
    case key::End:
      if (s.jump == 1) return false;
      queueJump(s, 1);
      return true;
    case key::PgDn:
      ++s.pages;
      return true;
    case key::PgUp:
      --s.pages;
      return true;
    case key::Up:
    case key::WheelForward:
      --s.lines;
      return true;
    case key::Down:
    case key::WheelBack:
      ++s.lines;
      return true;
    case key::ctrl('L'):
      s.dirty = true;
      return true;
    case key::ctrl('N'):
      s.scanLock = !s.scanLock;
      return true;
    default:
      return false;
  }
}

// The key's action from the window's or the global key table, as the
// toolkit's key wait runs it.
bool runKeyAction(Toolkit& tk, Window& w, int k) {
  Key fk;
  if (!(tk.isFuncKey(&w, k, &fk) && fk.action) && !(tk.isGlobalKey(k, &fk) && fk.action))
    return false;
  KeyCall call;
  call.window = &w;
  if (tk.hooks().routine) call.routine = tk.hooks().routine();
  if (tk.hooks().line) call.line = tk.hooks().line();
  fk.action(tk, call);
  return true;
}

// The next key for the loop: a key an interrupted scan handed back, else
// one read while moves are pending (those that only queue are queued and
// the stabiliser runs between them), else a wait. Non-queue keys read
// while moves are pending wait for a full stabilisation, which a later key
// may still interrupt.
int nextKey(Toolkit& tk, Window& w, BrowseState& s) {
  for (;;) {
    if (int k = s.abortKey) {
      s.abortKey = 0;
      return k;
    }
    // An event replayed by whoever handed it over (slot 35 "A", the event
    // in slot 25) comes before the keyboard, once the browse is stable.
    if (w.handOver == "A") {
      w.handOver.clear();
      if (s.pending()) stabilise(tk, s, false);
      if (w.lastKey) return w.lastKey;
      continue;
    }
    if (!s.pending()) {
      w.funcKeysAllowed.reset();
      int k = s.pendingKey;
      s.pendingKey = 0;
      return k ? k : tk.xInkey(0);
    }
    w.funcKeysAllowed = false;  // slot 26: not stable
    if (!s.pendingKey) {
      int k = tk.xInkey(0.03);
      if (k && queueKey(s, k)) continue;
      if (k) {
        s.pendingKey = k;
        continue;
      }
    }
    stabilise(tk, s, true);
  }
}

}  // namespace

Value runFileWindow(Toolkit& tk, Window& w) {
  auto sp = stateOf(&w);
  if (!sp) return Value();
  BrowseState& s = *sp;
  if (!w.has('K') && !s.inMenu) tk.setVar("H_DOCOPEL", Value::chr("wfscroll"));
  OrderScope scope(s);
  if (s.t->filterText() != s.tableFilter) {
    s.tableFilter = s.t->filterText();
    queueJump(s, -1);
  }
  if (FColumn* a = activeColumn(s); a && a->has('L')) nextColumn(s, -1);
  refrFilter(tk, w, s);
  Value result;
  auto filterChanged = [&] {
    chooseIndex(s);
    queueJump(s, -1);
    refrFilter(tk, w, s);
  };
  for (;;) {
    int k = nextKey(tk, w, s);
    if (!k) continue;
    w.lastKey = k;
    if (key::isMouse(k) && k != key::WheelForward && k != key::WheelBack) {
      // Inside a table screen an event on a command of the bar belongs to
      // the bar: the browse ends with nothing and says so in slot 35.
      if (WindowRef bar = s.inMenu ? s.bar.lock() : nullptr; bar && tk.mZone(bar.get(), "M")) {
        w.handOver.assign(1, 'E');
        break;
      }
      MouseResult m = browseMouse(tk, w, s, k);
      if (m == MouseResult::Handled) continue;
      if (m == MouseResult::Close) return Value::logical(false);
      if (m == MouseResult::Accept) return Value::logical(true);
      // A double click: the highlight on the clicked row first; it takes
      // Enter's action when Enter is an exit key.
      stabilise(tk, s, false);
      tk.term().sleep(100);
      if (k == key::LeftDouble && !tk.isExitKey(&w, k) && tk.isExitKey(&w, key::Enter))
        w.lastKey = k = key::Enter;
    }
    if (queueKey(s, k)) continue;
    if (k == key::Home || k == key::End) {  // the same jump already pending
      tk.beepKey();
      continue;
    }
    if (runKeyAction(tk, w, k)) continue;
    if (s.inMenu && (k == key::Left || k == key::Right)) break;  // the bar moves
    if (s.inMenu && k == key::Enter) {
      hfRefrCurrent(tk, w);
      result = Value::logical(true);
      break;
    }
    Key ek;
    if (tk.isExitKey(&w, k, &ek)) {
      KeyCall call;
      call.window = &w;
      result = ek.action ? ek.action(tk, call) : Value::logical(k != key::Esc);
      break;
    }
    FColumn* act = activeColumn(s);
    if (k == key::ctrl('T') || k == key::alt('T')) {
      if (!act)
        tk.beepKey();
      else if (k == key::alt('T'))
        hfContents(tk, w);
      else if (act->data().isNum())
        hfSumCol(tk, w);
      else
        hfNumCol(tk, w);
      continue;
    }
    if (s.filters && act) {
      if (k == key::CtrlLeft || k == key::CtrlRight) {
        nextColumn(s, k == key::CtrlRight ? 1 : -1);
        if (chooseIndex(s)) queueJump(s, -1);
        refrFilter(tk, w, s);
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
      if (k >= 32 && k <= 255 && act->match) {
        if (!appendable(s, k)) {
          tk.beepKey();
          continue;
        }
        char c = static_cast<char>(k);
        if (!act->has('C') && k < 128) {
          c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        } else if (act->has('C') && !act->picture.empty()) {
          std::string through = transform(Value::chr(std::string(1, c)), act->picture);
          if (!through.empty()) c = through[0];
        }
        act->filter += c;
        filterChanged();
        continue;
      }
    }
    if (!key::isMouse(k)) tk.beepKey();
  }
  // Moves still queued (a scan Esc interrupted) wait for the next run.
  if (s.pendingKey) tk.term().stuff(s.pendingKey);  // read ahead, not ours
  s.pendingKey = 0;
  w.funcKeysAllowed.reset();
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
  std::uint32_t was = s->t->eof() ? 0 : s->t->recNo();
  long n = 0;
  for (std::uint32_t rec = wk.first(); rec; rec = wk.skipPass(1) ? s->t->recNo() : 0) {
    Value v = c.data();
    double x = v.isNum() ? v.num() : 0;
    int k = x < 0 ? 0 : x == 0 ? 1 : 2;
    r.sum[k] += x;
    ++r.count[k];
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

int pictureDecimals(const std::string& picture) {
  if (picture.empty() || picture.find_first_not_of("9.") != std::string::npos) return 2;
  std::size_t dot = picture.find('.');
  return dot == std::string::npos ? 0 : static_cast<int>(picture.size() - dot - 1);
}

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
  head = head.substr(
      head.find_first_not_of(' ') == std::string::npos ? 0 : head.find_first_not_of(' '));
  head.erase(head.find_last_not_of(' ') + 1);
  std::string title = "Suma " + std::string(head.size() < 32 ? 32 - head.size() : 0, ' ') +
                      head.substr(0, 32) + "   Nr.articole      Media ";
  int top = std::max(w.bottom - 11, 4), left = std::max(w.left + (w.right - w.left) / 2 - 31, 2);
  auto win = tk.newWindow("mO", top, left, top + 8, left + 62, title, w.palette);
  WindowScope scope(tk, win);
  auto show = [&](const ColumnTotals& t) {
    auto line = [&](int row, const char* label, int k) {
      double sum = k < 0 ? t.total() : t.sum[k];
      long n = k < 0 ? t.records() : t.count[k];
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
  ColumnTotals t = sumColumn(tk, w, std::max(s->active, 1), show);
  show(t);
  if (!t.aborted) waitAnyKey(tk);
}

void handBack(Toolkit& tk, const std::string& value, bool enter) {
  tk.term().stuff(key::CtrlY);
  tk.term().stuffText(value);
  if (enter) tk.term().stuff(key::Enter);
}

}  // namespace qv::ui
