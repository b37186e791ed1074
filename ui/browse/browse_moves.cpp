// The moves of browse windows: each move as the stabiliser applies it, the
// stabiliser, and the moves formulas and callers queue (hfHome ...
// hfStabilize).
//
// Layer: ui. See browse_state.h.
#include <algorithm>

#include "ui/browse/browse_state.h"

namespace qv::ui {
namespace browse_detail {
namespace {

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

}  // namespace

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

}  // namespace browse_detail

using namespace browse_detail;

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
    // The highlighted record itself (one just edited) keeps the rows around
    // it, the last one's empty row below it too; another (one just added
    // near the end) fills the window from above.
    const bool inPlace = s.hl >= 1 && s.hl <= static_cast<int>(s.rows.size()) &&
                         s.rows[static_cast<std::size_t>(s.hl - 1)] == record;
    s.fillUp = !inPlace;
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

bool scanLocked(const Window& w) {
  auto s = stateOf(&w);
  return s && s->scanLock;
}

}  // namespace qv::ui
