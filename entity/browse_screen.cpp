// The table screen of an entity (<E>_ALL): a menu bar over the browse, with
// the layouts, the record windows, the lists and the user operations (F10).
//
// Layer: entity. See screens.h.
#include <algorithm>

#include "core/core_state.h"
#include "core/textutil.h"
#include "entity/command_errors.h"
#include "entity/entity_lists.h"
#include "entity/record/buffer.h"
#include "entity/record/run_tables.h"
#include "entity/screen_parts.h"
#include "entity/screens.h"
#include "platform/formula/error.h"
#include "platform/term/keys.h"
#include "platform/value/text.h"
#include "ui/browse/browse.h"
#include "ui/browse/filemenu.h"
#include "ui/menu/menu.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::entity {
namespace {

constexpr char kF10Browse[] = "F10        - Operatii";

std::vector<ui::FColumn> screenColumns(Runtime& rt, const EntityDef& def, table::Table& t,
                                       int layout) {
  std::vector<ui::FColumn> cols;
  ui::Toolkit* tk = toolkitOf(rt);
  for (const BrowseColumn& c : layoutColumns(def, t, layout, tk ? tk->maxCol() + 1 : 80))
    cols.push_back(browseColumn(rt, t, c));
  return cols;
}

std::string captionOf(const EntityDef& def, int layout) {
  if (layout < 1 || layout > static_cast<int>(def.layouts.size())) return "";
  return def.layouts[static_cast<std::size_t>(layout - 1)].caption;
}

// The browse title of a layout.
std::string layoutTitle(const EntityDef& def, const std::string& title, int layout) {
  if (layout >= 1 && layout <= static_cast<int>(def.layouts.size()) &&
      !def.layouts[static_cast<std::size_t>(layout - 1)].title.empty())
    return def.layouts[static_cast<std::size_t>(layout - 1)].title;
  return browseTitle(title, captionOf(def, layout));
}

}  // namespace

std::string browseTitle(const std::string& title, const std::string& caption) {
  std::string c = caption;
  c.erase(c.find_last_not_of(' ') + 1);
  return c.empty() ? title : title + " [" + c + "]";
}

