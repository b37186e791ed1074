// The plain pull-down list the toolkit uses for its own choices (the "Fx"
// list, the help menu, the query's letters) until the menu kinds install
// theirs through setPullDown().
//
// Layer: ui. Up/Down (cyclic), Home/End, Enter, a shortcut code, or a click
// on an item choose; Esc abandons (0).
#include <algorithm>

#include "platform/term/keys.h"
#include "ui/toolkit/texts.h"
#include "ui/toolkit/toolkit.h"

namespace qv::ui {

// Offers a list of choices and gives back the number of the chosen item, counted from 1, or 0 for
// none. pullDown settles the cases with nothing to choose or nobody to ask, then hands the request
// to an installed list or else to the built-in one. That one sizes a window to the items, gives it
// a draw hook and a run loop sharing the selected number, and returns the loop's value.
int Toolkit::pullDown(const PullDownSpec& spec) {
  if (spec.items.empty()) return 0;
  if (batch() && !term_.keysWaiting()) return 0;  // nobody to choose
  if (pullDown_) return pullDown_(*this, spec);
  return builtinPullDown(spec);
}

int Toolkit::builtinPullDown(const PullDownSpec& spec) {
  int n = static_cast<int>(spec.items.size());
  int widest = static_cast<int>(spec.title.size());
  for (const auto& it : spec.items) widest = std::max(widest, static_cast<int>(it.text.size()));
  int width = std::min(widest + 4, maxCol() + 1);
  int height = std::min(n + 2 + (spec.title.empty() ? 0 : 2), maxRow());
  // A place asked for near an edge is moved in: with maxRow() 24 and a height of 9, top is at most
  // 15, which leaves row 24 to the message line.
  int top = std::clamp(spec.top.value_or(wTop(height)), 0, std::max(maxRow() - height, 0));
  int left = std::clamp(spec.left.value_or(wLeft(width)), 0, std::max(maxCol() + 1 - width, 0));
  std::optional<std::string> title;
  if (!spec.title.empty()) title = spec.title;
  auto w = newWindow(spec.flags + "p", top, left, top + height - 1, left + width - 1, title,
                     spec.palette.empty() ? Value() : Value::chr(spec.palette));
  int sel = std::clamp(spec.start, 1, n);
  auto draw = [&, this](Window& win) {
    term_.beginUpdate();
    int inner = win.right - win.left - 1;
    int rows = win.bottom - win.clientRow;
    win.zones = std::vector<MouseZone>{};
    for (int i = 0; i < n && i < rows; ++i) {
      std::string line = " " + spec.items[static_cast<std::size_t>(i)].text;
      line.resize(static_cast<std::size_t>(std::max(inner, 0)), ' ');
      term_.sayAttr(win.clientRow + i, win.clientCol, line,
                    attrOf(i + 1 == sel ? kSelected : kNormal));
      win.zones->push_back(MouseZone{"M", win.clientRow + i, win.clientCol, win.clientRow + i,
                                     win.right - 1, Value::num(i + 1)});
    }
    term_.endUpdate();
  };
  w->postDraw = [draw](Toolkit&, Window& win) { draw(win); };
  // The hooks capture sel, n and spec by reference, so they may run only while this function is
  // still on the stack, that is within popupWindow.
  w->run = [&, draw](Toolkit& tk, Window& win) -> Value {
    for (;;) {
      draw(win);
      int k = tk.inkey(0);
      ZoneHit hit;
      if (k == key::Esc) return Value::num(0);
      if (k == key::Enter) return Value::num(sel);
      if (k == key::Up)
        sel = sel == 1 ? n : sel - 1;
      else if (k == key::Down)
        sel = sel == n ? 1 : sel + 1;
      else if (k == key::Home)
        sel = 1;
      else if (k == key::End)
        sel = n;
      else if ((k == key::LeftDown || k == key::LeftDouble) && tk.mZone(&win, "M", &hit))
        return hit.value;
      else if (k == key::MouseMove)
        continue;
      else {
        // A shortcut of 0 means the item has none; of equal shortcuts the first item wins, and the
        // position found is made 1-based to match the mouse zones.
        auto it = std::find_if(spec.items.begin(), spec.items.end(), [&](const PullDownItem& p) {
          return p.shortcut != 0 && p.shortcut == k;
        });
        if (it == spec.items.end())
          tk.beepKey();
        else
          return Value::num(static_cast<double>(it - spec.items.begin() + 1));
      }
    }
  };
  Value v = popupWindow(w);
  return static_cast<int>(v.num());
}

}  // namespace qv::ui
