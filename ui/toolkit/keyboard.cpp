// Key reading, key tables, global hot keys, the "Fx" list and key help.
//
// Layer: ui. All input of the system goes through inkey(): it calls the idle
// hook around the wait, folds two left presses into a double click, and runs
// the active window's function keys and the global hot keys in place, so a
// window loop only sees the keys it handles. Left-button releases never
// reach a caller.
#include <algorithm>
#include <cctype>

#include "core/columns/columns.h"
#include "platform/term/keys.h"
#include "platform/value/text.h"
#include "ui/toolkit/texts.h"
#include "ui/toolkit/toolkit.h"

namespace qv::ui {
namespace {

// Reads run through layers: hbInkey waits on the terminal and pairs left presses, xInkey adds the
// idle hook and settles single clicks, and inkey runs hot keys until one is left for the caller.
// The hot keys come from the active window's funcKeys and from globalKeys_, both edited through
// setIn and searched through findIn. The Fx list and the help pages are built from these same
// tables. inFx_ turns the dispatch in inkey off while the Fx list is open.
constexpr long kDoubleClickMs = 200;

// Zero or less becomes -1, which hbInkey takes as no deadline; the rest is rounded, so 0.001 gives
// 1.
long toMs(double sec) {
  return sec <= 0 ? -1 : static_cast<long>(sec * 1000 + 0.5);
}

// Keeps one entry per code: a key with an action replaces the old one or joins the table, a key
// without one erases it. The old entry comes back, or an empty Key if there was none.
Key setIn(std::vector<Key>& table, const Key& k) {
  auto it =
      std::find_if(table.begin(), table.end(), [&](const Key& x) { return x.code == k.code; });
  Key prev = it == table.end() ? Key{} : *it;
  if (k.action) {
    if (it == table.end())
      table.push_back(k);
    else
      *it = k;
  } else if (it != table.end()) {
    table.erase(it);
  }
  return prev;
}

bool findIn(const std::vector<Key>& table, int code, Key* out) {
  for (const auto& k : table)
    if (k.code == code) {
      if (out) *out = k;
      return true;
    }
  return false;
}

}  // namespace

// ---- Reading ----------------------------------------------------------------

int Toolkit::hbInkey(long timeoutMs) {
  long deadline = timeoutMs < 0 ? -1 : term_.now() + timeoutMs;
  for (;;) {
    long left = deadline < 0 ? -1 : std::max(0L, deadline - term_.now());
    auto e = term_.read(left);
    if (!e) return 0;
    if (e->code == key::LeftUp) {  // recorded, never returned; the wait goes on
      term_.setLeftHeld(false);
      if (deadline >= 0 && term_.now() >= deadline) return 0;
      continue;
    }
    if (e->code == key::LeftDown) {
      long now = term_.now();
      // The -1 after a double click makes a third press start a new pair: presses at 0, 150 and
      // 300 ms read as LeftDown, LeftDouble, LeftDown.
      bool twice = lastLeftDown_ >= 0 && now - lastLeftDown_ <= kDoubleClickMs;
      lastLeftDown_ = twice ? -1 : now;
      if (twice) return key::LeftDouble;
    }
    return e->code;
  }
}

int Toolkit::xInkey(double waitSec, std::string_view mode) {
  // Unattended: nothing waits for a person.
  if (batch() && !term_.keysWaiting()) return waitSec <= 0 ? key::Esc : 0;
  if (hooks_.idle) hooks_.idle("<");
  int code = hbInkey(toMs(waitSec));
  // A single press is held back until 200 ms pass without a second one; a '*' in mode hands it
  // over at once.
  if (code == key::LeftDown && mode.find('*') == std::string_view::npos) {
    int mask = term_.setEventMask(term_.eventMask() & ~key::MaskMove);
    long deadline = term_.now() + kDoubleClickMs;
    while (term_.now() < deadline) {
      int next = hbInkey(deadline - term_.now());
      if (next == 0) break;
      if (next == key::LeftDouble) {
        code = next;
        break;
      }
      // Anything else read in this wait is dropped.
    }
    term_.setEventMask(mask);
  }
  if (hooks_.idle) hooks_.idle(">");
  return code;
}

// A hot key restarts the loop with the full waitSec: with 0.5, an F2 run after 0.4 s is followed
// by another wait of up to 0.5 s.
int Toolkit::inkey(double waitSec, std::string_view mode) {
  for (;;) {
    int code = xInkey(waitSec, mode);
    if (code == 0) return 0;
    // Set before the dispatch, so hot keys that are run or refused are recorded too.
    if (active_) active_->lastKey = code;
    if (inFx_) return code;
    Key k;
    // The window's own keys are tried first and so hide a global key of the same code. k is a
    // copy, which lets the action change the tables while it runs.
    if (active_ && isFuncKey(active_.get(), code, &k) && k.action) {
      if (active_->funcKeysAllowed == false)
        beepKey();
      else
        runFuncKey(k, active_.get());
      continue;
    }
    if (isGlobalKey(code, &k) && k.action) {
      runFuncKey(k, active_.get());
      continue;
    }
    return code;
  }
}

// The mask also covers actions that inkey runs during the wait, unless they set another.
int Toolkit::inkeyNm(double waitSec) {
  int mask = term_.setEventMask(key::MaskNoMove);
  int code = inkey(waitSec);
  term_.setEventMask(mask);
  return code;
}

// w is null when no window is active, a missing hook leaves its field at the default, and the
// action's result is dropped.
void Toolkit::runFuncKey(const Key& k, Window* w) {
  KeyCall call;
  call.window = w;
  if (hooks_.routine) call.routine = hooks_.routine();
  if (hooks_.line) call.line = hooks_.line();
  Value field = getVar("H_READVAR");
  if (field.isText()) call.field = field.str();
  k.action(*this, call);
}

// ---- Key tables ---------------------------------------------------------------

Key Toolkit::setExitKey(Window* w, const Key& k) {
  Window& win = w ? *w : requireActive();
  return setIn(win.exitKeys, k);
}

Key Toolkit::setFuncKey(Window* w, const Key& k) {
  Window& win = w ? *w : requireActive();
  return setIn(win.funcKeys, k);
}

bool Toolkit::isExitKey(const Window* w, int code, Key* out) const {
  if (!w) w = active_.get();
  return w && findIn(w->exitKeys, code, out);
}

bool Toolkit::isFuncKey(const Window* w, int code, Key* out) const {
  if (!w) w = active_.get();
  return w && findIn(w->funcKeys, code, out);
}

Key Toolkit::setGlobalKey(const Key& k) {
  return setIn(globalKeys_, k);
}

bool Toolkit::isGlobalKey(int code, Key* out) const {
  return code != 0 && findIn(globalKeys_, code, out);
}

bool Toolkit::switchGlobalKeys(bool on) {
  bool prev = globalKeysOn_;
  if (!savedGlobalKeys_) savedGlobalKeys_ = globalKeys_;
  if (on) {
    globalKeys_ = *savedGlobalKeys_;
  } else {
    // Only the step from on to off saves the table; a second off would otherwise replace the full
    // set with the reduced one, and F10 would be gone after switching on.
    if (globalKeysOn_) savedGlobalKeys_ = globalKeys_;
    std::vector<Key> kept;
    for (const auto& k : *savedGlobalKeys_)
      if (k.code == key::F9 || k.code == key::CtrlF1) kept.push_back(k);
    globalKeys_ = std::move(kept);
  }
  globalKeysOn_ = on;
  return prev;
}

// ---- The "Fx" list -------------------------------------------------------------

bool Toolkit::fx(Window* w) {
  if (!w) w = active_.get();
  std::vector<Key> keys;
  for (const auto& g : globalKeys_)
    if (!g.help.empty() && !(w && isFuncKey(w, g.code))) keys.push_back(g);
  if (w)
    for (const auto& f : w->funcKeys)
      if (!f.help.empty()) keys.push_back(f);
  PullDownSpec spec;
  spec.flags = "OF";
  spec.title = text::kFuncKeysTitle;
  spec.palette = col::HELP;
  spec.passFuncKeys = true;
  // Items follow the order of keys, so the 1-based choice 2 means keys[1].
  for (const auto& k : keys) spec.items.push_back({k.help, k.code});
  bool wasInFx = inFx_;
  // While this is set, inkey returns function and global keys without running them, so the open
  // list gets them itself. The old value is put back on a throw too, or hot keys would stay dead.
  inFx_ = true;
  int chosen = 0;
  try {
    chosen = pullDown(spec);
  } catch (...) {
    inFx_ = wasInFx;
    throw;
  }
  inFx_ = wasInFx;
  if (chosen <= 0 || chosen > static_cast<int>(keys.size())) return false;
  const Key& k = keys[static_cast<std::size_t>(chosen - 1)];
  if (k.action) runFuncKey(k, w);
  return true;
}

// ---- Key help --------------------------------------------------------------------

std::vector<std::string> Toolkit::sortKeyHelp(std::vector<std::string> lines) {
  // Group 1 holds names that are F and a number once the modifier is off, group 0 all others;
  // modifier is 0 for none, 1 Shift, 2 Ctrl, 3 Alt.
  struct Sortable {
    int group, number, modifier;
    std::string base;
    std::size_t order;
    std::string line;
  };
  std::vector<Sortable> keys;
  std::vector<std::string> altLetters;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    // A single character after Alt, as in "Alt L", has a blank at index 5; "Alt F2" has the 2
    // there and is sorted below.
    if (l.rfind("Alt ", 0) == 0 && l.size() > 5 && l[5] == ' ') {
      altLetters.push_back(l);
      continue;
    }
    std::string name = l.substr(0, std::min<std::size_t>(11, l.size()));
    name = rtrimBlanks(name);
    int modifier = 0;
    for (auto [prefix, rank] : {std::pair{"Shift ", 1}, {"Ctrl ", 2}, {"Alt ", 3}}) {
      std::string p = prefix;
      if (name.rfind(p, 0) == 0) {
        modifier = rank;
        // "Ctrl  F4" (two blanks) names the same key as "Ctrl F4".
        name = trimBlanks(name.substr(p.size()));
        break;
      }
    }
    int group = 0, number = 0;
    if (name.size() >= 2 && name[0] == 'F' && std::all_of(name.begin() + 1, name.end(), [](char c) {
          return std::isdigit(static_cast<unsigned char>(c));
        })) {
      group = 1;
      number = std::stoi(name.substr(1));
    }
    keys.push_back({group, number, modifier, name, i, l});
  }
  // Numbers are compared as integers, so F2 comes before F10, and the modifier decides last: F2,
  // Shift F2, Ctrl F2, Alt F2.
  std::stable_sort(keys.begin(), keys.end(), [](const Sortable& a, const Sortable& b) {
    if (a.group != b.group) return a.group < b.group;
    if (a.group == 1 && a.number != b.number) return a.number < b.number;
    if (a.group == 0 && a.base != b.base) return a.base < b.base;
    return a.modifier < b.modifier;
  });
  std::vector<std::string> out;
  for (auto& k : keys) out.push_back(std::move(k.line));
  for (auto& l : altLetters) out.push_back(std::move(l));
  return out;
}

