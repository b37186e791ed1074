// The F10 pop-ups of browse screens (see menu.h).
#include "scripts/optools/menu.h"

#include <algorithm>
#include <cstdlib>

#include "core/core_state.h"
#include "core/paths.h"
#include "core/textutil.h"
#include "platform/table/workareas.h"
#include "platform/term/keys.h"
#include "platform/value/text.h"
#include "scripts/store/hooks.h"
#include "ui/browse/browse.h"
#include "ui/list/listwin.h"
#include "ui/menu/menu.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::scripts {

namespace {

// Builds pop-up entries for the current table from operation letters, stored user commands and a
// caller's extra list, shows them in a pull-down and runs the one chosen. Entries carry their own
// action, so the pop-up code need not know where they came from. The export list, the field view
// and the web address skip these entries and go straight to the command store. Several functions
// return true even when nothing ran, so their result does not tell whether a command was executed.
constexpr char kSeparatorChar = '\xC4';  // the horizontal box line
constexpr const char* kEnterChoose = "Enter      - Revenire cu selectie";
constexpr const char* kEscBack = "Esc        - Revenire fara selectie";

// The browse the pop-up serves: the active window when it is one.
ui::WindowRef activeBrowse(ui::Toolkit& tk) {
  ui::WindowRef w = tk.activeWindow();
  return w && w->has('f') ? w : nullptr;
}

// "part_csupl() .AND. firm_b123()": false when it cannot be evaluated.
bool firmExtraShown(Runtime& rt) {
  auto out = rt.protect([&] { return rt.eval("part_csupl() .AND. firm_b123()", Reach::Script); });
  return out.ok && out.value.isLogical() && out.value.logical();
}

// Without a toolkit the text goes to the store's message hook; with neither of them it is dropped.
void message(Runtime& rt, ui::Toolkit* tk, const std::string& text) {
  if (tk)
    tk->mesWar(text, 0);
  else if (auto& m = commandStoreHooks(rt).message)
    m(text);
}

}  // namespace

// The order of the entries is fixed here, not by the order of letters in `ops`. Letters are
// case-sensitive: "r" and "R" are different additions, "d" and "D" different deletions. With "VEA"
// on an empty browse only "Adaugare" is left.
std::vector<OperationEntry> builtinOperations(std::string_view ops, std::string_view alias,
                                              bool emptyBrowse, bool firmExtra) {
  std::vector<OperationEntry> out;
  bool firm = lowerTrimmed(alias) == "firm";
  auto has = [&](char c) { return ops.find(c) != std::string_view::npos; };
  auto add = [&](bool needsRecord, std::string text, std::string op, std::string variant,
                 int shortcut) {
    if (needsRecord && emptyBrowse) return;
    out.push_back({std::move(text), std::move(op), std::move(variant), shortcut});
  };
  if (has('V')) {
    if (firm) {
      add(true, "Vizualizare            Alt V", "V", "F", key::alt('V'));
      add(true, "Vizualizare Observatii      ", "V", "O", 0);
      if (firmExtra) {
        add(true, "Conturi la banci            ", "V", "B", 0);
        add(true, "Pagina Web                  ", "V", "W", 0);
      }
    } else {
      add(true, "Vizualizare            Alt V", "V", "", key::alt('V'));
    }
  }
  if (has('E')) {
    if (firm) {
      add(true, "Modificare             Alt M", "E", "F", key::alt('M'));
      add(true, "Modificare Observatii  Alt N", "E", "O", key::alt('N'));
      if (firmExtra) add(true, "Conturi la banci            ", "E", "B", 0);
    } else {
      add(true, "Modificare             Alt M", "E", "", key::alt('M'));
    }
  }
  if (has('t')) add(true, "Modificare TVA         Alt T", "t", "", key::alt('T'));
  if (has('A')) add(false, "Adaugare               Alt A", "A", "", key::alt('A'));
  if (has('r')) add(false, "Adaugare               Alt A", "A", "r", key::alt('A'));
  if (has('R')) add(false, "Adaugare retur         Alt R", "A", "R", key::alt('R'));
  // Copying is passed on as an addition: the operation is "A" and the letter "o" becomes its
  // variant.
  if (has('o')) add(true, "Copiere                Alt C", "A", "o", key::alt('C'));
  if (has('D')) add(true, "Stergere               Alt S", "D", "", key::alt('S'));
  if (has('d')) add(true, "Stergere toate              ", "d", "", 0);
  return out;
}

