// Option boxes (kind o): layout, drawing and the choice loop.
//
// Layer: ui. See optionbox.h.
#include "ui/toolkit/optionbox.h"

#include <algorithm>
#include <cctype>

#include "platform/term/keys.h"
#include "ui/menu/menu.h"
#include "ui/menu/menu_internal.h"
#include "ui/toolkit/texts.h"

namespace qv::ui {

using namespace menu;

namespace {

// newOptions works out the size and place of the box and gives the window two hooks that share one
// OptState. The post-draw hook lays out the button row and records its row, columns and mouse
// zones; the run hook then loops over keys and clicks using what was recorded, so the box must be
// drawn before it runs. The highlighted button is kept in slot 13, counted from 1, from the
// caller's first choice to optionsChoice.
constexpr char kOptBottom[] = "Shift F1-ajutor, ENTER-acceptare, ESC-abandon";
constexpr char kEnterAccept[] = "Enter      - Terminare cu acceptare optiune";

struct OptState {
  std::vector<std::string> lines, buttons;
  std::vector<int> cols;
  int row = 0;
};

void drawButtons(Toolkit& tk, const OptState& st, int chosen) {
  for (std::size_t i = 0; i < st.buttons.size(); ++i)
    tk.term().sayAttr(st.row, st.cols[i], st.buttons[i],
                      tk.attrOf(static_cast<int>(i) + 1 == chosen ? kSelected : kNormal));
}

// The button whose text begins (blanks aside) with the letter k, either
// case; 0 when none does or when two do.
int buttonOfLetter(const OptState& st, int k) {
  // Key codes outside plain ASCII are turned away first, because isalpha is defined just for
  // character values and EOF.
  if (k <= ' ' || k >= 127 || !std::isalpha(k)) return 0;
  int found = 0;
  for (std::size_t i = 0; i < st.buttons.size(); ++i) {
    const std::string& b = st.buttons[i];
    std::size_t at = b.find_first_not_of(' ');
    if (at == std::string::npos ||
        std::toupper(static_cast<unsigned char>(b[at])) != std::toupper(k))
      continue;
    if (found) return 0;
    found = static_cast<int>(i) + 1;
  }
  return found;
}

Value runOptions(Toolkit& tk, Window& w, OptState& st) {
  int n = static_cast<int>(st.buttons.size());
  // The clamp below needs an upper bound of at least 1, so a box with no buttons ends here as if
  // abandoned.
  if (n == 0) return Value::logical(false);
  int cur = std::clamp(slot13(w, 0), 1, n);
  // Keeps the local number, slot 13 and the screen in step, so the slot already holds the
  // highlighted button whichever way the loop ends.
  auto choose = [&](int j) {
    cur = j;
    setSlot13(w, {cur});
    drawButtons(tk, st, cur);
  };
  choose(cur);
  for (;;) {
    int k;
    if (w.handOver == "A") {  // a click handed over by another pane comes first
      w.handOver.clear();
      k = w.lastKey;
    } else {
      k = tk.inkey(0);
    }
    Toolkit::ZoneHit hit;
    bool onButton = key::isMouse(k) && tk.mZone(&w, "M", &hit);
    bool click = k == key::LeftDown || k == key::LeftDouble;
    if (click && onButton) {
      choose(static_cast<int>(hit.value.num()));
      w.handOver.assign(1, 'E');
      return Value::logical(true);
    }
    if (click && (tk.mZone(&w, "X") || tk.mZone(&w, "x"))) return Value::logical(false);
    if (click && menuButton(tk, w)) continue;
    if (k == key::MouseMove) {
      if (onButton)
        choose(static_cast<int>(hit.value.num()));
      else if (w.zones)
        tk.pMessMZone(*w.zones, &w);
      continue;
    }
    // Exit keys go before the arrows and letters, so a key set on the window overrides the loop's
    // own use of it; Enter and Esc have no branch of their own below.
    Key ek;
    if (tk.isExitKey(&w, k, &ek))
      return ek.action ? ek.action(tk, KeyCall{&w, "", 0, ""}) : Value();
    if (k == key::Left)
      choose(cur == 1 ? n : cur - 1);
    else if (k == key::Right)
      choose(cur == n ? 1 : cur + 1);
    else if (k == key::Home)
      choose(1);
    else if (k == key::End)
      choose(n);
    else if (int j = buttonOfLetter(st, k); j > 0) {
      // The letter a button begins with answers it, as Enter would.
      choose(j);
      // Enter's action is looked up rather than assumed, so a caller who replaced it gets the same
      // result from the letter.
      Key enter;
      if (tk.isExitKey(&w, key::Enter, &enter) && enter.action)
        return enter.action(tk, KeyCall{&w, "", 0, ""});
      return Value::logical(true);
    } else
      tk.beepKey();
  }
}

// A line wider than the screen allows (a question naming a long partner)
// goes on at the next line, broken between words; a word that alone is
// wider is broken where the room ends.
std::vector<std::string> wrapLines(std::vector<std::string> lines, int room) {
  if (room <= 0) return lines;
  const auto width = static_cast<std::size_t>(room);
  std::vector<std::string> out;
  for (std::string& l : lines) {
    while (l.size() > width) {
      // Searching from index width lets a piece fill the room: with room 5, "Stare noua" has its
      // blank at index 5 and gives "Stare" and "noua".
      std::size_t cut = l.rfind(' ', width);
      if (cut == std::string::npos || cut == 0) cut = width;
      out.push_back(l.substr(0, cut));
      std::size_t next = l.find_first_not_of(' ', cut);
      l = next == std::string::npos ? "" : l.substr(next);
    }
    out.push_back(std::move(l));
  }
  return out;
}

}  // namespace

WindowRef newOptions(Toolkit& tk, std::string flags, std::optional<int> top,
                     std::optional<int> left, std::optional<std::string> title, Value palette,
                     std::vector<std::string> lines, std::vector<std::string> buttons, int chosen) {
  // followResize looks for this flag to know that a moved box can be drawn afresh by its hook
  // instead of having its old cells copied.
  if (flags.find('o') == std::string::npos) flags += 'o';
  auto st = std::make_shared<OptState>();
  st->lines = wrapLines(std::move(lines), tk.maxCol() + 1 - 4);
  st->buttons = std::move(buttons);
  int height = static_cast<int>(st->lines.size()) + 5 + (title ? 2 : 0);
  int width = title ? static_cast<int>(title->size()) : 0;
  for (const auto& l : st->lines) width = std::max(width, static_cast<int>(l.size()));
  int row = 0;
  for (const auto& b : st->buttons) row += static_cast<int>(b.size()) + 2;
  // row - 2 drops the gap after the last button: two buttons of 4 give 12 - 2 = 10, and the margin
  // of 4 makes 14, before the cap at the screen's width.
  width = std::min(std::max(width, row - 2) + 4, tk.maxCol() + 1);
  int t = top.value_or(tk.wTop(height)), l = left.value_or(tk.wLeft(width));
  if (!top || !left) {
    t = tk.wTop(height);
    l = tk.wLeft(width);
  }
  auto w = tk.newWindow(std::move(flags), t, l, t + height - 1, l + width - 1, std::move(title),
                        std::move(palette));
  setSlot13(*w, {chosen});
  tk.setExitKey(w.get(), Key{key::Esc, text::kEscAbandon, falseValue});
  tk.setExitKey(w.get(), Key{key::Enter, kEnterAccept, trueValue});
  setMenuHelpKey(tk, *w);
  w->postDraw = [st](Toolkit& tk, Window& win) {
    auto& term = tk.term();
    int inner = (win.framed() ? win.right - 1 : win.right) - win.clientCol + 1;
    int r = win.clientRow;
    // Each line is copied, since the padding to the present width must not stay in st->lines for a
    // later draw at another size.
    for (auto line : st->lines) {
      line.resize(static_cast<std::size_t>(std::max(inner - 2, 0)), ' ');
      term.sayAttr(r++, win.left + 2, line, tk.attrOf(kNormal));
    }
    st->row = r + 1;
    int total = -2;
    for (const auto& b : st->buttons) total += static_cast<int>(b.size()) + 2;
    int col = win.clientCol + std::max((inner - total) / 2, 0);
    // A redraw starts both lists over; otherwise the old columns would come first and the buttons
    // be drawn at them.
    st->cols.clear();
    win.zones = std::vector<MouseZone>{};
    for (std::size_t i = 0; i < st->buttons.size(); ++i) {
      st->cols.push_back(col);
      int w = static_cast<int>(st->buttons[i].size());
      win.zones->push_back(MouseZone{"M", st->row - 1, col, st->row + 1, col + w - 1,
                                     Value::num(static_cast<double>(i + 1))});
      col += w + 2;
    }
    drawButtons(tk, *st, slot13(win, 0));
    if (tk.mExit(win))
      win.zones->push_back(MouseZone{"X", win.top, win.right - 3, win.top, win.right - 1});
    tk.bld24MZones(*win.zones, {{"?", "Help"}, {"f", "Fx"}, {"x", "Esc"}});
    win.bottomLine = std::string(kOptBottom);
  };
  w->run = [st](Toolkit& tk, Window& win) { return runOptions(tk, win, *st); };
  return w;
}

// The slot follows the highlight even when the box is abandoned, so it counts as an answer only
// after a true run.
int optionsChoice(const Window& w) {
  return slot13(w, 0);
}

}  // namespace qv::ui
