// Mouse zones, the close box and the bottom-row buttons.
//
// Layer: ui. A zone is a rectangle of screen cells (inclusive) in a window's
// zone list; the last mouse position comes from the terminal driver. With
// H_MOUSE=OFF (or no mouse) no zone is painted, no close box shown and no
// bottom-row button built.
#include <algorithm>

#include "ui/toolkit/toolkit.h"

namespace qv::ui {

// Works out what the pointer is over, and lays out and paints the bottom-row buttons and the close
// box. mPresent settles whether a mouse is used on its first call or when given a value, so a
// later change of H_MOUSE has no effect. bld24MZones appends button rectangles to a zone list,
// pMessMZone paints them, and mZone tests the pointer against the same list.
bool Toolkit::mPresent(std::optional<bool> set) {
  if (set) mouseCached_ = *set;
  if (!mouseCached_) mouseCached_ = !envOn("H_MOUSE", "OFF") && term_.mousePresent();
  return *mouseCached_;
}

// The id is matched as a prefix, so "" hits any active zone, and the first hit in list order wins.
// The index in hit is 1-based, and a miss leaves hit unchanged.
bool Toolkit::mZone(const Window* w, std::string_view id, ZoneHit* hit) const {
  if (!w || !w->zones) return false;
  int r = term_.mouseRow(), c = term_.mouseCol();
  const auto& zones = *w->zones;
  for (std::size_t i = 0; i < zones.size(); ++i) {
    const MouseZone& z = zones[i];
    if (!z.active || z.id.compare(0, id.size(), id) != 0) continue;
    if (r < z.top || r > z.bottom || c < z.left || c > z.right) continue;
    if (hit) *hit = ZoneHit{z.value, z.top, z.left, z.bottom, z.right, static_cast<int>(i + 1)};
    return true;
  }
  return false;
}

// Without an index it takes the zone under the pointer, which mZone finds only if active; to
// switch a zone back on, pass its index. Returns the former state, and false also when there is no
// such zone.
bool Toolkit::mSetActive(Window* w, std::optional<bool> active, std::optional<int> index) {
  if (!w || !w->zones) return false;
  int i = 0;
  if (index) {
    i = *index;
  } else {
    ZoneHit hit;
    if (!mZone(w, "", &hit)) return false;
    i = hit.index;
  }
  if (i < 1 || i > static_cast<int>(w->zones->size())) return false;
  MouseZone& z = (*w->zones)[static_cast<std::size_t>(i - 1)];
  bool prev = z.active;
  if (active) z.active = *active;
  return prev;
}

bool Toolkit::mOverW(const Window& w) const {
  int r = term_.mouseRow(), c = term_.mouseCol();
  return r >= w.top && r <= w.bottom && c >= w.left && c <= w.right;
}

// Returns the 1-based pane under the pointer, or 0. Where panes overlap, the lowest index wins,
// not the one in front.
int Toolkit::mmWin(const std::vector<WindowRef>* panes, const Window* w) const {
  if (!panes) {
    if (multiStack_.empty()) return 0;
    panes = &multiStack_.back();
  }
  for (std::size_t i = 0; i < panes->size(); ++i) {
    const WindowRef& p = (*panes)[i];
    if (!p || p.get() == w || p->has('I')) continue;
    if (mOverW(*p)) return static_cast<int>(i + 1);
  }
  return 0;
}

bool Toolkit::mExit(const Window& w) {
  if (!mPresent() || w.has('I') || !w.framed()) return false;
  // With flag '-' the close box must be asked for by X; otherwise it is there unless x forbids it.
  if (w.has('-')) return w.has('X');
  return !w.has('x');
}

// "Help", "Fx" and "Esc" take 6 + 4 + 5 cells and two gaps, 17 in all, so they start at (79 - 17)
// / 2 = 31, 38 and 43. Each zone also covers the row above the painted one.
void Toolkit::bld24MZones(std::vector<MouseZone>& zones, const std::vector<Button>& buttons) {
  if (!mPresent() || buttons.empty()) return;
  int total = static_cast<int>(buttons.size()) - 1;
  for (const auto& b : buttons) total += static_cast<int>(b.text.size()) + 2;
  int col = (maxCol() - total) / 2;
  for (const auto& b : buttons) {
    int width = static_cast<int>(b.text.size()) + 2;
    zones.push_back(MouseZone{b.id, maxRow() - 1, col, maxRow(), col + width - 1,
                              Value::chr(b.text), b.active});
    col += width + 1;
  }
}

// Blanks the whole bottom row first, so a message standing there is lost.
void Toolkit::pMessMZone(const std::vector<MouseZone>& zones, const Window* closeBoxOf) {
  if (!mPresent()) return;
  term_.beginUpdate();
  Device dev = setDevice(Device::Screen);
  int slot = colourSlot_;
  int r = term_.row(), c = term_.col();
  int mr = term_.mouseRow(), mc = term_.mouseCol();
  term_.cells().fill(maxRow(), 0, maxRow(), maxCol(), term::Cell{' ', attrOf(kHelp)});
  for (const auto& z : zones) {
    if (!isBottomButton(z, maxRow())) continue;
    bool under = mr >= z.top && mr <= z.bottom && mc >= z.left && mc <= z.right;
    int s = !z.active ? kHelp : under ? kSelected : kUnselect;
    term_.sayAttr(maxRow(), z.left, " " + z.value.str() + " ", attrOf(s));
  }
  if (closeBoxOf && mExit(*closeBoxOf)) {
    const Window& w = *closeBoxOf;
    bool under = mr == w.top && mc >= w.right - 3 && mc <= w.right - 1;
    term_.sayAttr(w.top, w.right - 3, " X ", attrOf(under ? kSelected : kBorder));
  }
  term_.setPos(r, c);
  setColor(slot);
  setDevice(dev);
  term_.endUpdate();
}

}  // namespace qv::ui
