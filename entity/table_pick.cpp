// The pick list over a table. See table_pick.h.
//
// Layer: entity.
#include "entity/table_pick.h"

#include "core/columns/columns.h"
#include "core/core_state.h"
#include "entity/command_hooks.h"
#include "entity/record/run_tables.h"
#include "entity/screen_parts.h"
#include "entity/screens.h"
#include "platform/term/keys.h"
#include "platform/value/text.h"
#include "ui/bindings/native_block.h"
#include "ui/browse/browse.h"
#include "ui/form/form.h"

namespace qv::entity {

// Shows the table of `p.alias` as a pick list and hands the chosen row's code to the caller. The
// selected area, filter, order and record are noted first and put back at the end, and the tables
// opened here are closed. In between, the table is filtered and placed, and the list runs until
// Enter or Esc. False when there is no toolkit, the table cannot be opened or nothing was chosen.
bool pickFromTable(Runtime& rt, const EntityDef& def, const TablePick& p) {
  ui::Toolkit* tk = toolkitOf(rt);
  std::vector<std::string> opened;
  if (!tk || !rundata::openTables(rt, {p.alias}, &opened)) return false;
  auto& areas = coreState(rt).areas;
  const int caller = areas.current();
  areas.select(areas.areaOf(p.alias));
  table::Table& t = *rundata::area(rt, p.alias);
  const int order = t.order();
  // 0 marks a table found at its end; no record is then gone back to.
  const std::uint32_t record = t.eof() ? 0 : t.recNo();
  const std::function<bool()> before = t.filter();
  const std::string beforeText = t.filterText();
  if (p.keep) {
    auto keep = p.keep;
    // Adds to the caller's filter: a row must pass both, and `keep` is asked only about rows the
    // earlier filter lets through.
    t.setFilter([before, keep, &t] { return (!before || before()) && keep(t); },
                beforeText.empty() ? p.frame : beforeText);
  }
  // The caller's own placing wins. Otherwise the value F1 was pressed on is sought softly in index
  // 1: "B1" among A1, B2, C3 stands on B2.
  if (p.position) {
    p.position(rt, t);
  } else if (const std::string start = trimBlanks(pickStartValue(*tk)); !start.empty()) {
    (void)t.setOrder(1);
    (void)t.seek(Value::chr(start), table::SeekMode::Soft);
  }
  Runtime::Frame frame(rt, p.frame);
  rt.declarePrivate("X_OPBLOCK", ui::nativeBlock(
                                     [&def](Runtime& r, std::vector<Value>& x) {
                                       return Value::logical(opEntity(r, def, ui::argOf(x, 0).str(),
                                                                      ui::argOf(x, 1).str()));
                                     },
                                     p.operations));
  std::vector<ui::FColumn> fc;
  for (const BrowseColumn& c : p.columns) {
    ui::FColumn f = browseColumn(rt, t, c);
    // A column without a field would be matched as text, so a preset filter such as ">0" needs the
    // numeric matcher.
    if (c.field.empty() && !c.filter.empty() &&
        std::string("<>#=").find(c.filter[0]) != std::string::npos)
      f.match = ui::hFnum;
    fc.push_back(std::move(f));
  }
  auto w = ui::newFileWindow(*tk, "O", p.top, p.left, p.bottom, std::nullopt, p.title,
                             Value::chr(col::HELP), std::move(fc), t, 1, 4);
  ui::Window* bw = w.get();
  auto leave = [](bool v) {
    return [v](ui::Toolkit&, const ui::KeyCall&) { return Value::logical(v); };
  };
  tk->setExitKey(bw, ui::Key{key::Enter, ui::text::kEnterBrowse, leave(true)});
  tk->setExitKey(bw, ui::Key{key::Esc, ui::text::kEscBrowse, leave(false)});
  tk->setFuncKey(bw, ui::Key{key::alt('V'), p.viewText,
                             [&rt, &def, &t, bw](ui::Toolkit& k, const ui::KeyCall&) {
                               // The operation works on the table's current record, so the table
                               // is first moved to the browse's row.
                               const std::uint32_t rec = ui::browseInfo(*bw).record;
                               if (!rec || !t.goTo(rec).ok()) {
                                 k.beepErr();
                                 return Value();
                               }
                               (void)opEntity(rt, def, "V", "");
                               ui::hfRefrPos(k, *bw, rec);
                               return Value();
                             }});
  tk->setFuncKey(bw, ui::Key{key::F10, "F10        - Meniu de operatii",
                             [&rt](ui::Toolkit&, const ui::KeyCall&) {
                               operationsMenu(rt, "V");
                               return Value();
                             }});
  const Value ran = tk->popupWindow(w);
  const std::uint32_t chosen = ui::browseInfo(*w).record;
  bool handed = false;
  // Esc gives false and an empty list has record 0; neither hands anything back.
  if (ran.isLogical() && ran.logical() && chosen && t.goTo(chosen).ok()) {
    const bool withEnter = p.enter && ui::readConfirm();
    ui::handBack(*tk, trimBlanks(rundata::text(t, p.code)), withEnter);
    handed = true;
  }
  // Restored only after the hand-back, which still reads the chosen row.
  if (before)
    t.setFilter(before, beforeText);
  else
    t.clearFilter();
  (void)t.setOrder(order);
  if (record) (void)t.goTo(record);
  areas.select(caller);
  // Last, because `t` refers to a table that may be closed here.
  rundata::closeTables(rt, opened);
  return handed;
}

}  // namespace qv::entity
