// Menu bars (kind b): layout, drawing and the bar loop.
//
// Layer: ui. An automatic bar (no command has an on-highlight callback)
// opens the highlighted command's pull-down at once and hands keys back and
// forth with it; an explicit bar opens a pull-down on Enter. Slot 13 holds
// {command, item}; an exit key ends the bar with its value, so a main menu
// whose Enter is an exit key returns true and leaves the choice in slot 13.
#include <algorithm>
#include <optional>
#include <utility>

#include "platform/term/keys.h"
#include "ui/menu/menu_internal.h"
#include "ui/toolkit/frames.h"
#include "ui/toolkit/texts.h"
#include "ui/toolkit/ui_runtime.h"
#include "ui/toolkit/window_states.h"

namespace qv::ui {

using namespace menu;

namespace {

constexpr char kBarBottom[] = "Shift F1-ajutor, ENTER-acceptare, ESC-revenire";
constexpr char kBarBottomMenu[] = "Shift F1-ajutor, ENTER-meniu, ESC-revenire";
constexpr char kEscNoChoice[] = "Esc        - Revenire fara selectie";
constexpr char kEscToBar[] = "Esc        - Revenire in bara de meniu";
constexpr char kVBar = '\xB3', kTopTee = '\xC2', kBottomTee = '\xC1';

struct BarState {
  std::vector<BCmd> cmds;
  std::vector<int> cols;  // screen column of each command
  // The captions as drawn: the commands' texts, shortened when the bar
  // would not fit the screen.
  std::vector<std::string> shown;
  int row = 0;  // the commands' row
  bool anyHighlight = false;
  bool startUnchosen = false;  // {command, 0} opens the first pull-down without a highlight
};

int len(const std::string& s) {
  return static_cast<int>(s.size());
}

// The captions of a bar that has `room` columns between its frame lines (one
// of them goes between two captions): as they are when they fit; otherwise
// first without their padding blanks, then the longest shortened a letter
// at a time (never below three), so that every command stays on the screen.
std::vector<std::string> fitCaptions(const std::vector<BCmd>& cmds, int room) {
  std::vector<std::string> out;
  for (const BCmd& c : cmds) out.push_back(c.text);
  auto width = [&] {
    int w = out.empty() ? 0 : static_cast<int>(out.size()) - 1;
    for (const std::string& s : out) w += len(s);
    return w;
  };
  if (width() <= room) return out;
  for (std::string& s : out) {
    std::size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    s = a == std::string::npos ? s : s.substr(a, b - a + 1);
  }
  while (width() > room) {
    auto longest = std::max_element(
        out.begin(), out.end(), [](const auto& a, const auto& b) { return a.size() < b.size(); });
    if (longest == out.end() || longest->size() <= 3) break;
    longest->pop_back();
  }
  return out;
}

void drawCommand(Toolkit& tk, Window& w, const BarState& st, int i, bool current) {
  auto& t = tk.term();
  std::string text = st.shown[static_cast<std::size_t>(i - 1)];
  if (i == static_cast<int>(st.cmds.size()) && w.framed()) {
    int to = w.right - 1;
    text.resize(static_cast<std::size_t>(
                    std::max(to - st.cols[static_cast<std::size_t>(i - 1)] + 1, len(text))),
                ' ');
  }
  t.sayAttr(st.row, st.cols[static_cast<std::size_t>(i - 1)], text,
            tk.attrOf(current ? kSelected : kNormal));
}

void drawTees(Toolkit& tk, Window& w, const BarState& st) {
  auto& t = tk.term();
  for (std::size_t i = 1; i < st.cmds.size(); ++i) {
    int c = st.cols[i] - 1;
    t.sayAttr(st.row, c, std::string(1, kVBar), tk.attrOf(kBorder));
    if (!w.framed()) continue;
    if (w.title) {
      t.sayAttr(w.top + 2, c, std::string(1, kTopTee), tk.attrOf(kBorder));
    } else {
      t.sayAttr(w.top, c, std::string(1, kTopTee), tk.attrOf(kBorder));
    }
    t.sayAttr(w.bottom, c, std::string(1, kBottomTee), tk.attrOf(kBorder));
  }
}

void showBottom(Toolkit& tk, const BarState& st, int cur, bool isExplicit,
                const BarBrowse* browse) {
  if (!isExplicit || tk.mPresent()) return;
  bool menu = !st.cmds[static_cast<std::size_t>(cur - 1)].items.empty();
  if (!browse) {
    tk.mesHlp(menu ? kBarBottomMenu : kBarBottom);
    return;
  }
  std::string line = "Shift F1-ajutor, ";
  if (browse->filterColumns) line += "F1-ajutor filtru, ";
  line += menu ? "ENTER-meniu, " : "ENTER-acceptare, ";
  line += "ESC-revenire";
  tk.mesHlp(line);
}

// The browse's cursor (shape and position, slots 9, 15, 16) while the bar
// waits for a key.
void showBrowseCursor(Toolkit& tk, const BarBrowse* browse) {
  if (!browse || !browse->browse) return;
  const Window& b = *browse->browse;
  tk.term().setShape(b.cursorShape);
  if (b.cursorShape != 0 && b.savedRow && b.savedCol) tk.term().setPos(*b.savedRow, *b.savedCol);
}

// PARANTW holds the running bar; the previous value comes back after.
class ParentBar {
 public:
  ParentBar(Toolkit& tk, const WindowRef& bar)
      : tk_(tk), had_(tk.hasVar("PARANTW")), old_(tk.getVar("PARANTW")) {
    tk.setVar("PARANTW", windowValue(bar));
  }
  ~ParentBar() { tk_.setVar("PARANTW", had_ ? old_ : Value()); }
  ParentBar(const ParentBar&) = delete;
  ParentBar& operator=(const ParentBar&) = delete;

