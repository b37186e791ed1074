// The browse of a definable file (see record_browse.h).
#include "definable/record_browse.h"

#include <functional>

#include "core/core_state.h"
#include "definable/descriptors.h"
#include "definable/file_menus.h"
#include "definable/fill.h"
#include "definable/operation_filter.h"
#include "definable/operation_run.h"
#include "definable/registry.h"
#include "definable/user_groups.h"
#include "entity/command_errors.h"
#include "platform/formula/registry.h"
#include "platform/term/keys.h"
#include "platform/value/text.h"
#include "ui/browse/browse.h"
#include "ui/browse/filemenu.h"
#include "ui/menu/menu.h"
#include "ui/toolkit/texts.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::definable {
namespace {

// Runs the browse of the current definable file as a loop over a menu bar and a table window.
// sal_All builds both and hands them to fileMenu until a false comes back; the pull-downs and F10
// lead to the bAct functions, which open record windows and lists by name and then refresh the
// browse. BrowseRun, kept in the Runtime, links the two sides: it holds the running window and the
// function that changes its columns. The menu definitions are read again whenever a pull-down
// opens, so its items follow the current record and the window's filter.
constexpr const char* kF10 = "F10        - Operatii";
constexpr const char* kF2 = "F2         - Ajutor suplimentar";

bool anyOf(const Definition& d, const char* letters) {
  for (const char* l = letters; *l; ++l)
    if (hasOption(d, *l)) return true;
  return false;
}

// Only the first option letter decides. Such windows are left out of the "Fereastra" group.
bool helpWindow(const Definition& d) {
  return !d.options.empty() && (d.options[0] == 'H' || d.options[0] == 'h');
}

std::string itemText(const Definition& d) {
  return d.number + " " + d.name;
}

// The field code is brought to upper case and six characters, the form salOpenField compares, so
// case and padding make no difference between two filters. The value is only trimmed, so its case
// still counts. Without both a field and a value there is no filter.
std::optional<WindowFilter> filterOf(const Definition& d) {
  if (trimBlanks(d.filc).empty() || d.filv.empty()) return std::nullopt;
  return WindowFilter{padRight(upperAscii(trimBlanks(d.filc)), 6), trimBlanks(d.filv)};
}

// The program runs in designer ("$") mode (X_OPTLOC, by name).
bool designerMode(Runtime& rt) {
  // Without X_OPTLOC the answer is no, and the option N then opens nothing in "Modif.".
  if (!rt.registry().find("X_OPTLOC")) return false;
  std::vector<Value> args{Value::chr("$")};
  const Value v = rt.callFunction("X_OPTLOC", args);
  return v.isLogical() && v.logical();
}

// The row-type column of the current record is not empty (a total row).
bool totalRow(Runtime& rt, table::Table& t) {
  // The column's name is "S" and the file code, so code X2 looks for the field SX2. A file without
  // that field has no total rows.
  const int pos = t.fieldPos("S" + currentCode(rt));
  if (!pos || t.eof()) return false;
  const Value v = t.get(pos);
  return v.isText() && !trimBlanks(v.str()).empty();
}

void beep(Runtime& rt) {
  if (ui::Toolkit* tk = ui::uiOf(rt)) tk->beepErr();
}

// Calls a record window or list by name; a name not registered beeps.
bool byName(Runtime& rt, const std::string& name, std::vector<Value> args) {
  // The answer is true either way, and the called function's own result is dropped, so the bAct
  // functions built on this do not report whether anything was changed.
  if (!rt.registry().find(name)) {
    beep(rt);
    return true;
  }
  (void)rt.callFunction(name, args);
  return true;
}

// The browse running now (for BACTF called by name and the refreshes).
struct BrowseRun {
  // Not owned: the WindowRef in sal_All keeps the window alive, and the pointer is valid only
  // while that call runs.
  ui::Window* browse = nullptr;
  std::function<void(int)> switchTo;
};

BrowseRun& running(Runtime& rt) {
  return rt.ext<BrowseRun>();
}

// Does nothing when no browse is running, so the actions can also be called from elsewhere.
void refresh(Runtime& rt) {
  ui::Toolkit* tk = ui::uiOf(rt);
  if (tk && running(rt).browse) ui::hfRefrAll(*tk, *running(rt).browse);
}

// Besides answering, this moves t onto the browse's record. Callers depend on that move: total-row
// tests, menu filters and record windows all read the current record of the table. Without a
// running browse only the end of the table is tested.
bool emptyBrowse(Runtime& rt, table::Table& t) {
  if (ui::Window* w = running(rt).browse) {
    const std::uint32_t rec = ui::browseInfo(*w).record;
    return !rec || !t.goTo(rec).ok();
  }
  return t.eof();
}

}  // namespace