// Takes two passes because a separator's length is known only after all texts are trimmed: with
// texts of 10 and 28 bytes it gets 28. A text of blanks alone also becomes a separator. No entry
// is added or removed, so positions stay valid.
std::vector<PopupEntry> withSeparators(std::vector<PopupEntry> entries) {
  std::size_t widest = 0;
  for (auto& e : entries) {
    e.text = rtrimBlanks(std::move(e.text));
    widest = std::max(widest, e.text.size());
  }
  for (auto& e : entries)
    if (e.text.empty()) {
      e.text.assign(widest, kSeparatorChar);
      e.action = nullptr;
      e.shortcut = 0;
    }
  return entries;
}

// A value that is not an array gives no entries. An item that is neither a text nor a filled array
// still adds an empty entry, which withSeparators() later draws as a line.
std::vector<PopupEntry> extraEntries(Runtime& rt, const Value& extra) {
  std::vector<PopupEntry> out;
  if (!extra.isArray()) return out;
  for (const Value& item : extra.arrayRef()->items) {
    PopupEntry e;
    if (item.isText()) {
      e.text = item.str();
    } else if (item.isArray() && !item.arrayRef()->items.empty()) {
      const auto& v = item.arrayRef()->items;
      e.text = v[0].str();
      if (v.size() > 1 && v[1].isBlock()) {
        // The action holds its own copy of the block, since it runs after this loop has ended. The
        // runtime is held by reference and must outlive the entry.
        Value block = v[1];
        e.action = [&rt, block] { (void)rt.callBlock(block, {}); };
      }
      if (v.size() > 3 && v[3].isNum()) e.shortcut = static_cast<int>(v[3].num());
    }
    out.push_back(std::move(e));
  }
  return out;
}

bool runOperationsPopup(ui::Toolkit& tk, const std::string& title,
                        std::vector<PopupEntry> entries) {
  // Must come before the items are built, so that the pull-down shows the finished texts and its
  // item n matches entries[n - 1].
  entries = withSeparators(std::move(entries));
  std::vector<ui::PCmd> items;
  for (const auto& e : entries) items.push_back(ui::newPCmd(e.text, {}, e.shortcut));
  auto pd = ui::newPullDown(tk, "", 4, std::nullopt, std::nullopt, 72,
                            "Operatii/" + lowerTrimmed(title), Value::chr("POPUP"), items);
  tk.setExitKey(pd.get(), ui::Key{key::Enter, kEnterChoose, [](ui::Toolkit&, const ui::KeyCall&) {
                                    return Value::logical(true);
                                  }});
  if (!ui::pullDownWindow(tk, pd).logical()) return false;
  // Item numbers start at 1; a number outside the list counts as nothing chosen.
  int n = ui::pullDownItem(*pd);
  if (n < 1 || n > static_cast<int>(entries.size())) return false;
  const PopupEntry& chosen = entries[static_cast<std::size_t>(n - 1)];
  // Separators and inert entries have no action: they beep and count as abandoned.
  if (!chosen.action) {
    tk.beepKey();
    return false;
  }
  chosen.action();
  return true;
}

std::string currentTableTitle(Runtime& rt) {
  CoreState& s = coreState(rt);
  std::string alias = s.areas.alias();
  // Slots start at 1, so slot 3 is registry[2]. With no current table the alias is empty and so is
  // the title.
  int slot = alias.empty() ? 0 : slotOf(rt, alias);
  if (slot > 0) return s.registry[static_cast<std::size_t>(slot - 1)].title;
  return alias;
}