 private:
  Toolkit& tk_;
  bool had_;
  Value old_;
};

// Opens the pull-down of command `cur` under it; returns its value and
// leaves it in `pd` for the caller to read its last key and item.
Value openPullDown(Toolkit& tk, Window& bar, BarState& st, int cur, bool isExplicit,
                   const std::shared_ptr<Window>& barRef, WindowRef& pd, bool noneChosen = false) {
  const BCmd& c = st.cmds[static_cast<std::size_t>(cur - 1)];
  std::string flags;
  for (char f : bar.flags)
    if (f != 'b' && f != 'x') flags += f;
  flags += isExplicit ? "XKp" : "Kp";
  int top = st.row + 2;
  if (bar.has('O') && bar.right <= tk.maxCol() - 1) ++top;
  int widest = 0;
  for (const auto& i : c.items) widest = std::max(widest, len(i.text));
  int width = widest + 4;
  int left = st.cols[static_cast<std::size_t>(cur - 1)] - 1;
  left = std::max(0, std::min(left, tk.maxCol() - width + 1));
  auto ps = std::make_shared<PullState>();
  ps->items = c.items;
  ps->owner = barRef;
  ps->noneChosen = noneChosen;
  pd = makePullDown(tk, flags, top, left, std::nullopt, std::nullopt, std::nullopt, bar.palette, ps,
                    slot13(bar, 1));
  for (const auto& k : bar.funcKeys)
    if (k.code != key::ShiftF1) tk.setFuncKey(pd.get(), k);
  for (const auto& k : bar.exitKeys) tk.setExitKey(pd.get(), k);
  if (isExplicit) {
    tk.setExitKey(pd.get(), Key{key::Esc, kEscToBar, falseValue});
    if (tk.isExitKey(pd.get(), key::Enter))
      for (int code : {key::LeftDown, key::LeftDouble, key::MouseMove})
        tk.setExitKey(pd.get(), Key{code, "", trueValue});
    return tk.popupWindow(pd);
  }
  for (int code : {key::Left, key::Right, key::LeftDown, key::MouseMove, key::LeftDouble})
    tk.setExitKey(pd.get(), Key{code, "", trueValue});
  tk.mSetActive(&bar, false, std::nullopt);
  Value v = pullDownWindow(tk, pd);
  tk.mSetActive(&bar, true, std::nullopt);
  return v;
}

// The run of a menu bar: the command highlighted, the item chosen in its
// pull-down, and a key a pull-down handed back to be taken as typed.
class BarRun {
 public:
  BarRun(Toolkit& tk, Window& w, BarState& st, const std::shared_ptr<Window>& self,
         const BarBrowse* browse)
      : tk_(tk),
        w_(w),
        st_(st),
        self_(self),
        browse_(browse),
        n_(static_cast<int>(st.cmds.size())),
        isExplicit_(st.anyHighlight || browse != nullptr),
        cur_(std::clamp(slot13(w, 0), 1, n_)),
        item_(slot13(w, 1)),
        // A bar that starts with no item chosen ({command, 0}) may open its
        // first pull-down without a highlighted item.
        noneChosen_(st.startUnchosen && item_ == 0) {}

