// Multi-window dialogs (several panes run as one) and dragging a window.
//
// Layer: ui. A dialog moves between its panes with Enter, Tab and
// Shift-Tab and by clicks; panes flagged I are drawn but never activated.
// Of panes that overlap, the one entered comes to the front.
// Keys the dialog adds to its panes are removed when it ends.
#include <algorithm>

#include "platform/term/keys.h"
#include "ui/toolkit/texts.h"
#include "ui/toolkit/toolkit.h"

namespace qv::ui {
namespace {

Value trueAction(Toolkit&, const KeyCall&) {
  return Value::logical(true);
}

}  // namespace

bool Toolkit::inMultiWindow(const Window* w) const {
  for (const auto& panes : multiStack_)
    for (const auto& p : panes)
      if (p.get() == w) return true;
  return false;
}

Value Toolkit::multiWindow(std::vector<WindowRef> panes, const WindowRef& back, int start,
                           AfterHook after) {
  int n = static_cast<int>(panes.size());
  multiStack_.push_back(panes);
  start = std::clamp(start, 1, std::max(n, 1));
  WindowRef prev = deactWindow();
  if (back) createWindow(back);

  int usable = static_cast<int>(
      std::count_if(panes.begin(), panes.end(), [](auto& p) { return !p->has('I'); }));
  struct Added {
    bool tab = false, shiftTab = false, click = false, dbl = false;
  };
  std::vector<Added> added(static_cast<std::size_t>(n));
  std::vector<std::string> ownAtCreation;
  for (int i = 0; i < n; ++i) {
    Window& p = *panes[static_cast<std::size_t>(i)];
    Added& a = added[static_cast<std::size_t>(i)];
    if (usable > 1) {
      if (!isExitKey(&p, key::Tab) && !p.has('e')) {
        setExitKey(&p, Key{key::Tab, text::kTabNext, trueAction});
        a.tab = true;
      }
      if (!isExitKey(&p, key::ShiftTab)) {
        setExitKey(&p, Key{key::ShiftTab, text::kShiftTabPrev, trueAction});
        a.shiftTab = true;
      }
    }
    if (!isExitKey(&p, key::LeftDown)) {
      setExitKey(&p, Key{key::LeftDown, "", trueAction});
      a.click = true;
    }
    if (!isExitKey(&p, key::LeftDouble)) {
      setExitKey(&p, Key{key::LeftDouble, "", trueAction});
      a.dbl = true;
    }
    createWindow(panes[static_cast<std::size_t>(i)]);
    ownAtCreation.push_back(term_.save(p.top, p.left, p.bottom, p.right));
  }
  // Panes that overlap: the one entered comes to the front, as it looked
  // when it was last on top (drawn, or left). What each pane keeps of the
  // screen beneath it is not touched, so the end restores as before.
  bool overlap = false;
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j) {
      const Window& a = *panes[static_cast<std::size_t>(i)];
      const Window& b = *panes[static_cast<std::size_t>(j)];
      overlap = overlap ||
                (a.top <= b.bottom && b.top <= a.bottom && a.left <= b.right && b.left <= a.right);
    }
  std::vector<std::string> own;
  if (overlap) own = std::move(ownAtCreation);
  auto usableAt = [&](int i) { return !panes[static_cast<std::size_t>(i - 1)]->has('I'); };

