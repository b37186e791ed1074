// Menu bars (kind b), pull-downs (kind p) and the one-row button bar (kind t).
//
// Layer: ui, over the window toolkit. A menu bar shows a row of commands; a
// command runs an action or opens a pull-down of items with shortcut keys
// and separator lines. Slot 13 of a window (kindInOut) is the caller's
// in/out choice: {command, item} for a bar (item 0 = none), {item} for a
// pull-down; a bar keeps it between runs, so a main menu reopens on the last
// choice.
//
// Contents
//   records      PCmd BCmd newPCmd newBCmd isSeparator
//   pull-downs   newPullDown pullDownWindow pullDownItem pullDownItems
//   menu bars    newMenuBar menuBarChoice menuBarItems, BarBrowse runMenuBar (a bar heading a
//   browse) help         hlpMenu installMenuPullDown
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/toolkit/toolkit.h"

namespace qv::ui {

using MenuAction = std::function<Value(Toolkit&, Window&)>;

// PCmd: slots 1 text, 2 action or nothing, 3 spare, 4 shortcut key code.
struct PCmd {
  std::string text;
  MenuAction action;
  Value spare;
  int shortcut = 0;
};
// BCmd: slots 1 text, 2 a callback or a list of pull-down items, 3 spare,
// 4 on-highlight callback.
struct BCmd {
  std::string text;
  MenuAction action;
  std::vector<PCmd> items;
  Value spare;
  MenuAction onHighlight;
};

inline PCmd newPCmd(std::string text, MenuAction action = {}, int shortcut = 0) {
  return PCmd{std::move(text), std::move(action), Value(), shortcut};
}
inline BCmd newBCmd(std::string text, MenuAction action = {}, MenuAction onHighlight = {}) {
  return BCmd{std::move(text), std::move(action), {}, Value(), std::move(onHighlight)};
}
inline BCmd newBCmd(std::string text, std::vector<PCmd> items, MenuAction onHighlight = {}) {
  return BCmd{std::move(text), {}, std::move(items), Value(), std::move(onHighlight)};
}

// An item whose trimmed text begins and ends with the horizontal box
// character (196) or with "-".
bool isSeparator(const PCmd& item);

// H_NEWPULLDOWN: missing top centres vertically; missing columns as the
// layout rules say. The run value is the exit key's value (false on Esc).
WindowRef newPullDown(Toolkit& tk, std::string flags, std::optional<int> top,
                      std::optional<int> left, std::optional<int> bottom, std::optional<int> right,
                      std::optional<std::string> title, Value palette, std::vector<PCmd> items,
                      int start = 1);
// H_NEWBUTTON: a one-row bar run by the pull-down loop (top defaults to
// the middle row).
WindowRef newButton(Toolkit& tk, std::string flags, std::optional<int> top, std::optional<int> left,
                    std::optional<int> bottom, std::optional<int> right,
                    std::optional<std::string> title, Value palette, std::vector<PCmd> items,
                    int start = 1);
// H_PULLDOWNWINDOW: runs a pull-down as a pop-up without "Asteptati !".
Value pullDownWindow(Toolkit& tk, const WindowRef& w, const WindowRef& back = nullptr);
// The current item of a pull-down (slot 13).
int pullDownItem(const Window& w);
// The items of pull-down `w` (null for another window); a change made by an
// item's action shows when the pull-down draws its items after it.
std::vector<PCmd>* pullDownItems(Window& w);

// H_NEWMENUBAR: kind b; top defaults to 1, the bottom is computed (three
// rows, five with a title); a missing left centres the bar. With
// startUnchosen and startItem 0, an automatic bar opens its first pull-down
// with no item highlighted (Up, Down or a shortcut picks one; Enter beeps),
// as a main menu opens "with no item chosen".
WindowRef newMenuBar(Toolkit& tk, std::string flags, std::optional<int> top,
                     std::optional<int> left, std::optional<int> right,
                     std::optional<std::string> title, Value palette, std::vector<BCmd> commands,
                     int startCommand = 1, int startItem = 0, bool startUnchosen = false);
// Slot 13 of a bar: {command, item}.
std::pair<int, int> menuBarChoice(const Window& w);
// The pull-down items of command n (1-based) of bar `w` (null for another
// window or command). A change shows the next time the pull-down opens (a
// mark put on the entry chosen, say).
std::vector<PCmd>* menuBarItems(Window& w, int n);

// The browse a menu bar heads on a table screen. The bar then becomes
// explicit, keeps Home and End off, names the browse's keys on the message
// line and ends with nothing on any key it does not handle, so that the
// screen hands that key to the browse.
struct BarBrowse {
  WindowRef browse;
  bool filterColumns = false;       // "F1-ajutor filtru" on the message line
  std::function<bool()> stable;     // empty: always stable
  std::function<void()> stabilise;  // run at a time-out while not stable
};
// RUNMENUBAR(w, wBrowse): runs the active bar `w` heading `browse`.
Value runMenuBar(Toolkit& tk, Window& w, const BarBrowse& browse);

// H_HLPMENU: Shift-F1 of menus (exit keys, navigation keys, function keys).
void hlpMenu(Toolkit& tk, Window& w);
// Installs the real pull-down for the toolkit's own lists ("Fx", help).
void installMenuPullDown(Toolkit& tk);

}  // namespace qv::ui
