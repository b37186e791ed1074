// The windows of a resized screen, drawn again at the new size.
//
// Layer: ui. Called by the terminal (Terminal::onResize) when the screen
// took a new size, with the cells as they were; the new cells start blank.
// Steps:
//   1. Each window's own face is taken from the old screen, top window
//      first, putting back the area under each as it goes (the screen is
//      peeled down to the desktop).
//   2. Each window gets its place on the new screen, worked out from the
//      place its owner gave it on the screen of then (its home; a screen
//      back at that size shows it where its owner put it): one that
//      reached the right edge from column 0 reaches the new right edge;
//      one that reached the rows just above the message line from the
//      upper half keeps its distance from the bottom; one centred is moved
//      by half the growth; any other keeps its place, moved in when it
//      would lie outside.
//   3. Bottom to top, the area under each window is saved again from the
//      new screen, then the window is drawn: by its kind (layout and
//      post-draw hooks) when its size changed, or when it moved and its kind
//      draws itself whole from its state (menus, browses, forms, messages,
//      option boxes); otherwise by putting back its face (moved with its
//      client origin and mouse zones when it moved).
//   4. The active window takes its active frame and its message line; the
//      saved message lines of the others, made for the old width, are
//      dropped; the caller's afterResize draws the rest (a status line),
//      and a question or message waiting on the message line is drawn
//      again over it (Toolkit::LineKeeper).
// A window closed while the screen changed size (the menu bar while a
// command chosen from it ran) is placed by the same rule when it is drawn
// again (fitToScreen), unless its owner gave it a new place meanwhile.
// Guarantees: nothing is read or written but the screen and the windows'
// geometry; the windows' states (drawn, active) and the stack are unchanged.
#include <algorithm>

#include "ui/toolkit/frames.h"
#include "ui/toolkit/toolkit.h"

