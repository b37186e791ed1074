// Browse windows: their state, columns and window (layout, the heading
// drawn after the frame, keys and mouse zones), and the hand-back of a
// choice. The moves, positioning, drawing, keys, loop and totals are in the
// browse_*.cpp files beside it (see browse_state.h).
//
// Layer: ui. See browse.h.
#include "ui/browse/browse.h"

#include <algorithm>

#include "platform/term/keys.h"
#include "platform/value/datefmt.h"
#include "platform/value/numfmt.h"
#include "platform/value/settings.h"
#include "platform/value/text.h"
#include "ui/browse/browse_menu_hook.h"
#include "ui/browse/browse_state.h"
#include "ui/toolkit/palette.h"
#include "ui/toolkit/texts.h"

namespace qv::ui {
namespace browse_detail {

std::shared_ptr<BrowseState> stateOf(const Window* w) {
  return kindState<BrowseState>(w);
}

FColumn* activeColumn(BrowseState& s) {
  if (s.active < 1 || s.active > static_cast<int>(s.cols.size())) return nullptr;
  return &s.cols[static_cast<std::size_t>(s.active - 1)];
}

namespace {

// How long the active column's filter may grow: the value's length for the
// index-filter column (or one that becomes it), the heading's otherwise.
std::size_t filterLimit(const BrowseState& s, const FColumn& c, int column) {
  bool index = column == s.idx || (c.order > 0 && s.idx == 0);
  return index ? valueText(c.data(), "").size() : c.heading.size();
}

}  // namespace

// Whether key k is a character the active column's filter takes now.
bool appendable(BrowseState& s, int k) {
  FColumn* act = activeColumn(s);
  if (!act) return false;
  int topCode = act->picture.find("@x") != std::string::npos ? 255 : 127;
  return k >= 32 && k <= topCode && act->match &&
         act->filter.size() < filterLimit(s, *act, s.active);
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

}  // namespace browse_detail

using namespace browse_detail;

std::string valueText(const Value& v, const std::string& picture) {
  if (picture.empty()) {
    if (v.isText()) return v.str();
    if (v.isDate()) return dtoc(v.date());
    if (v.isLogical()) return v.logical() ? "T" : "F";
    if (v.isNum()) return strDefault(v);
  }
  return transform(v, picture);
}

std::string columnText(const Value& v, const std::string& picture, std::size_t width) {
  std::string text = valueText(v, picture);
  if (!v.isDate() || !picture.empty() || text.size() <= width) return text;
  // A date in a column too narrow for its century: the year in two digits
  // ("15/12/26"), never a year cut short.
  std::string format = runSettings().dateFormat;
  std::string lower = lowerAscii(format);
  if (auto at = lower.find("yyyy"); at != std::string::npos) format.erase(at, 2);
  return dtocFormat(v.date(), format);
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
    off += static_cast<int>(c.heading.size()) + 1;
    if (!c.match) c.filter.clear();
    if (c.match) s->filters = true;
  }
  // Centred when no column is given; a layout wider than the screen starts
  // at its left edge and pans (browse_pan.cpp).
  int l = left.value_or(std::max(0, (tk.maxCol() - off) / 2));
  int r = std::min(std::max(right.value_or(0), l + off), tk.maxCol());
  int b = bottom.value_or(tk.maxRow() - 2);
  auto w = tk.newWindow(std::move(flags), top, l, b, r, std::move(title), std::move(palette));
  s->room = w->framed() ? r - l - 1 : r - l + 1;
  layOut(*s);
  w->frame = [weak = std::weak_ptr<BrowseState>(s)](Toolkit& tk, Window& win,
                                                    std::string_view frame, std::string_view tees,
                                                    std::string_view) {
    tk.drawDefaultFrame(win, frame, tees);
    if (auto st = weak.lock()) {
      // The columns laid out for the window's width now: after a resize the
      // frame is drawn before the post-draw hook, and its tees must not
      // follow the columns of the width before.
      st->room = win.framed() ? win.right - win.left - 1 : win.right - win.left + 1;
      layOut(*st);
      drawBorderTees(tk, win, *st, tees);
    }
  };
  setKindState(*w, s);
  s->win = w.get();
  s->active = std::clamp(activeColumn, 1, std::max<int>(1, static_cast<int>(s->cols.size())));
  if (!s->cols.empty() && !usable(s->cols[static_cast<std::size_t>(s->active - 1)]))
    nextColumn(*s, 1);
  s->hl = std::max(highlight, 1);
  s->cur = t.eof() ? 0 : t.recNo();
  s->visible = b - top - 3 - (s->filters ? 2 : 0) - (w->title ? 2 : 0);
  s->height = b - top;
  w->postDraw = [s](Toolkit& tk, Window& win) {
    OrderScope scope(*s);
    s->headRow = win.clientRow;
    s->clientCol = win.clientCol;
    s->lastCol = win.framed() ? win.right - 1 : win.right;
    s->room = s->lastCol - s->clientCol + 1;
    s->dataTop = s->headRow + 2;
    s->bottom = win.bottom;
    // A window of another height (a resized screen): as many rows as it
    // now holds, never past its frame.
    if (win.bottom - win.top != s->height) {
      s->visible = std::max(s->visible + (win.bottom - win.top) - s->height, 1);
      s->height = win.bottom - win.top;
    }
    layOut(*s);
    if (!s->started && !s->cur) queueJump(*s, -1);
    // Opened on a record near the end: the rows above it fill the window.
    if (!s->started && s->cur) s->fillUp = true;
    s->started = true;
    drawInside(tk, win, *s);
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

void setBrowseColumns(Window& w, std::vector<FColumn> cols) {
  auto s = stateOf(&w);
  if (!s) return;
  s->cols = std::move(cols);
  s->pan = 0;
  layOut(*s);
}

void handBack(Toolkit& tk, const std::string& value, bool enter) {
  tk.term().stuff(key::CtrlY);
  tk.term().stuffText(value);
  if (enter) tk.term().stuff(key::Enter);
}

}  // namespace qv::ui