  Value run() {
    moveTo(cur_);
    store();
    for (;;) {
      const BCmd& c = command();
      if (!isExplicit_ && !c.items.empty() && replay_ == 0) {
        followPullDown();
        continue;
      }
      if (!replay_) showBrowseCursor(tk_, browse_);
      int k = replay_ ? replay_ : tk_.inkey(1.0 / 3);
      bool replayed = replay_ != 0;
      replay_ = 0;
      if (k == 0) {
        idle();
        continue;
      }
      if (auto v = onKey(k, replayed)) return *v;
    }
  }

 private:
  const BCmd& command() const { return st_.cmds[static_cast<std::size_t>(cur_ - 1)]; }
  int next() const { return cur_ % n_ + 1; }
  int previous() const { return (cur_ + n_ - 2) % n_ + 1; }

  void store() { setSlot13(w_, {cur_, item_}); }

  void moveTo(int j) {
    if (j != cur_) {
      noneChosen_ = false;
      drawCommand(tk_, w_, st_, cur_, false);
      cur_ = j;
      item_ = 0;
      store();
      drawCommand(tk_, w_, st_, cur_, true);
    }
    showBottom(tk_, st_, cur_, isExplicit_, browse_);
    pendingHighlight_ = static_cast<bool>(command().onHighlight);
  }

  void runHighlight() {
    pendingHighlight_ = false;
    command().onHighlight(tk_, w_);
  }

  Value endWith(const Key& k) {
    store();
    return k.action ? k.action(tk_, KeyCall{&w_, "", 0, ""}) : Value();
  }

  // No key: the highlight's callback, the browse steadied.
  void idle() {
    if (pendingHighlight_) runHighlight();
    if (browse_ && browse_->stable && !browse_->stable() && browse_->stabilise)
      browse_->stabilise();
  }

  // An implicit bar opens the command's pull-down at once; the key that left
  // it moves along the bar or is taken as typed on the bar.
  void followPullDown() {
    WindowRef pd;
    Value v = openPullDown(tk_, w_, st_, cur_, false, self_, pd, std::exchange(noneChosen_, false));
    item_ = pullDownItem(*pd);
    store();
    int lk = pd->lastKey;
    if (lk == key::Left || lk == key::Right) {
      moveTo(lk == key::Right ? next() : previous());
      return;
    }
    if (key::isMouse(lk)) {
      Toolkit::ZoneHit hit;
      if (tk_.mZone(&w_, "M", &hit)) {
        moveTo(static_cast<int>(hit.value.num()));
        if (lk == key::MouseMove) return;
        replay_ = lk == key::LeftDouble ? key::LeftDouble : key::Enter;
        return;
      }
      if (pd->handOver == "E" && item_ > 0) {  // a choice inside the pull-down
        replay_ = key::Enter;
        pulledValue_ = v;
        fromPull_ = true;
        return;
      }
      if (lk == key::LeftDown && pd->lastKey == key::Esc) return;
      tk_.beepKey();
      return;
    }
    replay_ = lk;
    pulledValue_ = v;
    fromPull_ = true;
  }

  // The keys that move along the bar; true when `k` was one of them.
  bool navigate(int k, bool onCmd, const Toolkit::ZoneHit& hit) {
    if (k == key::Right || k == key::Left) {
      moveTo(k == key::Right ? next() : previous());
      return true;
    }
    if (!browse_ && (k == key::Home || k == key::End)) {
      moveTo(k == key::Home ? 1 : n_);
      return true;
    }
    if (k == key::MouseMove) {
      if (onCmd)
        moveTo(static_cast<int>(hit.value.num()));
      else if (w_.zones)
        tk_.pMessMZone(*w_.zones, &w_);
      return true;
    }
    return false;
  }