bool xF10(Runtime& rt, const std::string& ops, const Value& extra) {
  ui::Toolkit* tk = ui::uiOf(rt);
  if (!tk) return false;
  ui::WindowRef browse = activeBrowse(*tk);
  // Record 0 marks an empty browse. With no active browse `empty` stays false, so the entries that
  // need a record are offered.
  bool empty = browse && ui::browseInfo(*browse).record == 0;
  std::string alias = coreState(rt).areas.alias();
  bool firm = lowerTrimmed(alias) == "firm";
  std::vector<PopupEntry> entries;
  // The firm condition is evaluated only when the current table is firm; for other tables the &&
  // stops before it.
  for (auto& op : builtinOperations(ops, alias, empty, firm && firmExtraShown(rt))) {
    PopupEntry e;
    e.text = op.text;
    e.shortcut = op.shortcut;
    e.action = [&rt, tk, browse, op] {
      // X_OPBLOCK is read when the entry is chosen, not when the list is built. If it holds no
      // block, only the refresh below takes place.
      Value block = rt.getVar("X_OPBLOCK");
      if (block.isBlock()) {
        std::vector<Value> args{Value::chr(op.op)};
        // The variant is passed only when there is one: copying calls the block with ("A", "o"), a
        // plain view with ("V") alone.
        if (!op.variant.empty()) args.push_back(Value::chr(op.variant));
        (void)rt.callBlock(block, args);
      }
      if (browse) {
        // The table is looked up again after the block has run, as the block may have moved the
        // record; with no table the position passed is 0.
        table::Table* t = coreState(rt).areas.table();
        ui::hfRefrPos(*tk, *browse, t ? t->recNo() : 0);
      }
    };
    entries.push_back(std::move(e));
  }
  for (auto& e : extraEntries(rt, extra)) entries.push_back(std::move(e));
  return runOperationsPopup(*tk, currentTableTitle(rt), std::move(entries));
}

// Element 2 of an entry is skipped, and elements that are not texts leave their field empty. A
// text mode wins even when it is empty, which then clears the kind taken from the entry.
ListedCommand listedCommandOf(const Value& entry, const Value& mode) {
  ListedCommand c;
  auto text = [](const Value& v) { return v.isText() ? v.str() : std::string(); };
  if (entry.isArray()) {
    const auto& items = entry.arrayRef()->items;
    if (!items.empty()) c.code = text(items[0]);
    if (items.size() > 1) c.name = text(items[1]);
    if (items.size() > 3) c.kind = text(items[3]);
  } else {
    c.code = text(entry);
  }
  if (mode.isText()) c.kind = mode.str();
  return c;
}

bool f10Exec(Runtime& rt, const ListedCommand& cmd) {
  return runMenuCommand(rt, cmd);
}

// The match is on the beginning of the code, so a search for table "firm" also finds codes that go
// on after FIRM, such as FIRM2.
std::vector<ListedCommand> userCommands(Runtime& rt, const std::string& prefix,
                                        const std::string& name) {
  return gcmdList(rt, prefix + upperTrimmed(name));
}

std::vector<PopupEntry> userCommandEntries(Runtime& rt, const std::string& prefix,
                                           const std::string& name, bool separatorFirst) {
  std::vector<PopupEntry> out;
  if (separatorFirst) out.push_back(PopupEntry{});
  for (auto& cmd : userCommands(rt, prefix, name)) {
    PopupEntry e;
    e.text = cmd.name;
    // The command is copied into the action because the list it comes from is gone once the loop
    // ends.
    e.action = [&rt, cmd] { (void)f10Exec(rt, cmd); };
    out.push_back(std::move(e));
  }
  return out;
}

