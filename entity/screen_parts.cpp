// What the entity screens share.
//
// Layer: entity. See screen_parts.h.
#include "entity/screen_parts.h"

#include <map>

#include "core/core_state.h"
#include "core/textutil.h"
#include "entity/record/buffer.h"
#include "scripts/optools/menu.h"
#include "ui/browse/filter_match.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::entity {

OperationScope::OperationScope(Runtime& rt, const EntityDef& def, char op)
    : frame_(rt, def.upper() + "_OP") {
  rt.declarePrivate("X_OPER", Value::chr(std::string(1, op)));
  declareBuffer(rt, def);
}

ui::Toolkit* toolkitOf(Runtime& rt) {
  return ui::uiOf(rt);
}

std::vector<BrowseColumn> columnsOf(const EntityDef& def, table::Table& t) {
  if (!def.columns.empty()) {
    std::vector<BrowseColumn> cols = def.columns;
    for (BrowseColumn& c : cols)
      if (c.optional && !t.fieldPos(c.field)) c.flags += "N";
    return cols;
  }
  std::vector<BrowseColumn> cols;
  for (const table::FieldDesc& f : t.fields()) {
    if (f.name == "NB_UPD") break;
    BrowseColumn c;
    c.field = f.name;
    c.heading = f.name;
    int width = f.type == 'M' ? 10 : std::min(f.width, 40);
    if (static_cast<int>(c.heading.size()) < width)
      c.heading.resize(static_cast<std::size_t>(width), ' ');
    if (f.name == def.keyField) c.order = def.keyOrder;
    cols.push_back(std::move(c));
  }
  return cols;
}

std::vector<BrowseColumn> layoutColumns(const EntityDef& def, table::Table& t, int layout) {
  std::vector<BrowseColumn> all = columnsOf(def, t);
  if (layout < 1 || layout > static_cast<int>(def.layouts.size())) return all;
  std::vector<BrowseColumn> cols;
  for (int i : def.layouts[static_cast<std::size_t>(layout - 1)].columns)
    if (i >= 0 && i < static_cast<int>(all.size()))
      cols.push_back(all[static_cast<std::size_t>(i)]);
  return cols;
}

ui::FColumn browseColumn(Runtime& rt, table::Table& t, const BrowseColumn& c) {
  int pos = c.field.empty() ? 0 : t.fieldPos(c.field);
  char type = pos ? t.fields()[static_cast<std::size_t>(pos - 1)].type : 'C';
  ui::MatchFn match = c.substring   ? ui::MatchFn(ui::hFname)
                      : type == 'N' ? ui::MatchFn(ui::hFnum)
                      : type == 'D' ? ui::MatchFn(ui::hFdate)
                                    : ui::MatchFn(ui::hFcar);
  std::function<Value()> data;
  if (c.data)
    data = [&rt, &t, f = c.data] { return f(rt, t); };
  else if (pos)
    data = [&t, pos] { return t.get(pos); };
  else
    data = [] { return Value(); };
  ui::FColumn col = ui::newFColumn(c.heading, data, c.picture, c.flags, match, c.filter,
                                   c.order <= t.orderCount() ? c.order : 0);
  if (!c.help.empty()) {
    col.f1 = [&rt, name = c.help](ui::Toolkit& tk, ui::FColumn&) {
      callHelp(rt, name, 7, tk.maxCol() / 4, tk.maxRow() - 2, false);
    };
  }
  return col;
}

void callHelp(Runtime& rt, const std::string& name, int top, int left, int bottom, bool enter) {
  if (!rt.registry().find(name)) {
    if (ui::Toolkit* tk = toolkitOf(rt)) tk->beepErr();
    return;
  }
  std::vector<Value> args{Value::num(top), Value::num(left), Value::num(bottom),
                          Value::logical(enter)};
  (void)rt.callFunction(name, args);
}

void tell(Runtime& rt, const Result& r) {
  if (r.message.empty()) return;
  if (ui::Toolkit* tk = toolkitOf(rt)) tk->mesErr(r.message, 0);
}

bool ask(Runtime& rt, const std::string& question, const std::string& preset) {
  ui::Toolkit* tk = toolkitOf(rt);
  if (!tk) return preset == "D";
  std::string answer = preset;
  return tk->mesQry(question, "DN", answer) && answer == "D";
}

void userOperations(Runtime& rt, const EntityDef& def, char letter) {
  (void)scripts::xExecIeF10(rt, std::string(1, letter), def.alias);
}

void installBrowseKeys(Runtime& rt, const EntityDef& def, ui::Toolkit& tk, ui::Window& w,
                       bool pickList, ui::Window* on) {
  for (const BrowseKey& k : def.browseKeys) {
    if (pickList && !k.inPickList) continue;
    tk.setFuncKey(on ? on : &w, ui::Key{k.key, k.help,
                                        [&rt, &w, run = k.run](ui::Toolkit& t, const ui::KeyCall&) {
                                          if (!run(rt, w)) t.beepErr();
                                          return Value();
                                        }});
  }
}

ui::Window*& currentBrowse(Runtime& rt, const EntityDef& def) {
  struct Browses {
    std::map<std::string, ui::Window*> by;
  };
  return rt.ext<Browses>().by[def.alias];
}

}  // namespace qv::entity
