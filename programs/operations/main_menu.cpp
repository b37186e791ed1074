// The main menu as a table (see main_menu.h).
#include "programs/operations/main_menu.h"

#include <cstddef>

#include "core/access.h"
#include "core/by_name.h"
#include "core/register_records.h"

namespace qv::operations {

bool MainMenu::run(int entry, int row) const {
  if (entry < 1 || entry > static_cast<int>(actions.size())) return true;
  const auto& items = actions[static_cast<std::size_t>(entry - 1)];
  if (items.empty()) {
    const auto& act = own[static_cast<std::size_t>(entry - 1)];
    return act ? act() : true;
  }
  if (row >= 1 && row <= static_cast<int>(items.size())) items[static_cast<std::size_t>(row - 1)]();
  return true;
}

MainMenu buildMainMenu(Runtime& rt, const std::vector<MenuPad>& pads,
                       const std::vector<MenuRow>& rows) {
  MainMenu menu;
  for (const MenuPad& pad : pads) {
    if (pad.ends || !pad.function.empty()) {
      if (!pad.ends && !isRegistered(rt, pad.function)) continue;
      std::function<bool()> act = [] { return false; };
      if (!pad.ends)
        act = [&rt, name = pad.function] {
          std::optional<Value> v = callByName(rt, name);
          return !(v && v->isLogical() && !v->logical());
        };
      menu.bar.push_back(ui::newBCmd(
          pad.caption, [](ui::Toolkit&, ui::Window&) { return Value::logical(false); }));
      menu.actions.emplace_back();
      menu.own.push_back(std::move(act));
      continue;
    }
    std::vector<ui::PCmd> items;
    std::vector<std::function<void()>> actions;
    for (const MenuRow& row : rows) {
      if (row.pad != pad.caption) continue;
      if (!row.function.empty() && !isRegistered(rt, row.function)) continue;
      std::string caption = row.caption;
      if (static_cast<int>(caption.size()) < pad.width)
        caption.resize(static_cast<std::size_t>(pad.width), ' ');
      items.push_back(ui::newPCmd(std::move(caption), {}, row.shortcut));
      std::function<void()> run = row.action;
      if (!run) run = [&rt, name = row.function] { callByName(rt, name); };
      actions.push_back([&rt, row, run] {
        if (x_AccesTest(rt, row.op, row.context, gateTableOf(rt, row.alias))) run();
      });
    }
    if (items.empty()) continue;
    menu.bar.push_back(ui::newBCmd(pad.caption, std::move(items)));
    menu.actions.push_back(std::move(actions));
    menu.own.emplace_back();
  }
  return menu;
}

}  // namespace qv::operations
