// The main menu of the operations program as a table: the bar's entries
// (MenuPad: the caption and the width its pull-down's captions are padded
// to) and the rows of the pull-downs (MenuRow: the entry, the caption, the
// shortcut, and what runs: a function by registry name or an action of the
// program). Each subsystem adds its entries as rows.
//
// Layer: programs, over the toolkit's menu records.
// Guarantees:
//   1. Captions are padded with blanks to their entry's width by code, never
//      cut; the rows keep the table's order within their entry.
//   2. A row that names a registry function is present only when the
//      function is registered; without an action of its own, choosing it
//      calls that function.
//   3. An entry whose rows are all absent is absent from the bar; an entry
//      that ends the menu has no pull-down.
//   4. A row runs only after X_ACCESTEST with its own operation, context and
//      table let it; a refusal has shown its reason and the menu stays.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/formula/runtime.h"
#include "ui/menu/menu.h"

namespace qv::operations {

struct MenuPad {
  std::string caption;
  int width = 0;      // the pull-down's captions are padded to it
  bool ends = false;  // choosing the entry ends the menu (no pull-down)
};

struct MenuRow {
  std::string pad;      // the caption of the bar entry it belongs to
  std::string caption;  // as read, padded by buildMainMenu
  int shortcut = 0;
  std::string function;          // a registry name: present only when registered
  std::function<void()> action;  // what runs; empty: the function by name
  // The access gate the row passes first: X_ACCESTEST(op, context) on the
  // catalogued table `alias` ("" = no table: the application password).
  std::string op;
  std::string context;
  std::string alias;
};

struct MainMenu {
  std::vector<ui::BCmd> bar;
  // The actions of each present entry's present rows, as menuBarChoice
  // numbers them (entry, then row, from 1).
  std::vector<std::vector<std::function<void()>>> actions;
  // Runs the chosen row's action; false when (entry, row) names none.
  bool run(int entry, int row) const;
};

MainMenu buildMainMenu(Runtime& rt, const std::vector<MenuPad>& pads,
                       const std::vector<MenuRow>& rows);

}  // namespace qv::operations