std::vector<BrowseEntry> browseMenus(Runtime& rt, table::Table& t,
                                     const std::optional<WindowFilter>& filter) {
  std::vector<BrowseEntry> out;
  const std::vector<Definition> windows = readDefinitions(rt, "2");
  const std::vector<Definition> forms = readDefinitions(rt, "3");
  const std::vector<Definition> lists = readDefinitions(rt, "5");
  auto holds = [&](const Definition& d) { return filterHolds(rt, t, d.filc, d.filv); };
  // Two tests with different effects: offeredHere decides whether the group exists at all, now
  // decides which items it lists for this record. A group can therefore stand on the bar with an
  // empty pull-down, which lets sal_All build the bar once while the items change from record to
  // record.
  auto group = [&](const std::string& caption, const std::vector<Definition>& defs,
                   const std::function<bool(const Definition&)>& offeredHere,
                   const std::function<bool(const Definition&)>& now) {
    BrowseEntry e{caption, {}, {}};
    bool exists = false;
    for (const Definition& d : defs) {
      if (!offered(d) || !offeredHere(d)) continue;
      exists = true;
      if (!now(d)) continue;
      e.items.push_back(itemText(d));
      e.defs.push_back(d);
    }
    if (exists) out.push_back(std::move(e));
  };
  auto always = [](const Definition&) { return true; };
  group(
      "Fereastra", windows, [](const Definition& d) { return !helpWindow(d); }, always);
  group(
      "Vizual.", forms, [](const Definition& d) { return hasOption(d, 'V'); }, holds);
  const bool designer = designerMode(rt);
  group(
      "Modif.", forms,
      [designer](const Definition& d) { return anyOf(d, "Mm") || (designer && hasOption(d, 'N')); },
      holds);
  // A new record has no values to test yet, so the definition's filter is compared with that of
  // the browse. If either side has none, the item is listed.
  group(
      "Adaugare", forms, [](const Definition& d) { return anyOf(d, "Aa"); },
      [&](const Definition& d) {
        const std::optional<WindowFilter> own = filterOf(d);
        return !filter || !own || *own == *filter;
      });
  group(
      "Stergere", forms, [](const Definition& d) { return hasOption(d, 'S'); }, holds);
  // Deletion offers no choice, only the first definition whose filter holds. The caption is
  // checked because the group may not have been added, and the last entry would then be another
  // one.
  if (!out.empty() && out.back().caption == "Stergere" && out.back().items.size() > 1) {
    out.back().items.resize(1);
    out.back().defs.resize(1);
  }
  group(
      "Listare selectiva", lists,
      [](const Definition& d) {
        // Number "05" passes by its range, while "21" passes only with kind P or D.
        const int n = std::atoi(d.number.c_str());
        return (n >= 1 && n <= 20) || d.listKind == "P" || d.listKind == "D";
      },
      [&](const Definition& d) {
        // Stricter than for adding: a list with its own filter needs a browse with the same one,
        // and stays hidden in an unfiltered browse.
        const std::optional<WindowFilter> own = filterOf(d);
        return !own || (filter && *own == *filter);
      });
  // Items and definitions share their index, and the number passed on comes from the definition,
  // so the suffix changes only what is shown.
  for (BrowseEntry& e : out)
    if (e.caption == "Listare selectiva")
      for (std::size_t i = 0; i < e.items.size(); ++i)
        if (e.defs[i].listKind == "X") e.items[i] += " (xls)";
  out.push_back({"Esc-revenire", {}, {}});
  return out;
}

