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
//      without a pull-down (one that ends the menu, or one that calls a
//      registry function) runs its own action when chosen, and is absent
//      when that function is not registered.
//   5. run() answers the loop flag: false only when the chosen action ends
//      the menu ("Terminare"); a choice that names nothing keeps the menu.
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
  // A bar entry without pull-down that calls this registry function (its
  // logical false result ends the menu); absent when not registered.
  std::string function;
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
  // The own action of each present entry without pull-down (empty for an
  // entry with one): its result is the loop flag.
  std::vector<std::function<bool()>> own;
  // Runs the chosen row's action, or the entry's own action when it has no
  // pull-down; false when the menu ends.
  bool run(int entry, int row) const;
};

// A bar and its rows, as an edition gives them (MainArgs::menu).
struct MenuPlan {
  std::vector<MenuPad> pads;
  std::vector<MenuRow> rows;
  // The bar's title ("" the operations program's) and the entry it opens on.
  std::string title;
  int firstEntry = 2;
};

MainMenu buildMainMenu(Runtime& rt, const std::vector<MenuPad>& pads,
                       const std::vector<MenuRow>& rows);

// The program's own actions among the operations program's rows.
struct OperationsMenuActions {
  std::function<void()> workingMonth;  // "Luna curenta"
  std::function<void()> parameters;    // "Parametri"
  std::function<void()> tables;        // "Tabele"
};

// The operations program's bar and rows (QBRANI's; QBRANU and QBRANO give
// their own): the table of the subsystems' rows, each a registry name or
// one of actions, with the active definable files' rows put in their places.
MenuPlan operationsMenuPlan(Runtime& rt, const OperationsMenuActions& actions);

}  // namespace qv::operations
