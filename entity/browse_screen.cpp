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
  const EntityDef* shown = &def;
  EntityDef now;
  if (layout >= 1 && layout <= static_cast<int>(def.layouts.size()))
    if (const Layout& l = def.layouts[static_cast<std::size_t>(layout - 1)]; l.columnsNow) {
      now = def;
      now.layouts[static_cast<std::size_t>(layout - 1)].columns = l.columnsNow(rt);
      shown = &now;
    }
  for (const BrowseColumn& c : layoutColumns(*shown, t, layout, tk ? tk->maxCol() + 1 : 80))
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

namespace {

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
};

// The browse of the screen is the entity's current one while the screen runs.
struct BrowseScope {
  ui::Window*& slot;
  ui::Window* outer;
  ~BrowseScope() { slot = outer; }
};

// The table screen while it runs: its browse, its layouts and its menu bar,
// built command by command in the bar's order, then the loop of commands.
class TableScreen {
 public:
  TableScreen(Runtime& rt, const EntityDef& def, ui::Toolkit& tk, table::Table& t)
      : rt_(rt),
        def_(def),
        tk_(tk),
        t_(t),
        title_(def.browseTitleOf ? def.browseTitleOf(rt) : titleOf(rt, def.alias, def.title)),
        layouts_(!def.layoutsWhen || def.layoutsWhen(rt, t)),
        offered_(offeredLayouts()),
        layout_(firstLayout()),
        rows_{t},
        scope_{currentBrowse(rt, def), currentBrowse(rt, def)},
        f10_{key::F10, kF10Browse, [&rt, &def](ui::Toolkit&, const ui::KeyCall&) {
               userOperations(rt, def, 'O');
               return Value();
             }} {
    rt.setVar("X_FLGECRAN", Value::num(layout_));
    narrowRows(layout_);
    // A first layout that narrows the rows starts on its own first row, as
    // a layout chosen later does.
    if (rows_.narrowed && !t_.eof() && !t_.visible()) (void)t_.goTop();
    makeBrowse();
    m_ = def.menuFor ? def.menuFor(t) : def.menu;
  }

  // The bar: layouts, the entity's pull-downs before the add, view, edit,
  // add, delete, lists and the rest in their places, Esc.
  void buildMenu();
  // The commands until Esc. A run-time error inside a command (a document
  // type's script, a record operation) ends that command only: it is logged
  // and shown, and the user stays in this browse.
  void run();

 private:
  // The layouts offered over this table; the browse starts on the first.
  // A definition may offer none over some tables: the first layout then,
  // under the plain title.
  std::vector<int> offeredLayouts() const {
    std::vector<int> offered;
    for (int n = 1; layouts_ && n <= static_cast<int>(def_.layouts.size()); ++n) {
      const Layout& l = def_.layouts[static_cast<std::size_t>(n - 1)];
      if (layoutOffered(def_, t_, n) && (!l.when || l.when(rt_))) offered.push_back(n);
    }
    return offered;
  }
  int firstLayout() const {
    int layout = offered_.empty() ? 1 : offered_.front();
    if (def_.firstLayout && !offered_.empty()) {
      const int first = def_.firstLayout(rt_, t_);
      if (std::find(offered_.begin(), offered_.end(), first) != offered_.end()) layout = first;
    }
    return layout;
  }
  std::string titleFor(int n) const {
    return (layouts_ ? layoutTitle(def_, title_, n) : title_) +
           (def_.titleNote ? def_.titleNote(rt_) : "");
  }
  void narrowRows(int n);
  void makeBrowse();
  void relayout(int n, bool keepTitle = false);
  void rememberColumns(int n);
  std::uint32_t current();
  ui::MenuAction onCurrent(std::function<void()> op);
  ui::MenuAction add(std::string mode);
  ui::MenuAction byName(const std::string& name, std::vector<Value> args = {},
                        bool fromTop = false);
  void refreshOffers();
  void addBuilt(const std::string& caption, std::function<std::vector<ui::PCmd>()> build,
                bool varies);
  std::string marked(int n, bool chosen) const;
  void switchTo(int n, ui::Window* pull);
  void afterCommand();
  void addLayoutsCommand();
  std::vector<ui::PCmd> layoutItems();
  void followLayouts();
  void addModes(const std::string& caption, const std::vector<ModeEntry>& entries,
                std::function<void(const std::string&)> run);
  void addExtras(bool beforeLists, bool beforeAdd = false, bool beforeDelete = false);
  void addAddCommand();
  void addDeleteCommand();
  void addListsCommand();