  // One key on the bar: the bar's value when it ends the bar.
  std::optional<Value> onKey(int k, bool replayed) {
    bool mouse = key::isMouse(k);
    Toolkit::ZoneHit hit;
    bool onCmd = mouse && tk_.mZone(&w_, "M", &hit);
    if (navigate(k, onCmd, hit)) return std::nullopt;
    bool click = k == key::LeftDown || k == key::LeftDouble;
    if (click && tk_.mZone(&w_, "x")) return Value::logical(false);
    if (click && menuButton(tk_, w_)) return std::nullopt;
    if (click && onCmd) moveTo(static_cast<int>(hit.value.num()));
    Key ek;
    bool exitKey = tk_.isExitKey(&w_, k, &ek) && (!mouse || onCmd || tk_.mmWin() > 0);
    bool chosen = k == key::Enter || (click && onCmd);
    if (chosen && pendingHighlight_) runHighlight();
    const BCmd& cc = command();
    // Explicit bar: Enter (or a click) on a pull-down command opens it.
    if (isExplicit_ && !replayed && !cc.items.empty() && chosen) {
      WindowRef pd;
      Value v = openPullDown(tk_, w_, st_, cur_, true, self_, pd);
      if (v.logical()) {
        item_ = pullDownItem(*pd);
        store();
        replay_ = pd->lastKey == key::Enter || key::isMouse(pd->lastKey) ? key::Enter : pd->lastKey;
        pulledValue_ = v;
        fromPull_ = true;
      }
      return std::nullopt;
    }
    if (exitKey) {
      if (mouse) w_.handOver.assign(1, 'E');
      if (fromPull_ && !cc.items.empty()) {
        store();
        return pulledValue_;
      }
      return endWith(ek);
    }
    fromPull_ = false;
    if (chosen) {
      store();
      if (cc.action) {
        Value r = cc.action(tk_, w_);
        if (r.isLogical() && !r.logical()) return Value::logical(false);
        // What the command wrote on the message line is done with: the
        // window in front says again what it takes.
        if (tk_.activeWindow().get() == &w_) tk_.showFrontLine();
      }
      return std::nullopt;
    }
    if (pendingHighlight_) {  // the key that runs the callback is ignored
      runHighlight();
      return std::nullopt;
    }
    if (browse_) {  // the table screen hands this key to the browse
      if (mouse) w_.handOver.assign(1, 'E');
      w_.lastKey = k;
      store();
      return Value();
    }
    tk_.beepKey();
    return std::nullopt;
  }