namespace qv::ui {
namespace {

using Place = Window::Place;

// Where a window its owner placed at `home` on a screen of last row oR and
// column oC stands on a screen of last row R, column C.
Place placeOf(const Place& home, int oR, int oC, int R, int C) {
  const Place& w = home;
  Place p = home;
  int width = w.right - w.left + 1, height = w.bottom - w.top + 1;
  if (w.left == 0 && w.right == oC) {
    p.right = C;
  } else if (w.left > 0 && std::abs(w.left - (oC - w.right)) <= 1) {
    // Centred: moved by half the growth, so it is centred as its owner
    // rounded it and back at its home on the owner's screen.
    p.left = std::max(w.left + (C - oC) / 2, 0);
    p.right = p.left + width - 1;
  }
  if (w.bottom < oR && w.bottom >= oR - 3 && w.top <= oR / 2) {
    p.bottom = w.bottom + (R - oR);
  } else if (w.top > 1 && std::abs(w.top - (oR - 1 - w.bottom)) <= 1) {
    p.top = std::max(w.top + (R - oR) / 2, 1);
    p.bottom = p.top + height - 1;
  }
  // Moved in when it would lie past the new edges.
  if (p.right > C) {
    int d = std::min(p.right - C, p.left);
    p.left -= d;
    p.right -= d;
  }
  if (p.bottom > R - 1 && p.bottom - p.top + 1 == height) {
    int d = std::min(p.bottom - (R - 1), p.top);
    p.top -= d;
    p.bottom -= d;
  }
  return p;
}

// The window's home, taken anew when its owner moved or sized it since the
// screen last placed it (then on the screen of last row oR, column oC).
void takeHome(Window& w, int oR, int oC) {
  if (w.homeMaxCol >= 0 && w.place() == w.given) return;
  w.home = w.place();
  w.homeMaxRow = oR;
  w.homeMaxCol = oC;
}

// Kinds whose post-draw hook draws the whole window from its state.
bool drawsItself(const Window& w) {
  for (char k : {'b', 'p', 't', 'f', 'g', 'm', 'o', 's'})
    if (w.has(k)) return true;
  return false;
}

}  // namespace

void Toolkit::followResize(const term::CellBuffer& old) {
  const int oR = old.rows() - 1, oC = old.cols() - 1, R = maxRow(), C = maxCol();
  std::vector<WindowRef> ws = drawnWindows();
  // 1. The faces, peeled from the top.
  term::CellBuffer peel = old;
  std::vector<std::string> faces(ws.size());
  for (std::size_t i = ws.size(); i-- > 0;) {
    Window& w = *ws[i];
    faces[i] = peel.save(w.top, w.left, w.bottom, w.right);
    peel.restore(w.imageTop, w.imageLeft, w.imageBottom, w.imageRight, w.image);
  }
  // The cursor of the active window keeps its place in its client area.
  int cursorRow = term_.row() - (active_ ? active_->clientRow : 0);
  int cursorCol = term_.col() - (active_ ? active_->clientCol : 0);
  // 2-3. Placed and drawn, bottom to top.
  term_.beginUpdate();
  int slot = colourSlot_, palette = palette_;
  // The windows drawn again built their buttons for the new size already.
  std::vector<bool> repainted(ws.size(), false);
  for (std::size_t i = 0; i < ws.size(); ++i) {
    Window& w = *ws[i];
    takeHome(w, oR, oC);
    const Place p = placeOf(w.home, w.homeMaxRow, w.homeMaxCol, R, C);
    int dr = p.top - w.top, dc = p.left - w.left;
    bool resized = p.bottom - p.top != w.bottom - w.top || p.right - p.left != w.right - w.left;
    bool moved = dr != 0 || dc != 0;
    if (resized || (moved && drawsItself(w))) {
      w.top = p.top;
      w.left = p.left;
      w.bottom = p.bottom;
      w.right = p.right;
      int savedRow = w.savedRow.value_or(0) - w.clientRow;
      int savedCol = w.savedCol.value_or(0) - w.clientCol;
      bool hadSaved = w.savedRow && w.savedCol;
      w.given = p;  // paintWindow keeps the home
      paintWindow(w);
      repainted[i] = true;
      if (hadSaved) {
        w.savedRow = w.clientRow + savedRow;
        w.savedCol = w.clientCol + savedCol;
      }
      continue;
    }
    if (moved) {
      w.top += dr, w.bottom += dr, w.left += dc, w.right += dc;
      w.clientRow += dr, w.clientCol += dc;
      if (w.savedRow) *w.savedRow += dr;
      if (w.savedCol) *w.savedCol += dc;
      if (w.zones)
        for (MouseZone& z : *w.zones)
          if (!isBottomButton(z, oR)) z.top += dr, z.bottom += dr, z.left += dc, z.right += dc;
    }
    w.imageTop = w.top;
    w.imageLeft = w.left;
    w.imageBottom = w.bottom;
    w.imageRight = w.right;
    if (w.has('O') && w.right <= C - 1) {
      w.imageBottom = std::min(w.bottom + 1, R);
      w.imageRight = w.right + 1;
    }
    w.image = term_.save(w.imageTop, w.imageLeft, w.imageBottom, w.imageRight);
    term_.restore(w.top, w.left, w.bottom, w.right, faces[i]);
    w.given = w.place();
  }
  // The bottom-row buttons of the windows not drawn again: on the new
  // message line, centred as they are built.
  for (std::size_t i = 0; i < ws.size(); ++i) {
    const WindowRef& w = ws[i];
    if (repainted[i] || !w->zones) continue;
    int first = -1, last = -1;
    for (const MouseZone& z : *w->zones)
      if (isBottomButton(z, oR)) {
        if (first < 0 || z.left < first) first = z.left;
        last = std::max(last, z.right);
      }
    if (first < 0) continue;
    int total = last - first + 1;
    int dc = (C - total) / 2 - (oC - total) / 2, dr = R - oR;
    for (MouseZone& z : *w->zones)
      if (isBottomButton(z, oR)) z.top += dr, z.bottom += dr, z.left += dc, z.right += dc;
  }
  // 4. The message lines and the active window.
  std::size_t rowBytes = static_cast<std::size_t>(C + 1) * 2;
  for (const WindowRef& w : ws)
    if (auto* saved = std::get_if<SavedRow>(&w->bottomLine);
        saved && saved->image.size() != rowBytes)
      w->bottomLine = std::monostate{};
  if (active_ && active_->state == WindowState::Active) {
    Window& w = *active_;
    setPalette(w.paletteNo);
    if (w.framed() && !w.has('-')) {
      setColor(kActBorder);
      keepAbove(w, [&] { w.frame(*this, w, frames::kSingle, frames::kTees, frames::kTees); });
    }
    bottomOnActivate(w);
    term_.setPos(std::clamp(w.clientRow + cursorRow, 0, R),
                 std::clamp(w.clientCol + cursorCol, 0, C));
  }
  setPalette(palette);
  setColor(slot);
  if (afterResize_) afterResize_();
  // What still waits on the screen outside the windows (a question on the
  // message line), oldest first.
  for (std::function<void()>* keep : lineKeepers_) (*keep)();
  ++resizes_;
  term_.endUpdate();
}

void Toolkit::fitToScreen(Window& w) {
  // Never drawn, or placed anew by its owner since: its place is its own.
  if (w.homeMaxCol < 0 || w.place() != w.given) return;
  const Place p = placeOf(w.home, w.homeMaxRow, w.homeMaxCol, maxRow(), maxCol());
  w.top = p.top;
  w.left = p.left;
  w.bottom = p.bottom;
  w.right = p.right;
  w.given = p;
}

void Toolkit::showFrontLine() {
  writeCentred(maxRow(), "", kNormal);
  if (active_ && active_->state == WindowState::Active) bottomOnActivate(*active_);
}

void Toolkit::redrawWindows() {
  term_.beginUpdate();
  int slot = colourSlot_, palette = palette_;
  for (const WindowRef& w : drawnWindows()) paintWindow(*w);
  if (active_ && active_->state == WindowState::Active) {
    Window& w = *active_;
    setPalette(w.paletteNo);
    if (w.framed() && !w.has('-')) {
      setColor(kActBorder);
      keepAbove(w, [&] { w.frame(*this, w, frames::kSingle, frames::kTees, frames::kTees); });
    }
    bottomOnActivate(w);
  }
  setPalette(palette);
  setColor(slot);
  if (afterResize_) afterResize_();
  for (std::function<void()>* keep : lineKeepers_) (*keep)();
  term_.endUpdate();
}

}  // namespace qv::ui