  Runtime& rt_;
  const EntityDef& def_;
  ui::Toolkit& tk_;
  table::Table& t_;
  const std::string title_;
  const bool layouts_;
  std::vector<int> offered_;
  int layout_;
  // The columns a layout's `columnsNow` gave when the browse last took them.
  std::vector<int> columnsNow_;
  RowsScope rows_;
  ui::WindowRef browse_;
  ui::Window* bw_ = nullptr;
  BrowseScope scope_;
  ui::Key f10_;
  std::vector<ui::BCmd> bar_;
  ui::WindowRef menu_;
  MenuCaptions m_;
  // The commands whose entries depend on the layout or the table (ListDef::
  // when, MenuEntry::offered): their place in the bar and how their entries
  // are built; built again after a layout change and after each command.
  std::vector<std::pair<int, std::function<std::vector<ui::PCmd>()>>> varying_;
  // The entry of each offered layout in the pull-down (rules stand before
  // some).
  std::vector<std::size_t> slots_;
  // The entity's own further pull-downs, then those offered as the screen opens.
  std::vector<MenuEntry> extraMenu_;
};

void TableScreen::narrowRows(int n) {
  rows_.restore();
  if (n < 1 || n > static_cast<int>(def_.layouts.size())) return;
  const Layout& l = def_.layouts[static_cast<std::size_t>(n - 1)];
  if (!l.rows) return;
  std::function<bool()> own = rows_.own;
  table::Table* tt = &t_;
  Runtime* r = &rt_;
  auto narrow = l.rows;
  t_.setFilter([own, tt, r, narrow] { return (!own || own()) && narrow(*r, *tt); },
               trimBlanks(rows_.ownText).empty() ? l.rowsText
                                                 : "(" + rows_.ownText + ") .AND. " + l.rowsText);
  rows_.narrowed = true;
}

void TableScreen::rememberColumns(int n) {
  columnsNow_.clear();
  if (n >= 1 && n <= static_cast<int>(def_.layouts.size()))
    if (const Layout& l = def_.layouts[static_cast<std::size_t>(n - 1)]; l.columnsNow)
      columnsNow_ = l.columnsNow(rt_);
}

void TableScreen::makeBrowse() {
  rememberColumns(layout_);
  browse_ = ui::newFileWindow(tk_, "", 6, 0, tk_.maxRow() - 1, tk_.maxCol(), titleFor(layout_),
                              Value(), screenColumns(rt_, def_, t_, layout_), t_);
  bw_ = browse_.get();
  scope_.slot = bw_;
  rt_.setVar("X_WFILE", ui::windowValue(browse_));
  tk_.setFuncKey(bw_, f10_);
  installBrowseKeys(rt_, def_, tk_, *bw_, false);
}

// A layout chosen: the browse takes its columns (placed side by side, as a
// new browse places them) and its title, and is drawn again.
void TableScreen::relayout(int n, bool keepTitle) {
  rememberColumns(n);
  ui::setBrowseColumns(*bw_, screenColumns(rt_, def_, t_, n));
  if (!keepTitle) bw_->title = titleFor(n);
  ui::hfSameCol(tk_, *bw_);
  if (bw_->state == ui::WindowState::Drawn) {
    tk_.destroyWindow(browse_);
    tk_.createWindow(browse_);
  }
  ui::hfRefrAll(tk_, *bw_);
}

std::uint32_t TableScreen::current() {
  std::uint32_t rec = ui::browseInfo(*bw_).record;
  return rec && t_.goTo(rec).ok() ? rec : 0;
}

// A record operation: nothing on an empty view; the columns are built again
// for the layout after it.
ui::MenuAction TableScreen::onCurrent(std::function<void()> op) {
  return [this, op](ui::Toolkit&, ui::Window&) {
    if (!current()) return Value::logical(true);
    op();
    ui::hfRefrAll(tk_, *bw_);
    return Value::logical(true);
  };
}

ui::MenuAction TableScreen::add(std::string mode) {
  return [this, mode](ui::Toolkit&, ui::Window&) {
    if (mode == "o" && !current()) return Value::logical(true);
    if (mode == "o" && def_.actsOn && !def_.actsOn(rt_, 'C')) {
      tk_.beepErr();
      return Value::logical(true);
    }
    std::uint32_t added = addEntity(rt_, def_, mode);
    if (added)
      ui::hfRefrPos(tk_, *bw_, added);
    else
      ui::hfRefrAll(tk_, *bw_);
    return Value::logical(true);
  };
}

