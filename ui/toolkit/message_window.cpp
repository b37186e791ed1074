// Message windows (kind m), message pages and the help pull-down "Ajutor".
//
// Layer: ui. A message window is a framed window of text lines sized to its
// text and centred unless placed; its loop ends on Enter or Esc (false), on
// the page buttons "<<" and ">>" (true), and drags on a held left click.
#include <algorithm>

#include "core/columns/columns.h"
#include "platform/term/keys.h"
#include "ui/toolkit/texts.h"
#include "ui/toolkit/toolkit.h"

namespace qv::ui {
namespace {

// Builds message windows sized to their text, runs their key loop, pages through several of them
// and offers them in a help menu. newMessage stores the lines in kindData and gives newWindow the
// loop, while a postDraw hook paints the lines and lays out the mouse zones that the loop tests.
// messages opens one page at a time, then reads lastKey and the zones to pick the next. pMessages
// lists help commands and pages in one pull-down and passes a chosen page to messages.
Value falseAction(Toolkit&, const KeyCall&) {
  return Value::logical(false);
}
Value trueAction(Toolkit&, const KeyCall&) {
  return Value::logical(true);
}

// Returns copies, so the caller may pad them without touching the stored array; there are no lines
// when kindData holds no array.
std::vector<std::string> linesOf(const Window& w) {
  std::vector<std::string> out;
  if (auto a = w.kindData.arrayRef())
    for (const auto& v : a->items) out.push_back(v.str());
  return out;
}

// Zones are tested before exit keys, because newMessage registers the double click as an exit key
// that returns false: a double click on ">>" has to page, not close. What is neither handled here
// nor an exit key beeps, and the loop goes on.
Value messageLoop(Toolkit& tk, Window& w) {
  auto& t = tk.term();
  t.clearKeys();
  if (!w.has('K')) tk.setVar("H_DOCOPEL", Value::chr("wmes"));
  for (;;) {
    int k = tk.inkey(0);
    bool click = k == key::LeftDown || k == key::LeftDouble;
    if (click) {
      // Ids are case-sensitive: "X" is the close box on the frame, "x" the Esc button in the
      // bottom row.
      if (tk.mZone(&w, "X") || tk.mZone(&w, "x")) return Value::logical(false);
      if (tk.mZone(&w, "f")) {
        tk.fx(&w);
        continue;
      }
      if (tk.mZone(&w, "?")) {
        tk.showKeyHelp(w);
        continue;
      }
      if (tk.mZone(&w, "d") || tk.mZone(&w, "u")) return Value::logical(true);
      // A drag needs the button still held when the click is handled; a quick click falls through
      // to the exit keys and beeps if none is set for it.
      if (k == key::LeftDown && tk.mOverW(w) && t.leftHeld()) {
        tk.moveWindow(tk.activeWindow());
        continue;
      }
    }
    Key ek;
    if (tk.isExitKey(&w, k, &ek) && ek.action) return ek.action(tk, KeyCall{&w, "", 0, ""});
    if (k == key::MouseMove) {
      if (w.zones && (tk.mZone(&w, "X") || tk.mZone(&w, "x") || tk.mZone(&w, "?") ||
                      tk.mZone(&w, "f") || tk.mZone(&w, "d") || tk.mZone(&w, "u")))
        tk.pMessMZone(*w.zones, &w);
      continue;
    }
    tk.beepKey();
  }
}

}  // namespace

// Only the edges not given are worked out. With a title, three lines and a widest text of 30 on a
// 25 by 80 screen, the height is 3 + 2 + 2 = 7, the top (24 - 7) / 2 = 8, the width 30 + 4 = 34
// and the left edge (80 - 34) / 2 = 23.
WindowRef Toolkit::newMessage(std::string flags, std::optional<int> top, std::optional<int> left,
                              std::optional<int> bottom, std::optional<int> right,
                              std::optional<std::string> title, Value palette,
                              std::vector<std::string> lines) {
  if (flags.find('m') == std::string::npos) flags += 'm';
  int height = static_cast<int>(lines.size()) + 2 + (title ? 2 : 0);
  int widest = title ? static_cast<int>(title->size()) : 0;
  for (const auto& l : lines) widest = std::max(widest, static_cast<int>(l.size()));
  int width = std::min(widest + 4, maxCol() + 1);
  int t = top.value_or((maxRow() - height) / 2);
  int l = left.value_or((maxCol() + 1 - width) / 2);
  std::vector<Value> items;
  for (auto& s : lines) items.push_back(Value::chr(s));
  auto w = newWindow(std::move(flags), t, l, bottom.value_or(t + height - 1),
                     right.value_or(l + width - 1), std::move(title), std::move(palette),
                     Value::array(std::move(items)), Value::array(), messageLoop);
  setExitKey(w.get(), Key{key::Enter, text::kEnterBack, falseAction});
  setExitKey(w.get(), Key{key::Esc, text::kEscBack, falseAction});
  setExitKey(w.get(), Key{key::LeftDouble, "", falseAction});
  w->bottomLine = std::string(text::kMessageBottom);
  w->postDraw = [](Toolkit& tk, Window& win) {
    auto& term = tk.term();
    int width = (win.framed() ? win.right - 1 : win.right) - win.clientCol + 1;
    int pad = std::max(width - 2, 0);
    tk.setColor(kNormal);
    int r = win.clientRow;
    for (auto line : linesOf(win)) {
      // Resizing blanks the tail of a short line and cuts a long one, so text cannot run over the
      // right frame.
      line.resize(static_cast<std::size_t>(pad), ' ');
      term.sayAttr(r++, win.clientCol + 1, line, term.attr());
    }
    win.zones = std::vector<MouseZone>{};
    if (tk.mPresent()) {
      tk.bld24MZones(*win.zones, {{"?", "Help"}, {"f", "Fx"}, {"x", "Esc"}});
      if (tk.mExit(win))
        win.zones->push_back(MouseZone{"X", win.top, win.right - 3, win.top, win.right - 1});
    }
  };
  return w;
}

// Shows the pages that are not null and returns the 1-based index of the last one shown, also left
// in start. If all are null it returns 0 and leaves start alone. A start out of range begins at 1,
// and a page without flag m is fatal.
int Toolkit::messages(const std::vector<WindowRef>& pages, int& start) {
  int n = static_cast<int>(pages.size());
  int present = static_cast<int>(
      std::count_if(pages.begin(), pages.end(), [](auto& p) { return p != nullptr; }));
  if (present == 0) return 0;
  if (present > 1)
    for (const auto& p : pages)
      if (p) {
        setExitKey(p.get(), Key{key::PgDn, text::kPgDnNext, trueAction});
        setExitKey(p.get(), Key{key::PgUp, text::kPgUpPrev, trueAction});
      }
  WindowRef prev = deactWindow();
  int i = start >= 1 && start <= n ? start : 1;
  while (!pages[static_cast<std::size_t>(i - 1)]) i = i % n + 1;
  auto step = [&](int from, int dir) {
    int j = from;
    // Adding n keeps the sum from going negative before the remainder: with n = 3, a step back
    // from 1 gives (1 - 1 - 1 + 3) % 3 + 1 = 3. The loop ends because at least one page is
    // present.
    do j = (j - 1 + dir + n) % n + 1;
    while (!pages[static_cast<std::size_t>(j - 1)]);
    return j;
  };
  for (;;) {
    const WindowRef& w = pages[static_cast<std::size_t>(i - 1)];
    if (!w->has('m')) fatal(2, text::kNotMessage);
    createWindow(w);
    if (mPresent() && w->zones) {
      auto& z = *w->zones;
      // The buttons laid out at drawing go first, or two rows of them would be painted and
      // hit-tested together.
      z.erase(std::remove_if(z.begin(), z.end(),
                             [&](const MouseZone& m) { return isBottomButton(m, maxRow()); }),
              z.end());
      std::vector<Button> buttons;
      if (isFuncKey(w.get(), key::ShiftF1)) buttons.push_back({"?", "Help"});
      buttons.push_back({"f", "Fx"});
      buttons.push_back({"u", "<<"});
      buttons.push_back({"d", ">>"});
      buttons.push_back({"x", "Esc"});
      bld24MZones(z, buttons);
    } else if (present > 1) {
      w->bottomLine = std::string(text::kPagesBottom);
    }
    actWindow(w);
    runWindow();
    int k = w->lastKey;
    bool next = k == key::PgDn, back = k == key::PgUp, same = k == key::MouseMove;
    // A click has no direction of its own, so the pointer is tested while the window still stands.
    // A click elsewhere leaves both false and ends the run.
    if (k == key::LeftDown || k == key::LeftDouble) {
      next = mZone(w.get(), "d");
      back = mZone(w.get(), "u");
    }
    deactWindow(true);
    destroyWindow(w);
    // With one page every way out ends the run, even "<<" or ">>"; with more, a last key of
    // MouseMove opens the same page again.
    if (present == 1 || !(next || back || same)) break;
    if (next)
      i = step(i, 1);
    else if (back)
      i = step(i, -1);
  }
  if (prev && prev->state == WindowState::Drawn && !active_) actWindow(prev);
  start = i;
  return i;
}

// Returns the 1-based menu position, counting commands, separator and pages together, or 0 if
// there is nothing to offer or nothing is chosen. commands must stay parallel to items, entry for
// entry.
int Toolkit::pMessages(const std::vector<WindowRef>& pages, int& start) {
  std::vector<PullDownItem> items;
  std::vector<std::string> commands;  // code per item; "" for a window or separator
  if (helpCommands) {
    // Several commands under one prefix become a single entry that runs the prefix itself; a lone
    // one keeps its own description and code.
    auto group = [&](const char* prefix, const char* many) {
      auto list = helpCommands(prefix);
      if (list.empty()) return;
      items.push_back({list.size() == 1 ? list[0].description : many, 0});
      commands.push_back(list.size() == 1 ? list[0].code : std::string(prefix));
    };
    group("DOCUTI", "Documentatie utilizare");
    group("DOCOPE", "Documentatie operare");
    for (const auto& c : helpCommands("DOCUM")) {
      items.push_back({c.description, 0});
      commands.push_back(c.code);
    }
    if (!items.empty()) {
      std::size_t widest = 0;
      for (const auto& it : items) widest = std::max(widest, it.text.size());
      items.push_back({std::string(widest, '-'), 0});
      commands.push_back("-");
    }
  }
  std::size_t firstWindow = items.size();
  std::vector<WindowRef> shown;
  for (const auto& p : pages)
    if (p) {
      items.push_back({p->title.value_or(""), 0});
      commands.emplace_back();
      shown.push_back(p);
    }
  if (shown.empty() && firstWindow == 0) return 0;
  PullDownSpec spec;
  spec.flags = "OHF";
  spec.title = text::kHelpTitle;
  spec.palette = col::HELP;
  spec.items = items;
  spec.start = start >= 1 && start <= static_cast<int>(items.size()) ? start : 1;
  for (;;) {
    int chosen = pullDown(spec);
    if (chosen <= 0) return 0;
    start = chosen;
    auto idx = static_cast<std::size_t>(chosen - 1);
    if (commands[idx] == "-") {
      beepKey();
      spec.start = chosen;
      continue;
    }
    if (idx < firstWindow) {
      if (runHelpCommand) runHelpCommand(commands[idx]);
      return chosen;
    }
    // With three command rows and the separator, firstWindow is 4, so choosing item 6 gives idx 5
    // and page 2 of shown.
    int page = static_cast<int>(idx - firstWindow) + 1;
    messages(shown, page);
    return chosen;
  }
}

bool Toolkit::utVerVorlaxe() {
  mesErr(text::kWindowsOnly, 0);
  return false;
}

}  // namespace qv::ui
