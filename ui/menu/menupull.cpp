// Pull-down menus (kind p), the one-row button bar (kind t) and the menu key
// help.
//
// Layer: ui. The pull-down loop moves cyclically over the usable items
// (separators are skipped), selects and accepts an item by its shortcut,
// runs an item's action when Enter is not an exit key (taken off the screen
// meanwhile, and open again after it), and ends on an exit key with that
// key's value. Mouse events that end it mark slot 35 "E".
#include <algorithm>
#include <exception>
#include <utility>

#include "core/columns/columns.h"
#include "platform/term/keys.h"
#include "platform/term/terminal.h"
#include "platform/value/text.h"
#include "ui/menu/menu_internal.h"
#include "ui/toolkit/frames.h"
#include "ui/toolkit/texts.h"
#include "ui/toolkit/window_states.h"

namespace qv::ui {
namespace menu {

Value falseValue(Toolkit&, const KeyCall&) {
  return Value::logical(false);
}
Value trueValue(Toolkit&, const KeyCall&) {
  return Value::logical(true);
}

void setMenuHelpKey(Toolkit& tk, Window& w) {
  tk.setFuncKey(&w, Key{key::ShiftF1, text::kShiftF1Help, [](Toolkit& t, const KeyCall& c) {
                          if (c.window) hlpMenu(t, *c.window);
                          return Value();
                        }});
}

bool menuButton(Toolkit& tk, Window& w) {
  if (tk.mZone(&w, "f")) {
    tk.fx(&w);
    return true;
  }
  if (tk.mZone(&w, "?")) {
    hlpMenu(tk, w);
    return true;
  }
  return false;
}

void setSlot13(Window& w, std::vector<int> values) {
  std::vector<Value> v;
  for (int x : values) v.push_back(Value::num(x));
  w.kindInOut = Value::array(std::move(v));
}

int slot13(const Window& w, std::size_t i) {
  auto a = w.kindInOut.arrayRef();
  if (!a || a->items.size() <= i) return 0;
  return static_cast<int>(a->items[i].num());
}

}  // namespace menu

using namespace menu;

namespace {

constexpr char kMenuBottom[] = "Shift F1-ajutor, ENTER-acceptare, ESC-revenire";
constexpr char kPullEscNoChoice[] = "Esc        - Revenire fara selectie";

int stepUsable(const std::vector<PCmd>& items, int from, int dir) {
  int n = static_cast<int>(items.size());
  int j = from;
  for (int i = 0; i < n; ++i) {
    j = ((j - 1 + dir) % n + n) % n + 1;
    if (!isSeparator(items[static_cast<std::size_t>(j - 1)])) return j;
  }
  return 0;
}

void drawItems(Toolkit& tk, Window& w, const PullState& st, int cur) {
  auto& t = tk.term();
  t.beginUpdate();
  int inner = (w.framed() ? w.right - 1 : w.right) - st.textCol + 1;
  int n = static_cast<int>(st.items.size());
  bool oneRow = w.has('t') && st.cols.size() == st.items.size();
  if (oneRow)
    t.sayAttr(st.firstRow, st.textCol, std::string(std::max(inner, 0), ' '), tk.attrOf(kNormal));
  for (int i = 0; i < n; ++i) {
    std::string line = " " + st.items[static_cast<std::size_t>(i)].text;
    if (oneRow) {  // side by side, each as wide as its text
      t.sayAttr(st.firstRow, st.cols[static_cast<std::size_t>(i)], line,
                tk.attrOf(i + 1 == cur ? kSelected : kNormal));
      continue;
    }
    line.resize(static_cast<std::size_t>(std::max(inner, 0)), ' ');
    t.sayAttr(st.firstRow + i, st.textCol, line, tk.attrOf(i + 1 == cur ? kSelected : kNormal));
  }
  t.endUpdate();
}

// An item's action runs with the pull-down taken off the screen, though it
// stays open: the area under it is put back first, so the action works on
// the screen the user sees and a form it pops up is not framed by pieces of
// the pull-down (whose frame is kept off the screen while the action
// deactivates and reactivates it). Afterwards the area, with whatever the
// action drew there, is saved anew as the area under the pull-down, which is
// then drawn over it as it was; closing it later puts back the action's
// work, never the screen of before. After a failed action the pull-down
// stays off and closing it changes nothing; one the action closed itself is
// left closed.
class Lifted {
 public:
  Lifted(Toolkit& tk, Window& w) : t_(tk.term()), w_(w), exceptions_(std::uncaught_exceptions()) {
    t_.beginUpdate();
    own_ = t_.save(w.top, w.left, w.bottom, w.right);
    t_.restore(w.imageTop, w.imageLeft, w.imageBottom, w.imageRight, w.image);
    t_.endUpdate();
    // Without its frame hook it counts as unframed meanwhile, so that no
    // close box of it is drawn either (a reactivation paints the bottom
    // row's buttons and the close box): one drawn now would land on the
    // screen under it and be saved as part of that screen.
    if (w.framed()) frame_ = std::exchange(w.frame, FrameHook{});
  }
  ~Lifted() {
    if (frame_) w_.frame = std::move(frame_);
    if (w_.state == WindowState::Defined) return;  // the action closed it
    t_.beginUpdate();
    w_.image = t_.save(w_.imageTop, w_.imageLeft, w_.imageBottom, w_.imageRight);
    if (std::uncaught_exceptions() == exceptions_)
      t_.restore(w_.top, w_.left, w_.bottom, w_.right, own_);
    t_.endUpdate();
  }
  Lifted(const Lifted&) = delete;
  Lifted& operator=(const Lifted&) = delete;