ui::MenuAction TableScreen::byName(const std::string& name, std::vector<Value> args, bool fromTop) {
  return [this, name, args, fromTop](ui::Toolkit&, ui::Window&) {
    if (rt_.registry().find(name)) {
      std::vector<Value> call = args;
      (void)rt_.callFunction(name, call);
    } else {
      tk_.beepErr();
    }
    if (fromTop) ui::hfHome(tk_, *bw_);
    ui::hfRefrAll(tk_, *bw_);
    afterCommand();
    return Value::logical(true);
  };
}

void TableScreen::refreshOffers() {
  for (auto& [command, build] : varying_)
    if (std::vector<ui::PCmd>* entries = menu_ ? ui::menuBarItems(*menu_, command) : nullptr)
      *entries = build();
}

// A command of the entries `build` gives; when they vary it is kept in
// `varying_` and beeps when it offers nothing.
void TableScreen::addBuilt(const std::string& caption, std::function<std::vector<ui::PCmd>()> build,
                           bool varies) {
  if (!varies) {
    bar_.push_back(ui::newBCmd(caption, build()));
    return;
  }
  ui::BCmd c = ui::newBCmd(caption, build());
  c.action = [](ui::Toolkit& k, ui::Window&) {
    k.beepErr();
    return Value::logical(true);
  };
  bar_.push_back(std::move(c));
  varying_.emplace_back(static_cast<int>(bar_.size()), std::move(build));
}

// The mark column of the layouts' entries: the chosen one marked.
std::string TableScreen::marked(int n, bool chosen) const {
  if (!def_.markLayouts) return captionOf(def_, n);
  return std::string(chosen ? "\x10 " : "  ") + captionOf(def_, n);
}

// A layout chosen (from the layouts' pull-down `pull`, or by a command that
// set X_FLGECRAN).
void TableScreen::switchTo(int n, ui::Window* pull) {
  layout_ = n;
  rt_.setVar("X_FLGECRAN", Value::num(n));
  const bool narrows = rows_.narrowed || def_.layouts[static_cast<std::size_t>(n - 1)].rows;
  narrowRows(n);
  relayout(n);
  if (narrows) ui::hfHome(tk_, *bw_);
  // The mark moves in the pull-down open and in the bar's entries.
  const int layoutsCommand = offered_.size() > 1 ? 1 : 0;
  for (std::vector<ui::PCmd>* entries :
       {pull ? ui::pullDownItems(*pull) : nullptr,
        menu_ && layoutsCommand ? ui::menuBarItems(*menu_, layoutsCommand) : nullptr})
    for (std::size_t i = 0; entries && i < offered_.size() && i < slots_.size(); ++i)
      if (slots_[i] < entries->size())
        (*entries)[slots_[i]].text = marked(offered_[i], offered_[i] == n);
  refreshOffers();
}

// After a command: a layout it chose through X_FLGECRAN is shown, the
// entries that depend on the table are offered again.
void TableScreen::afterCommand() {
  if (def_.afterCommand) def_.afterCommand(rt_);
  followLayouts();
  // A title with a note follows what the command changed (the rows'
  // period, say); a title the command set itself is left as it is.
  if (const std::string now = titleFor(layout_); def_.titleNote && now != bw_->title) {
    bw_->title = now;
    if (bw_->state == ui::WindowState::Drawn) {
      tk_.destroyWindow(browse_);
      tk_.createWindow(browse_);
      ui::hfRefrAll(tk_, *bw_);
    }
  }
  const Value v = rt_.getVar("X_FLGECRAN");
  const int n = v.isNum() ? static_cast<int>(v.num()) : layout_;
  if (n != layout_ && std::find(offered_.begin(), offered_.end(), n) != offered_.end()) {
    switchTo(n, nullptr);
    return;
  }
  rt_.setVar("X_FLGECRAN", Value::num(layout_));
  refreshOffers();
}

// The layouts' pull-down (with the definition's window links) when more
// than one is offered.
void TableScreen::addLayoutsCommand() {
  if (offered_.size() <= 1) return;
  bar_.push_back(ui::newBCmd(m_.layouts, layoutItems()));
}

std::vector<ui::PCmd> TableScreen::layoutItems() {
  slots_.clear();
  std::vector<ui::PCmd> items;
  for (int n : offered_) {
    if (const int rule = def_.layouts[static_cast<std::size_t>(n - 1)].ruleBefore; rule > 0)
      items.push_back(ui::newPCmd(std::string(static_cast<std::size_t>(rule), '\xc4'), {}));
    slots_.push_back(items.size());
    items.push_back(ui::newPCmd(marked(n, n == layout_), [this, n](ui::Toolkit&, ui::Window& pull) {
      switchTo(n, &pull);
      return Value::logical(true);
    }));
  }
  if (def_.windowLinks)
    for (auto& [caption, run] : def_.windowLinks(rt_)) {
      if (!run) {
        items.push_back(ui::newPCmd(caption, {}));
        continue;
      }
      items.push_back(ui::newPCmd(caption, [this, run](ui::Toolkit&, ui::Window&) {
        run(rt_);
        return Value::logical(true);
      }));
    }
  return items;
}