bool xExecIeF10(Runtime& rt, const std::string& prefix, const std::string& name,
                const Value& extra) {
  ui::Toolkit* tk = ui::uiOf(rt);
  std::vector<PopupEntry> entries = userCommandEntries(rt, prefix, name);
  for (auto& e : extraEntries(rt, extra)) entries.push_back(std::move(e));
  std::string title = currentTableTitle(rt);
  // Extra entries count too: the message appears only when there are neither user commands nor
  // extras. Without a toolkit, existing entries are not run.
  if (entries.empty()) {
    message(rt, tk, kNoUserOperations + trimBlanks(title));
    return true;
  }
  if (tk) (void)runOperationsPopup(*tk, title, std::move(entries));
  return true;
}

bool xXls(Runtime& rt) {
  ui::Toolkit* tk = ui::uiOf(rt);
  std::string alias = coreState(rt).areas.alias();
  std::vector<ListedCommand> cmds = gcmdList(rt, exportPrefix(alias));
  if (cmds.empty()) {
    message(rt, tk, kNoExportCommands + trimBlanks(currentTableTitle(rt)));
    return true;
  }
  if (!tk) return true;
  int n = static_cast<int>(cmds.size());
  int screen = tk->maxRow() + 1;  // the screen height
  // Uses n + 5 rows, at most the screen less 4. On 25 rows, 3 commands give 8 rows and 20 commands
  // give 21.
  int height = n + 8 > screen ? screen - 4 : std::min(n + 5, screen - 4);
  int top = std::max(0, tk->wTop(height));
  auto w = ui::newListWindow(
      *tk, "", top, std::nullopt, top + height - 1, std::string("Export in Excel"), Value(),
      {ui::newLColumn(
          Value::num(30),
          [cmds](int row) { return Value::chr(cmds[static_cast<std::size_t>(row - 1)].name); })},
      n);
  tk->setExitKey(w.get(), ui::Key{key::Esc, kEscBack, [](ui::Toolkit&, const ui::KeyCall&) {
                                    return Value::logical(false);
                                  }});
  if (!tk->popupWindow(w).logical()) return true;
  auto row = ui::listChoice(*w);
  if (!row) return true;
  const ListedCommand& cmd = cmds[static_cast<std::size_t>(*row - 1)];
  BeginRequest req;
  req.code = cmd.code;
  req.confirm = Value::chr("E");
  // The command runs only if gcmdBegin() succeeds. The guard and the held areas last through
  // gcmdRun(), and the areas are released before the guard.
  if (gcmdBegin(rt, req)) {
    ActiveGuard guard(rt, true);
    table::AreasHeld held(coreState(rt).areas);  // the browse keeps its tables
    (void)gcmdRun(rt);
  }
  return true;
}

bool xViewCol(Runtime& rt) {
  ui::Toolkit* tk = ui::uiOf(rt);
  // Tested from left to right, so the command is looked up only when a table is current and the
  // command table is defined.
  bool ready = !coreState(rt).areas.alias().empty() && commandTableDefined(rt) &&
               findUsableCommand(rt, kHookXCamp).has_value();
  if (!ready) {
    if (tk) tk->beepKey();
    return true;
  }
  std::string saved;
  if (tk) saved = tk->term().save(0, 0, tk->maxRow(), tk->maxCol());
  {
    table::AreasHeld held(coreState(rt).areas);  // the browse keeps its tables
    (void)gcmdExec(rt, std::string(kHookXCamp));
  }
  // Restores the same rectangle that was saved, after the inner block has ended and the areas are
  // released.
  if (tk) tk->term().restore(0, 0, tk->maxRow(), tk->maxCol(), saved);
  return true;
}

bool xWwwRund(Runtime& rt, const std::string& address) {
  std::string browser = envValue("H_EXEHTM");
  if (browser.empty()) browser = "iexplore";
  // X_1 must be set before the command starts, because gcmdExec() is given only the command's code
  // and not the address.
  rt.setVar("X_1", Value::array({Value::chr(browser), Value::chr(address)}));
  (void)gcmdExec(rt, std::string(kHookRund));
  return true;
}

}  // namespace qv::scripts
