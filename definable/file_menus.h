// The menus through which the edition programs reach the definable files:
// the pull-down of one file (PULLDWNOP) and the menu structures turned into
// menu-bar commands (BLDMENU, SAL_MENUACTIV, SAL_MENU_CALC_WIDTH,
// SAL_XFSCOUNT, SAL_MENU_CLOSED).
//
// Layer: definable (subsystem 13), over the registry, the definitions in
// tfl and the toolkit's pull-downs.
//
// Menu structure: a list of rows {kind, label, flag, action}: "M" a
// menu-bar entry (with four slots and a true flag a command of its own),
// "2" a definable file whose code is the label, "C" a command shown while
// its flag is true. A structure of any other shape ends the run ("in
// structura de meniu !"): it is the program's own, not the user's.
//
// Contents: MenuItem, popupChoice, pullDwnOpItems, pullDwnOp, bldMenu, sal_MenuActiv,
// sal_MenuCalcWidth, sal_XfsCount, sal_MenuClosed.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/formula/runtime.h"
#include "ui/toolkit/toolkit.h"

namespace qv::definable {

// An entry of a pull-down: its caption and what it runs (a formula text;
// "" for a separator line).
struct MenuItem {
  std::string caption;
  std::string action;
};

// A pop-up of entries titled title (none when empty) with Enter under
// enterHelp: the chosen entry (1-based), 0 on Esc. start: the entry lit
// first; top and right: where it stands (the layout rules' place when not given).
int popupChoice(ui::Toolkit& tk, const std::string& title, const std::vector<std::string>& items,
                const std::string& enterHelp, int start = 1, std::optional<int> top = {},
                std::optional<int> right = {});

// The entries of PULLDWNOP for registry entry n: the browse, a separator,
// the operations offered, a separator and the designer entries (each only
// when its editor is registered).
std::vector<MenuItem> pullDwnOpItems(Runtime& rt, int n);
// PULLDWNOP: the pull-down of entry n, shown again after each action until
// Esc; a single entry runs at once.
bool pullDwnOp(Runtime& rt, int n);

// BLDMENU: {{caption, action}, ...} for direct commands and
// {caption, {{caption, action}, ...}} for pull-downs, in structure order.
Value bldMenu(Runtime& rt, const Value& structure);
// SAL_MENUACTIV: the "M" entry at row (1-based) has an item.
bool sal_MenuActiv(Runtime& rt, int row, const Value& structure);
// SAL_MENU_CALC_WIDTH: the widest plural name among the open files of the
// codes, at least width.
int sal_MenuCalcWidth(Runtime& rt, const Value& codes, int width);
// SAL_XFSCOUNT: how many of the codes are open files, stopping at 2.
int sal_XfsCount(Runtime& rt, const Value& codes);
// SAL_MENU_CLOSED: the name begins "<" (after leading blanks) and ends ">".
bool sal_MenuClosed(const std::string& name);

inline constexpr const char* kBadMenu = "in structura de meniu !";

}  // namespace qv::definable