std::vector<Definition> recordOperations(Runtime& rt, table::Table& t, bool fromWindow) {
  std::vector<Definition> out;
  for (const Definition& d : readDefinitions(rt, "1")) {
    if (!offered(d)) continue;
    // A record window gets the operations with both letters, without any test of their filter.
    if (fromWindow) {
      if (hasOption(d, 'A') && hasOption(d, 'R')) out.push_back(d);
      continue;
    }
    // From the browse, a text in either of these two slots or the option F keeps an operation out,
    // and its filter must hold on the current record.
    if (d.oper[0].empty() && d.oper[5].empty() && !hasOption(d, 'F') &&
        filterHolds(rt, t, d.filc, d.filv))
      out.push_back(d);
  }
  return out;
}

ui::Window* browseWindow(Runtime& rt) {
  return running(rt).browse;
}

bool bActF(Runtime& rt, int n) {
  if (!running(rt).switchTo) return false;
  running(rt).switchTo(n);
  return true;
}

bool bActV(Runtime& rt, const std::string& n) {
  table::Table* t = currentFileTable(rt);
  if (!t || emptyBrowse(rt, *t)) return true;
  const bool r = byName(rt, "SAL_VIEW", {Value::chr(n)});
  refresh(rt);
  return r;
}

// emptyBrowse has to come before totalRow, because it puts the table on the row the browse shows.
bool bActE(Runtime& rt, bool cycle, const std::string& n) {
  table::Table* t = currentFileTable(rt);
  if (!t || emptyBrowse(rt, *t)) return true;
  if (totalRow(rt, *t)) {
    beep(rt);
    return true;
  }
  const bool r = byName(rt, "SAL_EDIT", {Value::logical(cycle), Value::chr(n)});
  refresh(rt);
  return r;
}

// There is no test for an empty browse here, so the first record of a file can be added.
bool bActAdd(Runtime& rt, bool cycle, const std::string& n) {
  const bool r = byName(rt, "SAL_ADD", {Value::logical(cycle), Value::chr(n)});
  refresh(rt);
  return r;
}

// Printing may move the table, so the record is noted first and restored before the refresh.
bool bActL(Runtime& rt, const std::string& n) {
  table::Table* t = currentFileTable(rt);
  const std::uint32_t rec = t ? t->recNo() : 0;
  const bool r = byName(rt, "SAL_PRINT", {Value::chr(n)});
  if (t && rec) (void)t->goTo(rec);
  refresh(rt);
  return r;
}

// With useWindow the browse test is skipped, and with it the move of the table to the browse's
// row.
bool bActO(Runtime& rt, const std::string& n, bool useWindow) {
  table::Table* t = currentFileTable(rt);
  if (!t || (!useWindow && emptyBrowse(rt, *t))) return true;
  const bool r = sal_CalcA(rt, n, useWindow);
  refresh(rt);
  return r;
}