WindowRef Toolkit::hlpExitKeys(const Window& w) {
  std::vector<std::string> lines;
  for (const auto& k : w.exitKeys)
    if (!k.help.empty()) lines.push_back(k.help);
  if (lines.empty()) return nullptr;
  auto m = newMessage("O", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                      std::string(text::kExitKeysTitle), Value::chr(col::HELP), sortKeyHelp(lines));
  // Without an action this erases the page's own Shift F1 entry, if it has one.
  setFuncKey(m.get(), Key{key::ShiftF1, "", nullptr});
  return m;
}

WindowRef Toolkit::hlpFuncKeys(const Window& w) {
  std::vector<std::string> lines;
  for (const auto& g : globalKeys_)
    if (!g.help.empty() && !isFuncKey(&w, g.code)) lines.push_back(g.help);
  for (const auto& f : w.funcKeys)
    if (!f.help.empty()) lines.push_back(f.help);
  if (lines.empty()) return nullptr;
  auto m = newMessage("O", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                      std::string(text::kFuncKeysTitle), Value::chr(col::HELP), sortKeyHelp(lines));
  setFuncKey(m.get(), Key{key::ShiftF1, "", nullptr});
  return m;
}

// Either page is null when it has no help lines; pMessages gets both, exit keys first.
void Toolkit::showKeyHelp(Window& w) {
  std::vector<WindowRef> pages{hlpExitKeys(w), hlpFuncKeys(w)};
  int start = 1;
  pMessages(pages, start);
}

}  // namespace qv::ui