 private:
  term::Terminal& t_;
  Window& w_;
  int exceptions_;
  std::string own_;
  FrameHook frame_;
};

Value runPullDown(Toolkit& tk, Window& w, PullState& st) {
  if (!w.has('K')) tk.setVar("H_DOCOPEL", Value::chr("wpulld"));
  int n = static_cast<int>(st.items.size());
  if (n == 0) {
    tk.beepKey();
    return Value::logical(false);
  }
  int cur = st.noneChosen ? 0 : std::clamp(slot13(w, 0), 1, n);
  if (cur > 0 && isSeparator(st.items[static_cast<std::size_t>(cur - 1)]))
    cur = std::max(stepUsable(st.items, cur, 1), 1);
  bool stuffed = false;
  auto select = [&](int i) {
    cur = i;
    setSlot13(w, {cur});
    drawItems(tk, w, st, cur);
  };
  select(cur);
  WindowRef owner = st.owner.lock();
  for (;;) {
    int k = tk.inkey(0);
    bool mouse = key::isMouse(k);
    Toolkit::ZoneHit hit;
    bool onItem = mouse && tk.mZone(&w, "M", &hit);
    int hitItem = onItem ? static_cast<int>(hit.value.num()) : 0;
    bool click = k == key::LeftDown || k == key::LeftDouble;
    if (click && tk.mZone(&w, "X")) return Value::logical(false);
    if (click && tk.mZone(&w, "x")) {
      w.lastKey = key::Esc;
      return Value::logical(false);
    }
    if (click && menuButton(tk, w)) continue;
    if (k == key::Enter && cur == 0) {  // nothing chosen yet
      tk.beepKey();
      continue;
    }
    // Exit keys: a key, or a mouse event on our items, on another pane or
    // on the owning bar's commands.
    Key ek;
    if (tk.isExitKey(&w, k, &ek)) {
      bool take = !mouse || onItem || tk.mmWin() > 0 || (owner && tk.mZone(owner.get(), "M"));
      if (take) {
        if (mouse) {
          w.handOver.assign(1, 'E');
          int item =
              onItem && !isSeparator(st.items[static_cast<std::size_t>(hitItem - 1)]) ? hitItem : 0;
          cur = item;
          setSlot13(w, {cur});
        }
        return ek.action ? ek.action(tk, KeyCall{&w, "", 0, ""}) : Value();
      }
    }
    bool forward = k == key::Down || (w.has('t') && k == key::Right);
    bool backward = k == key::Up || (w.has('t') && k == key::Left);
    if (forward || backward) {
      int j = cur == 0 && backward ? stepUsable(st.items, 1, -1)
                                   : stepUsable(st.items, cur, forward ? 1 : -1);
      if (j == 0)
        tk.beepKey();
      else
        select(j);
    } else if (k == key::Home || k == key::End) {
      int j = k == key::Home ? stepUsable(st.items, n, 1) : stepUsable(st.items, 1, -1);
      if (j == 0)
        tk.beepKey();
      else
        select(j);
    } else if (k == key::Enter || (click && onItem)) {
      if (click) {
        if (isSeparator(st.items[static_cast<std::size_t>(hitItem - 1)])) {
          tk.beepKey();
          continue;
        }
        select(hitItem);
      }
      const PCmd& item = st.items[static_cast<std::size_t>(cur - 1)];
      if (item.action) {
        {
          Lifted off(tk, w);
          item.action(tk, w);
        }
        cur = std::clamp(slot13(w, 0), 1, n);  // the action may change it
        drawItems(tk, w, st, cur);
      }
    } else if (k == key::MouseMove) {
      if (onItem && !isSeparator(st.items[static_cast<std::size_t>(hitItem - 1)])) {
        if (hitItem != cur) select(hitItem);
      } else if (w.zones) {
        tk.pMessMZone(*w.zones, &w);
      }
    } else {
      auto it = std::find_if(st.items.begin(), st.items.end(), [&](const PCmd& p) {
        return p.shortcut != 0 && p.shortcut == k && !isSeparator(p);
      });
      if (it == st.items.end()) {
        tk.beepKey();
        continue;
      }
      select(static_cast<int>(it - st.items.begin()) + 1);
      if (!stuffed) {
        tk.term().stuff(key::Enter);
        stuffed = true;
      }
    }
  }
}

}  // namespace

bool isSeparator(const PCmd& item) {
  std::string t = trimBlanks(item.text);
  if (t.empty()) return false;
  char h = frames::kHorizontal;
  return (t.front() == h && t.back() == h) || (t.front() == '-' && t.back() == '-');
}

namespace menu {

WindowRef makePullDown(Toolkit& tk, std::string flags, std::optional<int> top,
                       std::optional<int> left, std::optional<int> bottom, std::optional<int> right,
                       std::optional<std::string> title, Value palette,
                       std::shared_ptr<PullState> st, int start) {
  (void)bottom;
  auto w = tk.newWindow(std::move(flags), top.value_or(-1), left.value_or(-1), 0,
                        right.value_or(-1), std::move(title), std::move(palette));
  setSlot13(*w, {start});
  bool topGiven = top.has_value(), leftGiven = left.has_value(), rightGiven = right.has_value();
  setMenuHelpKey(tk, *w);
  tk.setExitKey(w.get(), Key{key::Esc, kPullEscNoChoice, falseValue});
  w->layout = [st, topGiven, leftGiven, rightGiven](Toolkit& tk, Window& win) {
    int n = static_cast<int>(st->items.size());
    bool oneRow = win.has('t');
    int height = (oneRow ? 1 : n) + 2 + (win.title ? 2 : 0);
    if (!topGiven) win.top = oneRow ? tk.maxRow() / 2 - 1 : (tk.maxRow() - height) / 2;
    // A list opened under a field low on the screen goes up until it ends
    // above the status line (the last row).
    win.top = std::max(std::min(win.top, tk.maxRow() - height), 0);
    win.bottom = win.top + height - 1;
    st->firstRow = win.top + 1 + (win.title ? 2 : 0);
    int width = win.title ? static_cast<int>(win.title->size()) : 0;
    if (oneRow) {
      int total = 0;
      for (const auto& i : st->items) total += static_cast<int>(i.text.size()) + 1;
      width = std::max(width, total);
    } else {
      for (const auto& i : st->items) width = std::max(width, static_cast<int>(i.text.size()));
    }
    width += 4;
    if (!leftGiven && !rightGiven) {
      win.left = (tk.maxCol() - width) / 2;
      win.right = win.left + width - 1;
    } else if (!leftGiven) {
      win.left = win.right - width + 1;
    } else {
      win.right = win.left + width - 1;
    }
    // Nor does it run past the right edge.
    if (win.right > tk.maxCol()) {
      int shift = std::min(win.right - tk.maxCol(), win.left);
      win.left -= shift;
      win.right -= shift;
    }
    st->textCol = win.left + 1;
    st->cols.clear();
    if (oneRow) {
      int c = st->textCol + 1;
      for (const auto& i : st->items) {
        st->cols.push_back(c);
        c += static_cast<int>(i.text.size()) + 1;
      }
    }
    setSlot13(win, {st->noneChosen ? 0 : std::clamp(slot13(win, 0), 1, std::max(n, 1))});
  };
  w->postDraw = [st](Toolkit& tk, Window& win) {
    drawItems(tk, win, *st, slot13(win, 0));
    win.zones = std::vector<MouseZone>{};
    int n = static_cast<int>(st->items.size());
    for (int i = 0; i < n; ++i) {
      if (win.has('t')) {
        int c = st->cols[static_cast<std::size_t>(i)];
        int len = static_cast<int>(st->items[static_cast<std::size_t>(i)].text.size());
        win.zones->push_back(
            MouseZone{"M", st->firstRow, c, st->firstRow, c + len, Value::num(i + 1)});
      } else {
        win.zones->push_back(MouseZone{"M", st->firstRow + i, win.left, st->firstRow + i, win.right,
                                       Value::num(i + 1)});
      }
    }
    if (tk.mExit(win))
      win.zones->push_back(MouseZone{"X", win.top, win.right - 3, win.top, win.right - 1});
    Key enter;
    if (tk.isExitKey(&win, key::Enter, &enter)) {
      if (!tk.isExitKey(&win, key::LeftDouble))
        tk.setExitKey(&win, Key{key::LeftDouble, "", enter.action});
      if (!tk.isExitKey(&win, key::LeftDown))
        tk.setExitKey(&win, Key{key::LeftDown, "", enter.action});
    }
    if (tk.mPresent()) {
      if (win.has('F'))
        tk.bld24MZones(*win.zones, {{"x", "Esc"}});
      else
        tk.bld24MZones(*win.zones, {{"?", "Help"}, {"f", "Fx"}, {"x", "Esc"}});
    }
    if (std::holds_alternative<std::monostate>(win.bottomLine))
      win.bottomLine = std::string(kMenuBottom);
  };
  w->run = [st](Toolkit& tk, Window& win) { return runPullDown(tk, win, *st); };
  setKindState(*w, st);
  return w;
}

}  // namespace menu

WindowRef newPullDown(Toolkit& tk, std::string flags, std::optional<int> top,
                      std::optional<int> left, std::optional<int> bottom, std::optional<int> right,
                      std::optional<std::string> title, Value palette, std::vector<PCmd> items,
                      int start) {
  if (flags.find('p') == std::string::npos) flags += 'p';
  auto st = std::make_shared<PullState>();
  st->items = std::move(items);
  return makePullDown(tk, std::move(flags), top, left, bottom, right, std::move(title),
                      std::move(palette), st, start);
}

WindowRef newButton(Toolkit& tk, std::string flags, std::optional<int> top, std::optional<int> left,
                    std::optional<int> bottom, std::optional<int> right,
                    std::optional<std::string> title, Value palette, std::vector<PCmd> items,
                    int start) {
  if (flags.find('t') == std::string::npos) flags += 't';
  auto st = std::make_shared<PullState>();
  st->items = std::move(items);
  return makePullDown(tk, std::move(flags), top, left, bottom, right, std::move(title),
                      std::move(palette), st, start);
}

Value pullDownWindow(Toolkit& tk, const WindowRef& w, const WindowRef& back) {
  bool had = tk.hasVar("H_MESWAIT");
  Value old = tk.getVar("H_MESWAIT");
  tk.setVar("H_MESWAIT", Value::chr(""));
  Value v = tk.popupWindow(w, back);
  tk.setVar("H_MESWAIT", had ? old : Value());
  return v;
}

int pullDownItem(const Window& w) {
  return slot13(w, 0);
}

std::vector<PCmd>* pullDownItems(Window& w) {
  auto st = kindState<PullState>(&w);
  return st ? &st->items : nullptr;
}

// ---- Menu key help ------------------------------------------------------------

void hlpMenu(Toolkit& tk, Window& w) {
  struct MenuHelp;
  int& lastPage = lastHelpPage<MenuHelp>(tk);  // the page chosen last time is offered first
  std::vector<std::string> nav;
  if (w.has('b')) {
    // What Enter does on the highlighted command: an explicit bar opens its
    // pull-down, an automatic one has it open and accepts command and item.
    std::vector<PCmd>* items = menuBarItems(w, menuBarChoice(w).first);
    const bool pullDown = items && !items->empty();
    nav = {"Right, Left - comanda dreapta, stinga"};
    if (!pullDown) {
      nav.insert(nav.end(),
                 {"Home, End  - prima, ultima comanda", "Enter      - acceptare comanda"});
    } else if (menuBarExplicit(w)) {
      nav.insert(nav.end(), {"Home, End  - prima, ultima comanda", "Enter      - meniu"});
    } else {
      nav.insert(nav.end(), {"Up, Down   - optiune sus, jos", "Home, End  - prima, ultima optiune",
                             "Enter      - acceptare comanda+optiune"});
    }
  } else if (w.has('o')) {
    nav = {"Left       - Cu o optiune la stinga", "Right      - Cu o optiune la dreapta",
           "Home       - Prima optiune", "End        - Ultima optiune",
           "Enter      - Acceptare optiune"};
  } else {
    nav = {"Up, Down   - optiune sus, jos", "Home, End  - prima, ultima optiune",
           "Enter      - acceptare optiune"};
  }
  std::string title = w.has('o') ? "Taste de navigare" : "Taste de navigare si selectare";
  std::vector<WindowRef> pages{tk.hlpExitKeys(w),
                               tk.newMessage("", std::nullopt, std::nullopt, std::nullopt,
                                             std::nullopt, title, Value::chr(col::HELP), nav),
                               tk.hlpFuncKeys(w)};
  tk.pMessages(pages, lastPage);
}

void installMenuPullDown(Toolkit& tk) {
  tk.setPullDown([](Toolkit& t, const PullDownSpec& spec) {
    std::vector<PCmd> items;
    for (const auto& i : spec.items) items.push_back(newPCmd(i.text, {}, i.shortcut));
    auto w = newPullDown(t, spec.flags, spec.top, spec.left, std::nullopt, std::nullopt,
                         spec.title.empty() ? std::nullopt : std::optional<std::string>(spec.title),
                         spec.palette.empty() ? Value() : Value::chr(spec.palette),
                         std::move(items), spec.start);
    t.setExitKey(w.get(), Key{key::Enter, text::kEnterSelect, trueValue});
    Value v = pullDownWindow(t, w);
    return v.logical() ? pullDownItem(*w) : 0;
  });
}

}  // namespace qv::ui