  Value result;
  int cur = 0;
  if (usable > 0) {
    cur = start;
    while (!usableAt(cur)) cur = cur % n + 1;
  }
  while (cur > 0) {
    const WindowRef& w = panes[static_cast<std::size_t>(cur - 1)];
    std::string* image = own.empty() ? nullptr : &own[static_cast<std::size_t>(cur - 1)];
    if (image) term_.restore(w->top, w->left, w->bottom, w->right, *image);
    actWindow(w);
    result = runWindow();
    int k = w->lastKey;
    deactWindow(true);
    if (image && w->state == WindowState::Drawn)
      *image = term_.save(w->top, w->left, w->bottom, w->right);
    if (result.isLogical() && !result.logical()) break;
    int next = 0;
    if (k == key::Enter) {
      for (int j = cur + 1; j <= n; ++j)
        if (usableAt(j)) {
          next = j;
          break;
        }
    } else if (k == key::Tab || k == key::ShiftTab) {
      int dir = k == key::Tab ? 1 : -1;
      int j = cur;
      do j = (j - 1 + dir + n) % n + 1;
      while (!usableAt(j) && j != cur);
      next = j == cur ? 0 : j;
    } else if (k == key::LeftDown || k == key::LeftDouble) {
      int other = mmWin(&panes, w.get());
      if (other > 0) {
        const WindowRef& o = panes[static_cast<std::size_t>(other - 1)];
        bool closeBox = mExit(*o) && term_.mouseRow() == o->top &&
                        term_.mouseCol() >= o->right - 3 && term_.mouseCol() <= o->right - 1;
        if (!closeBox) {
          next = other;
          o->handOver.assign(1, 'A');
          o->lastKey = k;
        }
      } else if (mOverW(*w) && !mZone(w.get(), "M")) {
        beepKey();
        next = cur;
      }
    }
    cur = next;
  }
  if (after) result = after(cur, result);
  // Last drawn, first taken away: a pane that overlaps an earlier one gives
  // back the earlier one's image, which that one then covers with what lay
  // beneath it.
  for (int i = n - 1; i >= 0; --i) {
    const WindowRef& p = panes[static_cast<std::size_t>(i)];
    if (p->state == WindowState::Drawn) destroyWindow(p);
    const Added& a = added[static_cast<std::size_t>(i)];
    if (a.tab) setExitKey(p.get(), Key{key::Tab, "", nullptr});
    if (a.shiftTab) setExitKey(p.get(), Key{key::ShiftTab, "", nullptr});
    if (a.click) setExitKey(p.get(), Key{key::LeftDown, "", nullptr});
    if (a.dbl) setExitKey(p.get(), Key{key::LeftDouble, "", nullptr});
  }
  if (back && back->state == WindowState::Drawn) destroyWindow(back);
  multiStack_.pop_back();
  if (prev && !active_ && prev->state == WindowState::Drawn) actWindow(prev);
  return result;
}

bool Toolkit::moveWindow(const WindowRef& wp, std::function<void(Window&, int, int)> moved) {
  if (!wp) return false;
  Window& w = *wp;
  int lastRow = term_.mouseRow(), lastCol = term_.mouseCol();
  while (term_.leftHeld()) {
    auto e = term_.read(-1);
    if (!e) break;
    if (e->code == key::LeftUp) break;
    if (e->code != key::MouseMove) {
      beepKey();
      continue;
    }
    int dr = e->row - lastRow, dc = e->col - lastCol;
    dr = std::clamp(dr, -w.top, (maxRow() - 1) - w.bottom);
    dc = std::clamp(dc, -w.left, maxCol() - w.right);
    lastRow = e->row;
    lastCol = e->col;
    if (dr == 0 && dc == 0) continue;
    term_.beginUpdate();
    std::string self = term_.save(w.top, w.left, w.bottom, w.right);
    term_.restore(w.imageTop, w.imageLeft, w.imageBottom, w.imageRight, w.image);
    w.top += dr, w.bottom += dr, w.left += dc, w.right += dc;
    w.clientRow += dr, w.clientCol += dc;
    if (w.zones)
      for (auto& z : *w.zones)
        if (!isBottomButton(z, maxRow())) z.top += dr, z.bottom += dr, z.left += dc, z.right += dc;
    if (moved) moved(w, dr, dc);
    int extraRow = w.imageBottom - (w.bottom - dr), extraCol = w.imageRight - (w.right - dc);
    w.imageTop = w.top;
    w.imageLeft = w.left;
    w.imageBottom = std::min(w.bottom + std::max(extraRow, 0), maxRow());
    w.imageRight = std::min(w.right + std::max(extraCol, 0), maxCol());
    w.image = term_.save(w.imageTop, w.imageLeft, w.imageBottom, w.imageRight);
    term_.restore(w.top, w.left, w.bottom, w.right, self);
    term_.setPos(term_.row() + dr, term_.col() + dc);
    term_.endUpdate();
  }
  return true;
}

}  // namespace qv::ui
