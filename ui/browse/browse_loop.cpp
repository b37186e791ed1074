// The loop of browse windows: the mouse, the next key, the filter typed
// under the headings, the exit keys (runFileWindow).
//
// Layer: ui. See browse_state.h.
#include <algorithm>

#include "platform/term/keys.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"
#include "ui/browse/browse_state.h"

namespace qv::ui {

using namespace browse_detail;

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
      // A column cut at the edge comes wholly into view.
      if (showActive(s, false))
        repaint(tk, w, s);
      else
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

// Left, Right, Ctrl-Left and Ctrl-Right. With filters Ctrl-Left and
// Ctrl-Right move the active column, and the view pans by a screen when it
// leaves it. Inside a table screen Left and Right pan only when the active
// column stands at the edge with columns past it (the next column becomes
// active); otherwise the bar moves (false). Elsewhere Left and Right pan by
// a column, and without filters Ctrl-Left and Ctrl-Right by a screen. A key
// with nothing to do beeps.
bool sideKey(Toolkit& tk, Window& w, BrowseState& s, int k) {
  const int dir = k == key::Right || k == key::CtrlRight ? 1 : -1;
  const bool ctrl = k == key::CtrlLeft || k == key::CtrlRight;
  const bool cursor = s.filters && activeColumn(s);
  const bool edge = cursor && (dir > 0 ? activeAtRightEdge(s) : activeAtLeftEdge(s));
  if (s.inMenu && !ctrl && !edge) return false;
  bool panned = false;
  if (cursor && (ctrl || s.inMenu)) {
    nextColumn(s, dir);
    if (chooseIndex(s)) queueJump(s, -1);
    panned = showActive(s, ctrl);
  } else {
    panned = ctrl ? panScreen(s, dir) : panColumns(s, dir);
    if (!panned) tk.beepKey();
  }
  if (panned)
    repaint(tk, w, s);
  else
    refrFilter(tk, w, s);
  return true;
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
    if (k == key::Left || k == key::Right || k == key::CtrlLeft || k == key::CtrlRight) {
      // Inside a table screen Left and Right move the bar, except at the
      // edge of a browse wider than its window; elsewhere they pan.
      if (!sideKey(tk, w, s, k)) break;
      continue;
    }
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
          c = upperAscii(c);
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

}  // namespace qv::ui