bool sal_All(Runtime& rt) {
  ui::Toolkit* tkp = ui::uiOf(rt);
  table::Table* t = currentFileTable(rt);
  if (!tkp || !t) return false;
  ui::Toolkit& tk = *tkp;
  Runtime::Frame frame(rt, "SAL_ALL");
  table::WorkAreas& areas = coreState(rt).areas;
  const int fil = static_cast<int>(rt.getVar("X_FIL").num());
  areas.select(fil);
  const std::string code = currentCode(rt);
  const std::string plural = trimBlanks(get_XFisObj(rt, code, kPlural).str());
  const std::string singular = trimBlanks(get_XFisObj(rt, code, kSingular).str());
  // Puts back the outer browse, or none, on every way out, exceptions included. Without it
  // BrowseRun would keep a pointer to a destroyed window and a switchTo that refers to the locals
  // of this call.
  struct Restore {
    BrowseRun& r;
    BrowseRun saved;
    ~Restore() { r = std::move(saved); }
  } restore{running(rt), running(rt)};

  const int first = firstFileWindow(rt);
  BrowseColumns cols = sal_BldColo(rt, *t, first);
  if (!cols.ok) return false;
  std::optional<WindowFilter> filter = cols.filter;
  // Window numbers are two-digit texts, so 3 is looked up as "03". A number without a definition
  // leaves the part after the slash empty.
  auto titleOf = [&](int n) {
    char nr[3];
    std::snprintf(nr, sizeof nr, "%02d", n);
    const std::optional<Definition> d = readDefinition(rt, "2", nr);
    return plural + " / " + (d ? d->name : "");
  };
  ui::WindowRef browse = ui::newFileWindow(tk, "", 6, 0, tk.maxRow() - 1, tk.maxCol(), std::nullopt,
                                           Value(), cols.cols, *t, std::max(1, cols.current));
  ui::Window* bw = browse.get();
  running(rt).browse = bw;
  // This and filter are captured by reference below, so after switchTo replaces them F2 and the
  // pull-downs work with the new window's values.
  std::vector<std::function<void()>> extraHelp = cols.extraHelp;

  // The operations are read at each press, since their filters depend on the record. The choice
  // counts from 1, and 0 means the list was left.
  ui::Key f10{key::F10, kF10, [&rt, t](ui::Toolkit& k, const ui::KeyCall&) {
                if (emptyBrowse(rt, *t)) {
                  k.beepErr();
                  return Value();
                }
                const std::vector<Definition> ops = recordOperations(rt, *t, false);
                if (ops.empty()) {
                  k.beepErr();
                  return Value();
                }
                std::vector<std::string> items;
                for (const Definition& d : ops) items.push_back(itemText(d));
                const std::string singularName =
                    trimBlanks(get_XFisObj(rt, currentCode(rt), kSingular).str());
                const PopupPlace at = operationsPopupPlace(rt, k.maxRow(), k.maxCol());
                const int chosen =
                    popupChoice(k, "Operatii / " + singularName, items,
                                "Enter      - Lansare operatie", 1, at.top, at.right);
                if (chosen)
                  (void)bActO(rt, ops[static_cast<std::size_t>(chosen - 1)].number, false);
                return Value();
              }};
  // extraHelp runs parallel to the columns: column 3 uses entry 2, and an empty entry means that
  // the column has no help windows.
  ui::Key f2{key::F2, kF2, [&rt, &extraHelp](ui::Toolkit& k, const ui::KeyCall&) {
               ui::Window* w = running(rt).browse;
               const int col = w ? ui::browseInfo(*w).activeColumn : 0;
               if (col < 1 || col > static_cast<int>(extraHelp.size()) ||
                   !extraHelp[static_cast<std::size_t>(col - 1)])
                 k.beepErr();
               else
                 extraHelp[static_cast<std::size_t>(col - 1)]();
               return Value();
             }};
  auto anyExtra = [&] {
    for (const auto& h : extraHelp)
      if (h) return true;
    return false;
  };
  tk.setFuncKey(bw, f10);
  if (anyExtra()) tk.setFuncKey(bw, f2);

  // BACTF: the browse takes the columns of another file window.
  ui::WindowRef menu;
  // A window whose columns cannot be built returns before anything is replaced, so the old
  // columns, filter and title stay. menu is tested because it is assigned only further down.
  running(rt).switchTo = [&](int n) {
    BrowseColumns next = sal_BldColo(rt, *t, n);
    if (!next.ok) return;
    filter = next.filter;
    extraHelp = next.extraHelp;
    ui::setBrowseColumns(*bw, std::move(next.cols));
    if (menu) menu->title = titleOf(n);
    ui::hfSameCol(tk, *bw);
    if (bw->state == ui::WindowState::Drawn) {
      tk.destroyWindow(browse);
      tk.createWindow(browse);
    }
    ui::hfRefrAll(tk, *bw);
  };

  // A group's pull-down, built for the record the browse stands on.
  auto groupAction = [&](const std::string& caption) {
    // The caption is copied, as the string passed in need not outlive the bar. The emptiness test
    // comes first because it also positions the table for browseMenus. Each path returns true,
    // which keeps the loop of sal_All going.
    return [&rt, &tk, t, &filter, caption](ui::Toolkit&, ui::Window&) {
      const bool empty = emptyBrowse(rt, *t);
      BrowseEntry entry;
      for (BrowseEntry& e : browseMenus(rt, *t, filter))
        if (e.caption == caption) entry = std::move(e);
      if (caption == "Stergere") {
        if (empty || entry.defs.empty())
          tk.beepErr();
        else
          (void)byName(rt, "SAL_DELETE", {Value::chr(entry.defs.front().number)});
        refresh(rt);
        return Value::logical(true);
      }
      // On an empty browse only view and edit are refused here; adding, lists and the change of
      // window stay open.
      if (entry.items.empty() || (empty && (caption == "Vizual." || caption == "Modif."))) {
        tk.beepErr();
        return Value::logical(true);
      }
      const int chosen = popupChoice(tk, "", entry.items, ui::text::kEnterSelect);
      if (!chosen) return Value::logical(true);
      const Definition& d = entry.defs[static_cast<std::size_t>(chosen - 1)];
      if (caption == "Fereastra") (void)bActF(rt, std::atoi(d.number.c_str()));
      if (caption == "Vizual.") (void)bActV(rt, d.number);
      // The lower-case letter of the option turns cycle on: "m" for edit, as "a" for add, while
      // the capital alone leaves it off.
      if (caption == "Modif.") (void)bActE(rt, hasOption(d, 'm'), d.number);
      if (caption == "Adaugare") (void)bActAdd(rt, hasOption(d, 'a'), d.number);
      if (caption == "Listare selectiva") (void)bActL(rt, d.number);
      return Value::logical(true);
    };
  };
  std::vector<ui::BCmd> bar;
  for (const BrowseEntry& e : browseMenus(rt, *t, filter)) {
    if (e.caption == "Esc-revenire") {
      bar.push_back(
          ui::newBCmd(e.caption, [](ui::Toolkit&, ui::Window&) { return Value::logical(false); }));
      continue;
    }
    bar.push_back(ui::newBCmd(e.caption, groupAction(e.caption)));
  }
  menu = ui::newMenuBar(tk, "O-", 1, 0, tk.maxCol(), titleOf(first), Value::chr("MENU"), bar);
  tk.setFuncKey(menu.get(), f10);
  if (anyExtra()) tk.setFuncKey(menu.get(), f2);
  // Esc leaves the browse (the bar takes the keys): its own text, not a
  // pick list's.
  tk.setExitKey(menu.get(),
                ui::Key{key::Esc, ui::text::kEscBack,
                        [](ui::Toolkit&, const ui::KeyCall&) { return Value::logical(false); }});
  tk.setExitKey(bw, ui::Key{key::Esc, ui::text::kEscBack, [](ui::Toolkit&, const ui::KeyCall&) {
                              return Value::logical(false);
                            }});
  for (;;) {
    // A command may end in another work area, so the file's own is selected again on each pass.
    areas.select(fil);
    // A formula that fails in a command (a computed field, an operation)
    // ends that command only: logged, told, and the browse goes on.
    Value v;
    // Taken before the try block, so that the handler can close the windows opened since this
    // point.
    const entity::CommandMark mark(tk);
    try {
      // Declared inside the try block, so it is already destroyed when the handler starts to close
      // windows and show the message.
      Runtime::RecoveryPoint guard(rt);
      v = ui::fileMenu(tk, browse, menu);
    } catch (const FormulaError& e) {
      entity::closeLeftWindows(tk, mark);
      areas.select(fil);
      entity::tellCommandError(rt, "Fisier " + code, e.error());
      ui::hfRefrCurrent(tk, *bw);
      continue;
    }
    // Only a logical false ends the browse; any other value starts the menu again.
    if (v.isLogical() && !v.logical()) break;
  }
  return true;
}

}  // namespace qv::definable
