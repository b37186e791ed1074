// Panning browse windows: the columns of a layout wider than its window.
// The leading key columns stay (the locked columns of a window filter and
// the first column after them when it leads an index order, while they
// take at most half the window); the others scroll by whole columns. A
// column is scrolled off on the left, drawn whole from its offset, or not
// drawn at all when it does not fit whole before the frame (the pan brings
// it in): a figure is never shown cut. Only a column wider than all the
// room it can ever have is drawn cut, a text one (see rowText). The inside
// of the window is drawn here too: at first (the post-draw hook) and again
// after each pan.
//
// Layer: ui. See browse_state.h; the keys that pan are in browse_loop.cpp.
#include <algorithm>

#include "platform/term/keys.h"
#include "ui/browse/browse_state.h"
#include "ui/toolkit/frames.h"
#include "ui/toolkit/palette.h"

namespace qv::ui::browse_detail {
// The room a text column needs at the frame to be drawn cut.
constexpr int kTextCutRoom = 10;

namespace {

int widthOf(const FColumn& c) {
  return static_cast<int>(c.heading.size());
}

// The visible columns (not hidden), by their place in s.cols.
std::vector<std::size_t> visibleColumns(const BrowseState& s) {
  std::vector<std::size_t> v;
  for (std::size_t i = 0; i < s.cols.size(); ++i)
    if (!s.cols[i].has('N')) v.push_back(i);
  return v;
}

// The leading columns kept on screen while the others pan.
int frozenCount(const BrowseState& s, const std::vector<std::size_t>& vis) {
  std::size_t n = 0;
  while (n < vis.size() && s.cols[vis[n]].has('L')) ++n;
  if (n < vis.size() && s.cols[vis[n]].order > 0) ++n;
  int width = 0;
  for (std::size_t i = 0; i < n; ++i) width += widthOf(s.cols[vis[i]]) + 1;
  // The rest must keep room to pan through.
  return width * 2 <= s.room && n < vis.size() ? static_cast<int>(n) : 0;
}

// The offset of scrolled column `k` (counted after the frozen ones) when the
// pan is `pan`; -1 when it is scrolled off.
int offsetAt(const BrowseState& s, const std::vector<std::size_t>& vis, int k, int pan) {
  if (k < pan) return -1;
  int off = 0;
  for (int i = 0; i < s.frozen; ++i) off += widthOf(s.cols[vis[static_cast<std::size_t>(i)]]) + 1;
  for (int j = pan; j < k; ++j)
    off += widthOf(s.cols[vis[static_cast<std::size_t>(s.frozen + j)]]) + 1;
  return off;
}

bool whollyAt(const BrowseState& s, const std::vector<std::size_t>& vis, int k, int pan) {
  const int off = offsetAt(s, vis, k, pan);
  return off >= 0 && off + widthOf(s.cols[vis[static_cast<std::size_t>(s.frozen + k)]]) <= s.room;
}

int scrolledCount(const BrowseState& s, const std::vector<std::size_t>& vis) {
  return static_cast<int>(vis.size()) - s.frozen;
}

// The least pan that shows the last column wholly (or it first).
int maxPan(const BrowseState& s, const std::vector<std::size_t>& vis) {
  const int n = scrolledCount(s, vis);
  if (n <= 0) return 0;
  int p = 0;
  while (p < n - 1 && !whollyAt(s, vis, n - 1, p)) ++p;
  return p;
}

// The active column's place among the scrolled columns; -1 when it is a
// frozen one or none.
int activeScrolled(const BrowseState& s, const std::vector<std::size_t>& vis) {
  for (std::size_t i = static_cast<std::size_t>(s.frozen); i < vis.size(); ++i)
    if (static_cast<int>(vis[i]) + 1 == s.active) return static_cast<int>(i) - s.frozen;
  return -1;
}

// After a pan: an active column no longer wholly shown gives way to the
// nearest usable one that is, on the side the view moved to.
void keepActiveShown(BrowseState& s, const std::vector<std::size_t>& vis, int dir) {
  const int k = activeScrolled(s, vis);
  if (k < 0 || whollyAt(s, vis, k, s.pan)) return;
  const int n = scrolledCount(s, vis);
  for (int j = dir > 0 ? 0 : n - 1; j >= 0 && j<n; j += dir> 0 ? 1 : -1) {
    const FColumn& c = s.cols[vis[static_cast<std::size_t>(s.frozen + j)]];
    if (usable(c) && whollyAt(s, vis, j, s.pan)) {
      s.active = static_cast<int>(vis[static_cast<std::size_t>(s.frozen + j)]) + 1;
      return;
    }
  }
}

bool setPan(BrowseState& s, const std::vector<std::size_t>& vis, int pan, int dir) {
  pan = std::clamp(pan, 0, maxPan(s, vis));
  if (pan == s.pan) return false;
  s.pan = pan;
  keepActiveShown(s, vis, dir);
  layOut(s);
  return true;
}

}  // namespace

void layOut(BrowseState& s) {
  const std::vector<std::size_t> vis = visibleColumns(s);
  s.frozen = frozenCount(s, vis);
  s.pan = std::clamp(s.pan, 0, maxPan(s, vis));
  for (std::size_t i = 0; i < vis.size(); ++i) {
    const int k = static_cast<int>(i) - s.frozen;
    int off = 0;
    if (k >= 0)
      off = offsetAt(s, vis, k, s.pan);
    else
      for (std::size_t j = 0; j < i; ++j) off += widthOf(s.cols[vis[j]]) + 1;
    // A column that does not fit whole is left out, with its heading and
    // its bar; only the first one past the frozen ones stays (cut) when it
    // is wider than the room it has, as no pan would ever show it whole.
    // A text column cut at the frame still reads (a name loses its tail,
    // never its value), so it stays when a fair part of it fits; a figure
    // is never cut.
    const FColumn& c = s.cols[vis[i]];
    const bool whole = off >= 0 && off + widthOf(c) <= s.room;
    const bool first = off >= 0 && (k == s.pan || (k < 0 && i == 0)) && off < s.room;
    const bool readable = off >= 0 && s.room - off >= std::min(widthOf(c), kTextCutRoom) &&
                          !(c.data && c.data().isNum());
    s.cols[vis[i]].offset = whole || first || readable ? off : -1;
  }
}

bool onScreen(const FColumn& c) {
  return !c.has('N') && c.offset >= 0;
}

bool cutAtEdge(const BrowseState& s, const FColumn& c) {
  return onScreen(c) && c.offset + widthOf(c) > s.room;
}

bool wider(const BrowseState& s) {
  int width = -1;
  for (const FColumn& c : s.cols)
    if (!c.has('N')) width += widthOf(c) + 1;
  return width > s.room;
}

bool panColumns(BrowseState& s, int delta) {
  return setPan(s, visibleColumns(s), s.pan + delta, delta);
}

bool panScreen(BrowseState& s, int dir) {
  const std::vector<std::size_t> vis = visibleColumns(s);
  const int n = scrolledCount(s, vis);
  if (dir > 0) {
    // The first column not wholly shown comes to the left.
    int k = s.pan;
    while (k < n && whollyAt(s, vis, k, s.pan)) ++k;
    return setPan(s, vis, std::max(k, s.pan + 1), 1);
  }
  // The column before the first shown comes to the right edge.
  if (s.pan == 0) return false;
  int p = s.pan - 1;
  while (p > 0 && whollyAt(s, vis, s.pan - 1, p - 1)) --p;
  return setPan(s, vis, p, -1);
}

bool showActive(BrowseState& s, bool byScreen) {
  const std::vector<std::size_t> vis = visibleColumns(s);
  const int k = activeScrolled(s, vis);
  if (k < 0 || whollyAt(s, vis, k, s.pan)) return false;
  int p = s.pan;
  if (k < s.pan) {
    // To the left: one column, or as far as the active one still shows.
    p = k;
    while (byScreen && p > 0 && whollyAt(s, vis, k, p - 1)) --p;
  } else if (byScreen) {
    p = k;  // to the right: the active column first
  } else {
    while (!whollyAt(s, vis, k, p) && p < k) ++p;
  }
  p = std::clamp(p, 0, maxPan(s, vis));
  if (p == s.pan) return false;
  s.pan = p;
  layOut(s);
  return true;
}

bool activeAtRightEdge(BrowseState& s) {
  const std::vector<std::size_t> vis = visibleColumns(s);
  const int k = activeScrolled(s, vis);
  const int n = scrolledCount(s, vis);
  if (k < 0 || s.pan >= maxPan(s, vis) || !whollyAt(s, vis, k, s.pan)) return false;
  for (int j = k + 1; j < n; ++j)
    if (whollyAt(s, vis, j, s.pan)) return false;
  return true;
}

bool activeAtLeftEdge(BrowseState& s) {
  const std::vector<std::size_t> vis = visibleColumns(s);
  return s.pan > 0 && activeScrolled(s, vis) == s.pan;
}

void drawInside(Toolkit& tk, Window& win, BrowseState& s) {
  auto& term = tk.term();
  for (auto& c : s.cols) {
    if (!onScreen(c)) continue;
    int at = s.clientCol + c.offset;
    term.sayAttr(s.headRow, at, clipped(c.heading, at, s.lastCol), tk.attrOf(kBright));
  }
  drawInnerLines(tk, win, s);
  if (s.filters) chooseIndex(s);
  s.dirty = true;
  // A long search (a queue left by an interrupted scan) gives way to keys
  // here too; the loop then takes the key that interrupted it.
  stabilise(tk, s, true);
  refrFilter(tk, win, s);
  term.setShape(s.filters ? 1 : 0);
  win.zones = std::vector<MouseZone>{
      MouseZone{"L", s.dataTop, s.clientCol, s.dataTop + s.visible - 1, s.lastCol}};
  // The filter cell of each usable column on screen, by column number.
  for (std::size_t i = 0; s.filters && i < s.cols.size(); ++i) {
    const FColumn& c = s.cols[i];
    int from = s.clientCol + c.offset;
    if (!usable(c) || !onScreen(c) || from > s.lastCol) continue;
    win.zones->push_back(MouseZone{"F", win.bottom - 2, from, win.bottom,
                                   std::min(from + widthOf(c) - 1, s.lastCol),
                                   Value::num(static_cast<double>(i + 1))});
  }
  if (tk.mExit(win))
    win.zones->push_back(MouseZone{"X", win.top, win.right - 3, win.top, win.right - 1});
  std::vector<Toolkit::Button> buttons{{"?", "Help"}};
  if (s.filters) buttons.push_back({"h", "F1"});
  for (Toolkit::Button b : std::initializer_list<Toolkit::Button>{
           {"f", "Fx"}, {"A", "|<"}, {"U", "<<"}, {"u", "<"}, {"d", ">"}, {"D", ">>"}, {"Z", ">|"}})
    buttons.push_back(b);
  if (!s.inMenu) buttons.push_back({"S", "Enter"});
  buttons.push_back({"x", "Esc"});
  tk.bld24MZones(*win.zones, buttons);
  // With a mouse the buttons stand in for the bottom line.
  if (!tk.mPresent()) {
    std::string line = "Shift F1-ajutor, ";
    if (s.filters) line += "F1-ajutor filtru, ";
    if (tk.isFuncKey(&win, key::F10)) line += "F10-meniu, ";
    if (tk.isExitKey(&win, key::Enter)) line += "ENTER-acceptare, ";
    win.bottomLine = line + "ESC-revenire";
  }
}

void repaint(Toolkit& tk, Window& w, BrowseState& s) {
  auto& term = tk.term();
  term.beginUpdate();
  if (w.framed()) {
    // The frame as the window's state draws it, its tees where the bars
    // now meet it.
    const bool active = w.state == WindowState::Active;
    int slot = tk.setColor(active ? kActBorder : kBorder);
    w.frame(tk, w, frames::kSingle, active || !tk.boxSD() ? frames::kTees : frames::kTeesSD,
            frames::kTees);
    tk.setColor(slot);
    if (w.title)
      term.sayAttr(s.headRow - 1, s.clientCol,
                   std::string(static_cast<std::size_t>(s.room), frames::kHorizontal),
                   tk.attrOf(kBorder));
  }
  // The heading and filter rows emptied; the data rows are drawn whole.
  const std::string blank(static_cast<std::size_t>(s.room), ' ');
  term.sayAttr(s.headRow, s.clientCol, blank, tk.attrOf(kNormal));
  if (s.filters) term.sayAttr(w.bottom - 1, s.clientCol, blank, tk.attrOf(kNormal));
  drawInside(tk, w, s);
  term.endUpdate();
}

}  // namespace qv::ui::browse_detail