// After a command: the layouts offered and the columns of the one shown as
// the rows now ask (a new extraction, say); a layout no longer offered
// gives way to the first one.
void TableScreen::followLayouts() {
  if (std::vector<int> now = offeredLayouts();
      layouts_ && offered_.size() > 1 && now != offered_ && !now.empty()) {
    offered_ = std::move(now);
    if (std::vector<ui::PCmd>* entries = menu_ ? ui::menuBarItems(*menu_, 1) : nullptr)
      *entries = layoutItems();
    if (std::find(offered_.begin(), offered_.end(), layout_) == offered_.end()) {
      // The layout the command asked for, when offered.
      const Value v = rt_.getVar("X_FLGECRAN");
      const int asked = v.isNum() ? static_cast<int>(v.num()) : 0;
      const bool offered = std::find(offered_.begin(), offered_.end(), asked) != offered_.end();
      switchTo(offered ? asked : offered_.front(), nullptr);
    }
  }
  if (layout_ < 1 || layout_ > static_cast<int>(def_.layouts.size())) return;
  const Layout& l = def_.layouts[static_cast<std::size_t>(layout_ - 1)];
  if (!l.columnsNow) return;
  // The title stays as the command left it.
  if (std::vector<int> now = l.columnsNow(rt_); now != columnsNow_) relayout(layout_, true);
}

// The view and edit commands: one each, or a pull-down of their modes.
void TableScreen::addModes(const std::string& caption, const std::vector<ModeEntry>& entries,
                           std::function<void(const std::string&)> run) {
  std::vector<ui::PCmd> items;
  for (const ModeEntry& e : entries)
    if (!e.when || e.when(rt_))
      items.push_back(ui::newPCmd(e.caption, onCurrent([run, arg = e.arg] { run(arg); })));
  if (items.empty())
    bar_.push_back(ui::newBCmd(caption, onCurrent([run] { run(""); })));
  else
    bar_.push_back(ui::newBCmd(caption, items));
}

