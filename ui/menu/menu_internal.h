// Shared between the menu bar and the pull-down: the pull-down's state.
//
// Layer: ui (private to menubar.cpp and menupull.cpp).
#pragma once

#include <memory>

#include "ui/menu/menu.h"

namespace qv::ui::menu {

struct PullState {
  std::vector<PCmd> items;
  std::weak_ptr<Window> owner;  // the menu bar it opened under, if any
  int textCol = 0, firstRow = 0;
  std::vector<int> cols;  // a one-row bar (kind t): the column of each item
  // Opened with no item chosen (start 0): nothing is highlighted until Up,
  // Down, Home, End, a shortcut or the mouse picks an item; Enter beeps.
  bool noneChosen = false;
};

WindowRef makePullDown(Toolkit& tk, std::string flags, std::optional<int> top,
                       std::optional<int> left, std::optional<int> bottom, std::optional<int> right,
                       std::optional<std::string> title, Value palette,
                       std::shared_ptr<PullState> st, int start);
void setSlot13(Window& w, std::vector<int> values);
// A bar alone is explicit when a command has an on-highlight callback.
bool menuBarExplicit(Window& w);
int slot13(const Window& w, std::size_t i);
Value falseValue(Toolkit&, const KeyCall&);
Value trueValue(Toolkit&, const KeyCall&);
// Shift-F1 of a menu kind: its key help (hlpMenu).
void setMenuHelpKey(Toolkit& tk, Window& w);
// A click on the bottom row's "f" (Fx) or "?" (key help) button of a menu
// kind: run here; false when the click was on neither.
bool menuButton(Toolkit& tk, Window& w);

}  // namespace qv::ui::menu