bool allEntity(Runtime& rt, const EntityDef& def, const std::string&) {
  ui::Toolkit* tkp = toolkitOf(rt);
  table::Table* t = entityTable(rt, def);
  if (!tkp || !t) return false;
  ui::Toolkit& tk = *tkp;
  AreaScope area(rt, entityArea(rt, def));
  Runtime::Frame frame(rt, def.upper() + "_ALL");
  rt.declarePrivate("X_FLGECRAN", Value::num(1));
  rt.declarePrivate("X_WFILE");
  const std::string title =
      def.browseTitleOf ? def.browseTitleOf(rt) : titleOf(rt, def.alias, def.title);
  // The layouts offered over this table; the browse starts on the first.
  // A definition may offer none over some tables: the first layout then,
  // under the plain title.
  const bool layouts = !def.layoutsWhen || def.layoutsWhen(rt, *t);
  std::vector<int> offered;
  for (int n = 1; layouts && n <= static_cast<int>(def.layouts.size()); ++n)
    if (layoutOffered(def, *t, n)) offered.push_back(n);
  auto titleFor = [&](int n) {
    return (layouts ? layoutTitle(def, title, n) : title) +
           (def.titleNote ? def.titleNote(rt) : "");
  };
  int layout = offered.empty() ? 1 : offered.front();
  if (def.firstLayout && !offered.empty()) {
    const int first = def.firstLayout(rt, *t);
    if (std::find(offered.begin(), offered.end(), first) != offered.end()) layout = first;
  }
  rt.setVar("X_FLGECRAN", Value::num(layout));
  // The rows of a layout that narrows them: the table's own filter and the
  // layout's, the own one put back at the end.
  struct RowsScope {
    table::Table& t;
    std::function<bool()> own = t.filter();
    std::string ownText = t.filterText();
    bool narrowed = false;
    ~RowsScope() { restore(); }
    void restore() {
      if (!narrowed) return;
      if (own)
        t.setFilter(own, ownText);
      else
        t.clearFilter();
      narrowed = false;
    }
  } rows{*t};
  auto layoutRows = [&](int n) {
    rows.restore();
    if (n < 1 || n > static_cast<int>(def.layouts.size())) return;
    const Layout& l = def.layouts[static_cast<std::size_t>(n - 1)];
    if (!l.rows) return;
    std::function<bool()> own = rows.own;
    table::Table* tt = t;
    Runtime* r = &rt;
    auto narrow = l.rows;
    t->setFilter([own, tt, r, narrow] { return (!own || own()) && narrow(*r, *tt); },
                 trimBlanks(rows.ownText).empty() ? l.rowsText
                                                  : "(" + rows.ownText + ") .AND. " + l.rowsText);
    rows.narrowed = true;
  };
  layoutRows(layout);
  ui::WindowRef browse;
  ui::Window* bw = nullptr;
  struct BrowseScope {
    ui::Window*& slot;
    ui::Window* outer;
    ~BrowseScope() { slot = outer; }
  } scope{currentBrowse(rt, def), currentBrowse(rt, def)};
  ui::Key f10{key::F10, kF10Browse, [&rt, &def](ui::Toolkit&, const ui::KeyCall&) {
                userOperations(rt, def, 'O');
                return Value();
              }};
  auto makeBrowse = [&] {
    browse = ui::newFileWindow(tk, "", 6, 0, tk.maxRow() - 1, tk.maxCol(), titleFor(layout),
                               Value(), screenColumns(rt, def, *t, layout), *t);
    bw = browse.get();
    scope.slot = bw;
    rt.setVar("X_WFILE", ui::windowValue(browse));
    tk.setFuncKey(bw, f10);
    installBrowseKeys(rt, def, tk, *bw, false);
  };
  makeBrowse();

  // A layout chosen: the browse takes its columns (placed side by side, as
  // a new browse places them) and its title, and is drawn again.
  auto relayout = [&](int n) {
    ui::setBrowseColumns(*bw, screenColumns(rt, def, *t, n));
    bw->title = titleFor(n);
    ui::hfSameCol(tk, *bw);
    if (bw->state == ui::WindowState::Drawn) {
      tk.destroyWindow(browse);
      tk.createWindow(browse);
    }
    ui::hfRefrAll(tk, *bw);
  };
  auto current = [t, &bw]() -> std::uint32_t {
    std::uint32_t rec = ui::browseInfo(*bw).record;
    return rec && t->goTo(rec).ok() ? rec : 0;
  };
  // A record operation: nothing on an empty view; the columns are built
  // again for the layout after it.
  auto onCurrent = [&, current](std::function<void()> op) {
    return [&, current, op](ui::Toolkit&, ui::Window&) {
      if (!current()) return Value::logical(true);
      op();
      ui::hfRefrAll(tk, *bw);
      return Value::logical(true);
    };
  };
  auto add = [&, current](std::string mode) {
    return [&, current, mode](ui::Toolkit&, ui::Window&) {
      if (mode == "o" && !current()) return Value::logical(true);
      if (mode == "o" && def.actsOn && !def.actsOn(rt, 'C')) {
        tk.beepErr();
        return Value::logical(true);
      }
      std::uint32_t added = addEntity(rt, def, mode);
      if (added)
        ui::hfRefrPos(tk, *bw, added);
      else
        ui::hfRefrAll(tk, *bw);
      return Value::logical(true);
    };
  };
  std::vector<ui::BCmd> bar;
  ui::WindowRef menu;
  const MenuCaptions m = def.menuFor ? def.menuFor(*t) : def.menu;
  // The commands whose entries depend on the layout or the table (ListDef::
  // when, MenuEntry::offered): their place in the bar and how their entries
  // are built; built again after a layout change and after each command.
  std::vector<std::pair<int, std::function<std::vector<ui::PCmd>()>>> varying;
  // Such a command offering nothing on this screen beeps.
  auto mayBeEmpty = [](ui::BCmd c) {
    c.action = [](ui::Toolkit& k, ui::Window&) {
      k.beepErr();
      return Value::logical(true);
    };
    return c;
  };
  auto refreshOffers = [&] {
    for (auto& [command, build] : varying)
      if (std::vector<ui::PCmd>* entries = menu ? ui::menuBarItems(*menu, command) : nullptr)
        *entries = build();
  };
  // A command of the entries `build` gives; when they vary it is kept in
  // `varying` and beeps when it offers nothing.
  auto addBuilt = [&](const std::string& caption, std::function<std::vector<ui::PCmd>()> build,
                      bool varies) {
    if (!varies) {
      bar.push_back(ui::newBCmd(caption, build()));
      return;
    }
    bar.push_back(mayBeEmpty(ui::newBCmd(caption, build())));
    varying.emplace_back(static_cast<int>(bar.size()), std::move(build));
  };
  // The mark column of the layouts' entries: the chosen one marked.
  auto marked = [&def](int n, bool chosen) {
    if (!def.markLayouts) return captionOf(def, n);
    return std::string(chosen ? "\x10 " : "  ") + captionOf(def, n);
  };
  const int layoutsCommand = offered.size() > 1 ? 1 : 0;
  // The entry of each offered layout in the pull-down (rules stand before
  // some).
  std::vector<std::size_t> slots;
  // A layout chosen (from the layouts' pull-down `pull`, or by a command
  // that set X_FLGECRAN).
  auto switchTo = [&](int n, ui::Window* pull) {
    layout = n;
    rt.setVar("X_FLGECRAN", Value::num(n));
    const bool narrows = rows.narrowed || def.layouts[static_cast<std::size_t>(n - 1)].rows;
    layoutRows(n);
    relayout(n);
    if (narrows) ui::hfHome(tk, *bw);
    // The mark moves in the pull-down open and in the bar's entries.
    for (std::vector<ui::PCmd>* entries :
         {pull ? ui::pullDownItems(*pull) : nullptr,
          menu && layoutsCommand ? ui::menuBarItems(*menu, layoutsCommand) : nullptr})
      for (std::size_t i = 0; entries && i < offered.size() && i < slots.size(); ++i)
        if (slots[i] < entries->size())
          (*entries)[slots[i]].text = marked(offered[i], offered[i] == n);
    refreshOffers();
  };
  // After a command: a layout it chose through X_FLGECRAN is shown, the
  // entries that depend on the table are offered again.
  auto afterCommand = [&] {
    if (def.afterCommand) def.afterCommand(rt);
    // A title with a note follows what the command changed (the rows'
    // period, say); a title the command set itself is left as it is.
    if (const std::string now = titleFor(layout); def.titleNote && now != bw->title) {
      bw->title = now;
      if (bw->state == ui::WindowState::Drawn) {
        tk.destroyWindow(browse);
        tk.createWindow(browse);
        ui::hfRefrAll(tk, *bw);
      }
    }
    const Value v = rt.getVar("X_FLGECRAN");
    const int n = v.isNum() ? static_cast<int>(v.num()) : layout;
    if (n != layout && std::find(offered.begin(), offered.end(), n) != offered.end()) {
      switchTo(n, nullptr);
      return;
    }
    rt.setVar("X_FLGECRAN", Value::num(layout));
    refreshOffers();
  };
  if (offered.size() > 1) {
    std::vector<ui::PCmd> items;
    for (int n : offered) {
      if (const int rule = def.layouts[static_cast<std::size_t>(n - 1)].ruleBefore; rule > 0)
        items.push_back(ui::newPCmd(std::string(static_cast<std::size_t>(rule), '\xc4'), {}));
      slots.push_back(items.size());
      items.push_back(ui::newPCmd(marked(n, n == layout), [&, n](ui::Toolkit&, ui::Window& pull) {
        switchTo(n, &pull);
        return Value::logical(true);
      }));
    }
    if (def.windowLinks)
      for (auto& [caption, run] : def.windowLinks(rt)) {
        if (!run) {
          items.push_back(ui::newPCmd(caption, {}));
          continue;
        }
        items.push_back(ui::newPCmd(caption, [&rt, run](ui::Toolkit&, ui::Window&) {
          run(rt);
          return Value::logical(true);
        }));
      }
    bar.push_back(ui::newBCmd(m.layouts, items));
  }
  // The view and edit commands: one each, or a pull-down of their modes.
  auto modes = [&](const std::string& caption, const std::vector<ModeEntry>& entries,
                   std::function<void(const std::string&)> run) {
    std::vector<ui::PCmd> items;
    for (const ModeEntry& e : entries)
      if (!e.when || e.when(rt))
        items.push_back(ui::newPCmd(e.caption, onCurrent([run, arg = e.arg] { run(arg); })));
    if (items.empty())
      bar.push_back(ui::newBCmd(caption, onCurrent([run] { run(""); })));
    else
      bar.push_back(ui::newBCmd(caption, items));
  };
  // A command whose caption is empty is left out.
  if (!m.view.empty())
    modes(m.view, def.viewModes,
          [&](const std::string& arg) { (void)viewEntity(rt, def, bw, arg); });
  if (!m.edit.empty())
    modes(m.edit, def.editModes, [&](const std::string& arg) { (void)editEntity(rt, def, arg); });
  auto byName = [&](const std::string& name, std::vector<Value> args = {}) {
    return [&, name, args](ui::Toolkit&, ui::Window&) {
      if (rt.registry().find(name)) {
        std::vector<Value> call = args;
        (void)rt.callFunction(name, call);
      } else {
        tk.beepErr();
      }
      ui::hfRefrAll(tk, *bw);
      afterCommand();
      return Value::logical(true);
    };
  };
  // The entity's own further pull-downs, then those offered as the screen opens.
  std::vector<MenuEntry> extraMenu = def.extraMenu;
  if (def.openMenu)
    for (MenuEntry& e : def.openMenu(rt)) extraMenu.push_back(std::move(e));
  auto extras = [&](bool beforeLists, bool beforeAdd = false, bool beforeDelete = false) {
    for (const MenuEntry& e : extraMenu) {
      if (e.beforeLists != beforeLists || e.beforeAdd != beforeAdd ||
          e.beforeDelete != beforeDelete)
        continue;
      if (e.entries.empty()) {
        bar.push_back(ui::newBCmd(e.caption, byName(e.name)));
        continue;
      }
      // Kept by `varying` beyond this loop: the entry by its address.
      auto build = [&, entry = &e] {
        std::vector<ui::PCmd> items;
        for (std::size_t i = 0; i < entry->entries.size(); ++i) {
          if (i < entry->offered.size() && entry->offered[i] && !entry->offered[i](rt)) continue;
          const auto& [caption, name] = entry->entries[i];
          if (i < entry->actions.size() && entry->actions[i]) {
            items.push_back(
                ui::newPCmd(caption, [&, run = entry->actions[i]](ui::Toolkit&, ui::Window&) {
                  run(rt);
                  ui::hfRefrAll(tk, *bw);
                  afterCommand();
                  return Value::logical(true);
                }));
          } else {
            items.push_back(name.empty() ? ui::newPCmd(caption, {})
                                         : ui::newPCmd(caption, byName(name)));
          }
        }
        return items;
      };
      addBuilt(e.caption, build, !e.offered.empty());
    }
  };
  extras(false, true);
  std::vector<ui::PCmd> adds;
  if (def.addModes.empty()) adds.push_back(ui::newPCmd(m.create, add("r")));
  for (const auto& [caption, mode] : def.addModes) adds.push_back(ui::newPCmd(caption, add(mode)));
  for (const auto& [caption, name] : def.addEntries) {
    if (name.empty()) {
      adds.push_back(ui::newPCmd(caption, {}));
      continue;
    }
    adds.push_back(ui::newPCmd(caption, [&, name](ui::Toolkit&, ui::Window&) {
      if (rt.registry().find(name)) {
        std::vector<Value> none;
        (void)rt.callFunction(name, none);
      } else {
        tk.beepErr();
      }
      ui::hfRefrPos(tk, *bw, t->eof() ? 0 : t->recNo());
      return Value::logical(true);
    }));
  }
  if (!m.copy.empty()) adds.push_back(ui::newPCmd(m.copy, add("o")));
  // Without a create caption the add is one command: a new empty record.
  if (!m.add.empty() && m.create.empty() && def.addModes.empty())
    bar.push_back(ui::newBCmd(m.add, add("r")));
  else if (!m.add.empty())
    bar.push_back(ui::newBCmd(m.add, adds));
  extras(false, false, true);
  if (!m.remove.empty())
    bar.push_back(ui::newBCmd(m.remove, onCurrent([&] {
                                if (def.actsOn && !def.actsOn(rt, 'D'))
                                  tk.beepErr();
                                else
                                  (void)deleteEntity(rt, def);
                              })));
  extras(true);
  if (!def.lists.empty()) {
    auto build = [&] {
      std::vector<ui::PCmd> items;
      for (int n = 1; n <= static_cast<int>(def.lists.size()); ++n) {
        const ListDef& l = def.lists[static_cast<std::size_t>(n - 1)];
        if (l.when && !l.when(rt)) continue;
        if (!l.call.empty()) {
          std::vector<Value> args;
          if (l.argument) args.push_back(Value::num(l.argument));
          items.push_back(ui::newPCmd(l.caption, byName(l.call, args)));
          continue;
        }
        items.push_back(ui::newPCmd(l.caption, [&, n](ui::Toolkit&, ui::Window&) {
          std::uint32_t keep = t->recNo();
          (void)printEntity(rt, def, n, bw);
          ui::hfRefrPos(tk, *bw, keep);
          return Value::logical(true);
        }));
      }
      return items;
    };
    addBuilt(m.lists, build, std::any_of(def.lists.begin(), def.lists.end(), [](const ListDef& l) {
               return static_cast<bool>(l.when);
             }));
  }
  extras(false);
  bar.push_back(
      ui::newBCmd(m.back, [](ui::Toolkit&, ui::Window&) { return Value::logical(false); }));
  menu = ui::newMenuBar(tk, "O-", 1, 0, tk.maxCol(), std::nullopt, Value::chr("MENU"), bar);
  tk.setFuncKey(menu.get(), f10);
  installBrowseKeys(rt, def, tk, *bw, false, menu.get());
  for (;;) {
    // A run-time error inside a command (a document type's script, a
    // record operation) ends that command only: it is logged and shown, and
    // the user stays in this browse.
    Value v;
    const CommandMark mark(tk);
    try {
      Runtime::RecoveryPoint guard(rt);
      v = ui::fileMenu(tk, browse, menu);
    } catch (const FormulaError& e) {
      closeLeftWindows(tk, mark);
      tellCommandError(rt, "Operatie " + def.alias, e.error());
      continue;
    }
    if (v.isLogical() && !v.logical()) break;
  }
  if (def.leaving) {
    tk.createWindow(menu);
    tk.createWindow(browse);
    def.leaving(rt);
    tk.destroyWindow(browse);
    tk.destroyWindow(menu);
  }
  return true;
}

}  // namespace qv::entity