// The entity's own pull-downs that stand at this place of the bar.
void TableScreen::addExtras(bool beforeLists, bool beforeAdd, bool beforeDelete) {
  for (const MenuEntry& e : extraMenu_) {
    if (e.beforeLists != beforeLists || e.beforeAdd != beforeAdd || e.beforeDelete != beforeDelete)
      continue;
    if (e.entries.empty()) {
      bar_.push_back(ui::newBCmd(e.caption, byName(e.name, {}, e.fromTop)));
      continue;
    }
    // Kept by `varying_` beyond this loop: the entry by its address.
    auto build = [this, entry = &e] {
      std::vector<ui::PCmd> items;
      for (std::size_t i = 0; i < entry->entries.size(); ++i) {
        if (i < entry->offered.size() && entry->offered[i] && !entry->offered[i](rt_)) continue;
        const auto& [caption, name] = entry->entries[i];
        if (i < entry->actions.size() && entry->actions[i]) {
          items.push_back(
              ui::newPCmd(caption, [this, run = entry->actions[i]](ui::Toolkit&, ui::Window&) {
                run(rt_);
                ui::hfRefrAll(tk_, *bw_);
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
}

// The add: one command (a new empty record) without a create caption, else
// a pull-down of the create, the add modes, the definition's entries and
// the copy.
void TableScreen::addAddCommand() {
  std::vector<ui::PCmd> adds;
  if (def_.addModes.empty()) adds.push_back(ui::newPCmd(m_.create, add("r")));
  for (const auto& [caption, mode] : def_.addModes) adds.push_back(ui::newPCmd(caption, add(mode)));
  for (const auto& [caption, name] : def_.addEntries) {
    if (name.empty()) {
      adds.push_back(ui::newPCmd(caption, {}));
      continue;
    }
    adds.push_back(ui::newPCmd(caption, [this, name](ui::Toolkit&, ui::Window&) {
      if (rt_.registry().find(name)) {
        std::vector<Value> none;
        (void)rt_.callFunction(name, none);
      } else {
        tk_.beepErr();
      }
      ui::hfRefrPos(tk_, *bw_, t_.eof() ? 0 : t_.recNo());
      return Value::logical(true);
    }));
  }
  if (!m_.copy.empty()) adds.push_back(ui::newPCmd(m_.copy, add("o")));
  if (!m_.add.empty() && m_.create.empty() && def_.addModes.empty())
    bar_.push_back(ui::newBCmd(m_.add, add("r")));
  else if (!m_.add.empty())
    bar_.push_back(ui::newBCmd(m_.add, adds));
}

void TableScreen::addDeleteCommand() {
  if (m_.remove.empty()) return;
  bar_.push_back(ui::newBCmd(m_.remove, onCurrent([this] {
                               if (def_.actsOn && !def_.actsOn(rt_, 'D'))
                                 tk_.beepErr();
                               else
                                 (void)deleteEntity(rt_, def_);
                             })));
}

// The lists: a list definition's own print, or the function it names.
void TableScreen::addListsCommand() {
  if (def_.lists.empty()) return;
  auto build = [this] {
    std::vector<ui::PCmd> items;
    for (int n = 1; n <= static_cast<int>(def_.lists.size()); ++n) {
      const ListDef& l = def_.lists[static_cast<std::size_t>(n - 1)];
      if (l.when && !l.when(rt_)) continue;
      if (!l.call.empty()) {
        std::vector<Value> args;
        if (l.argument) args.push_back(Value::num(l.argument));
        items.push_back(ui::newPCmd(l.caption, byName(l.call, args)));
        continue;
      }
      items.push_back(ui::newPCmd(l.caption, [this, n](ui::Toolkit&, ui::Window&) {
        std::uint32_t keep = t_.recNo();
        (void)printEntity(rt_, def_, n, bw_);
        ui::hfRefrPos(tk_, *bw_, keep);
        return Value::logical(true);
      }));
    }
    return items;
  };
  addBuilt(m_.lists, build, std::any_of(def_.lists.begin(), def_.lists.end(), [](const ListDef& l) {
             return static_cast<bool>(l.when);
           }));
}

void TableScreen::buildMenu() {
  addLayoutsCommand();
  // A command whose caption is empty is left out.
  if (!m_.view.empty())
    addModes(m_.view, def_.viewModes,
             [this](const std::string& arg) { (void)viewEntity(rt_, def_, bw_, arg); });
  if (!m_.edit.empty())
    addModes(m_.edit, def_.editModes,
             [this](const std::string& arg) { (void)editEntity(rt_, def_, arg); });
  extraMenu_ = def_.extraMenu;
  if (def_.openMenu)
    for (MenuEntry& e : def_.openMenu(rt_)) extraMenu_.push_back(std::move(e));
  addExtras(false, true);
  addAddCommand();
  addExtras(false, false, true);
  addDeleteCommand();
  addExtras(true);
  addListsCommand();
  addExtras(false);
  bar_.push_back(
      ui::newBCmd(m_.back, [](ui::Toolkit&, ui::Window&) { return Value::logical(false); }));
  menu_ = ui::newMenuBar(tk_, "O-", 1, 0, tk_.maxCol(), std::nullopt, Value::chr("MENU"), bar_);
  tk_.setFuncKey(menu_.get(), f10_);
  installBrowseKeys(rt_, def_, tk_, *bw_, false, menu_.get());
}

void TableScreen::run() {
  for (;;) {
    Value v;
    const CommandMark mark(tk_);
    try {
      Runtime::RecoveryPoint guard(rt_);
      v = ui::fileMenu(tk_, browse_, menu_);
    } catch (const FormulaError& e) {
      closeLeftWindows(tk_, mark);
      tellCommandError(rt_, "Operatie " + def_.alias, e.error());
      continue;
    }
    if (v.isLogical() && !v.logical()) break;
  }
  if (def_.leaving) {
    tk_.createWindow(menu_);
    tk_.createWindow(browse_);
    def_.leaving(rt_);
    tk_.destroyWindow(browse_);
    tk_.destroyWindow(menu_);
  }
}

}  // namespace

bool allEntity(Runtime& rt, const EntityDef& def, const std::string&) {
  ui::Toolkit* tk = toolkitOf(rt);
  table::Table* t = entityTable(rt, def);
  if (!tk || !t) return false;
  AreaScope area(rt, entityArea(rt, def));
  Runtime::Frame frame(rt, def.upper() + "_ALL");
  rt.declarePrivate("X_FLGECRAN", Value::num(1));
  rt.declarePrivate("X_WFILE");
  TableScreen screen(rt, def, *tk, *t);
  screen.buildMenu();
  screen.run();
  return true;
}

}  // namespace qv::entity