  Toolkit& tk_;
  Window& w_;
  BarState& st_;
  const std::shared_ptr<Window>& self_;
  const BarBrowse* browse_;
  const int n_;
  const bool isExplicit_;
  int cur_;
  int item_;
  bool noneChosen_;
  bool pendingHighlight_ = false;
  int replay_ = 0;     // a key handed back by a pull-down
  Value pulledValue_;  // that pull-down's value
  bool fromPull_ = false;
};

Value barLoop(Toolkit& tk, Window& w, BarState& st, const std::shared_ptr<Window>& self,
              const BarBrowse* browse) {
  ParentBar parent(tk, self);
  if (!browse && !w.has('K')) tk.setVar("H_DOCOPEL", Value::chr("wmenubar"));
  if (st.cmds.empty()) {
    tk.beepKey();
    return Value::logical(false);
  }
  return BarRun(tk, w, st, self, browse).run();
}

}  // namespace

WindowRef newMenuBar(Toolkit& tk, std::string flags, std::optional<int> top,
                     std::optional<int> left, std::optional<int> right,
                     std::optional<std::string> title, Value palette, std::vector<BCmd> commands,
                     int startCommand, int startItem, bool startUnchosen) {
  if (flags.find('b') == std::string::npos) flags += 'b';
  if (flags.find('x') == std::string::npos) flags += 'x';  // menu bars have no close box
  auto st = std::make_shared<BarState>();
  st->cmds = std::move(commands);
  st->startUnchosen = startUnchosen;
  for (const auto& c : st->cmds)
    st->anyHighlight = st->anyHighlight || static_cast<bool>(c.onHighlight);
  auto w = tk.newWindow(std::move(flags), top.value_or(1), left.value_or(0), 0, right.value_or(0),
                        std::move(title), std::move(palette));
  setSlot13(*w, {startCommand, startItem});
  bool leftGiven = left.has_value();
  setMenuHelpKey(tk, *w);
  tk.setExitKey(w.get(), Key{key::Esc, kEscNoChoice, falseValue});
  w->layout = [st, leftGiven](Toolkit& tk, Window& win) {
    st->row = win.top + (win.title ? 3 : 1);
    win.bottom = win.top + (win.title ? 4 : 2);
    st->shown = fitCaptions(st->cmds, tk.maxCol() - (leftGiven ? win.left : 0) - 1);
    int col = 1;
    st->cols.clear();
    for (const auto& c : st->shown) {
      st->cols.push_back(col);
      col += len(c) + 1;
    }
    int width = st->cmds.empty() ? 1 : st->cols.back() + len(st->shown.back());
    if (!leftGiven) {
      win.left = std::max((tk.maxCol() - width - 1) / 2, 0);
      win.right = win.left + width;
    } else {
      win.right = std::max(win.right, win.left + width);
    }
    for (auto& c : st->cols) c += win.left;
    int n = static_cast<int>(st->cmds.size());
    setSlot13(win, {std::clamp(slot13(win, 0), 1, std::max(n, 1)), slot13(win, 1)});
  };
  w->frame = [st](Toolkit& tk, Window& win, std::string_view frame, std::string_view tees,
                  std::string_view) {
    tk.drawDefaultFrame(win, frame, tees);
    drawTees(tk, win, *st);
  };
  w->postDraw = [st](Toolkit& tk, Window& win) {
    Key enter;
    if (tk.isExitKey(&win, key::Enter, &enter)) {
      if (!tk.isExitKey(&win, key::LeftDouble))
        tk.setExitKey(&win, Key{key::LeftDouble, "", enter.action});
      if (!tk.isExitKey(&win, key::LeftDown))
        tk.setExitKey(&win, Key{key::LeftDown, "", enter.action});
    }
    drawTees(tk, win, *st);
    int cur = slot13(win, 0);
    win.zones = std::vector<MouseZone>{};
    for (int i = 1; i <= static_cast<int>(st->cmds.size()); ++i) {
      drawCommand(tk, win, *st, i, i == cur);
      int c = st->cols[static_cast<std::size_t>(i - 1)];
      win.zones->push_back(MouseZone{"M", st->row - 1, c, st->row + 1,
                                     c + len(st->shown[static_cast<std::size_t>(i - 1)]) - 1,
                                     Value::num(i)});
    }
    tk.bld24MZones(*win.zones, {{"?", "Help"}, {"f", "Fx"}, {"x", "Esc"}});
    win.bottomLine = std::string(kBarBottom);
  };
  std::weak_ptr<Window> weak = w;
  w->run = [st, weak](Toolkit& tk, Window& win) {
    return barLoop(tk, win, *st, weak.lock(), nullptr);
  };
  setKindState(*w, st);
  w->onDestroy = [](Toolkit&, Window&) {};
  return w;
}

std::pair<int, int> menuBarChoice(const Window& w) {
  return {slot13(w, 0), slot13(w, 1)};
}

bool menu::menuBarExplicit(Window& w) {
  auto st = kindState<BarState>(&w);
  return st && st->anyHighlight;
}

std::vector<PCmd>* menuBarItems(Window& w, int n) {
  auto st = kindState<BarState>(&w);
  if (!st || n < 1 || n > static_cast<int>(st->cmds.size())) return nullptr;
  return &st->cmds[static_cast<std::size_t>(n - 1)].items;
}

Value runMenuBar(Toolkit& tk, Window& w, const BarBrowse& browse) {
  auto st = kindState<BarState>(&w);
  if (!st) {
    tk.beepKey();
    return Value::logical(false);
  }
  return barLoop(tk, w, *st, w.shared_from_this(), &browse);
}

}  // namespace qv::ui
