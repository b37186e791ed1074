// What the entity screens share.
//
// Layer: entity. See screen_parts.h.
#include "entity/screen_parts.h"

#include <algorithm>
#include <map>

#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/textutil.h"
#include "entity/command_hooks.h"
#include "entity/record/buffer.h"
#include "entity/record/table_scope.h"
#include "entity/screens.h"
#include "platform/value/text.h"
#include "ui/bindings/native_block.h"
#include "ui/browse/filter_match.h"
#include "ui/form/suppfields.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::entity {

// Turns entity definitions into what the screens run on: a frame for one operation, browse
// columns, F1 calls by registry name and the user's messages. Column descriptions start in
// columnsOf, are picked and fitted to the screen by layoutColumns, and become toolkit columns in
// browseColumn. The callbacks built there hold references to the run and the table and read
// whatever record is current, so both must outlive the columns.
OperationScope::OperationScope(Runtime& rt, const EntityDef& def, char op)
    : frame_(rt, def.upper() + "_OP") {
  // Declared once frame_ is open, so X_OPER and the buffer belong to that frame and last as long
  // as this object does.
  rt.declarePrivate("X_OPER", Value::chr(std::string(1, op)));
  declareBuffer(rt, def);
}

ui::Toolkit* toolkitOf(Runtime& rt) {
  return ui::uiOf(rt);
}

std::vector<BrowseColumn> columnsOf(const EntityDef& def, table::Table& t) {
  if (!def.columns.empty()) {
    // A copy, since the "N" flag depends on this table and not on the definition. An optional
    // column without its field is hidden, not removed, because layouts pick columns by their index
    // in this list.
    std::vector<BrowseColumn> cols = def.columns;
    for (BrowseColumn& c : cols)
      if (c.optional && !t.fieldPos(c.field)) c.flags += "N";
    return cols;
  }
  std::vector<BrowseColumn> cols;
  for (const table::FieldDesc& f : t.fields()) {
    // The first NB_UPD ends the list: it and the fields behind it get no column here.
    if (f.name == col::NB_UPD) break;
    BrowseColumn c;
    c.field = f.name;
    c.heading = f.name;
    // A memo counts as 10 and other fields as 40 at most, so a field of 60 gives 40. The heading
    // is padded to that width but not cut: a 5-letter name over a field of 2 keeps its 5 letters.
    int width = f.type == 'M' ? 10 : std::min(f.width, 40);
    if (static_cast<int>(c.heading.size()) < width)
      c.heading.resize(static_cast<std::size_t>(width), ' ');
    if (f.name == def.keyField) c.order = def.keyOrder;
    cols.push_back(std::move(c));
  }
  return cols;
}

std::vector<BrowseColumn> supplementaryColumns(table::Table& t) {
  std::vector<BrowseColumn> out;
  std::optional<std::vector<ui::CsField>> cs = ui::csupl(t);
  if (!cs) return out;
  std::vector<ui::FColumn> built = ui::csFCol(t, *cs, 0);
  // Names come from `cs`, headings and pictures from `built`, paired by index; the double bound
  // stops at the shorter list.
  for (std::size_t i = 0; i < built.size() && i < cs->size(); ++i) {
    BrowseColumn c;
    c.heading = built[i].heading;
    c.field = (*cs)[i].name;
    c.picture = built[i].picture;
    out.push_back(std::move(c));
  }
  return out;
}

bool layoutOffered(const EntityDef& def, table::Table& t, int n) {
  if (n < 1 || n > static_cast<int>(def.layouts.size())) return false;
  const Layout& l = def.layouts[static_cast<std::size_t>(n - 1)];
  if (!l.needs.empty()) {
    // A leading "!" reverses the need: "ZONA" asks for the field, "!ZONA" asks that the table be
    // without it.
    const bool lacks = l.needs[0] == '!';
    if ((t.fieldPos(l.needs.substr(lacks ? 1 : 0)) != 0) == lacks) return false;
  }
  return !l.supplementary || !supplementaryColumns(t).empty();
}

namespace {

// A column costs its heading and one place more: a heading of 10 counts as 11.
int widthOf(const std::string& heading) {
  return static_cast<int>(heading.size()) + 1;
}

// The layout's own columns (with their positions in it) fitted beside the
// supplementary ones: dropped in the layout's order while they do not fit,
// the narrow column counted at its least width of 8; that column then takes
// what is left, at most its own width, and is left out under 8.
void fitBeside(const Layout& l, std::vector<std::pair<int, BrowseColumn>>& own,
               const std::vector<BrowseColumn>& extra, int screen) {
  constexpr int kLeast = 8;
  // Width of all visible columns. With false the narrow column is left out altogether, which gives
  // the room it may take.
  auto others = [&](bool narrowAtLeast) {
    int w = 0;
    for (const BrowseColumn& c : extra) w += widthOf(c.heading);
    for (const auto& [pos, c] : own)
      if (c.flags.find('N') != std::string::npos)
        continue;  // hidden: no room on the screen
      else if (pos != l.narrow)
        w += widthOf(c.heading);
      else if (narrowAtLeast)
        w += kLeast + 1;
    return w;
  };
  // The width is worked out again before each drop, so no more columns go than needed. With the
  // others at 60 on a screen of 80, 60 + 9 + 2 = 71 fits and nothing is dropped.
  for (int pos : l.dropOrder) {
    if (others(true) + 2 <= screen) break;
    std::erase_if(own, [pos](const auto& e) { return e.first == pos; });
  }
  // Looked up only after the drops, which may have removed this column and would invalidate an
  // earlier iterator.
  auto narrow =
      std::find_if(own.begin(), own.end(), [&](const auto& e) { return e.first == l.narrow; });
  if (narrow == own.end()) return;
  // With the others at 60 on a screen of 80 the room is 18, so a heading of 20 is cut to 18 and
  // one of 12 stays at 12.
  int room =
      std::min<int>(screen - others(false) - 2, static_cast<int>(narrow->second.heading.size()));
  if (room < kLeast)
    own.erase(narrow);
  else
    narrow->second.heading.resize(static_cast<std::size_t>(room), ' ');
}

// The fill column of a layout: the width the others leave, at most its
// most; the heading fitted to it.
void fillRemaining(const Layout& l, std::vector<std::pair<int, BrowseColumn>>& own, int screen) {
  auto fill =
      std::find_if(own.begin(), own.end(), [&](const auto& e) { return e.first == l.fill; });
  if (fill == own.end()) return;
  int others = 0;
  for (const auto& [pos, c] : own)
    if (pos != l.fill) others += widthOf(c.heading);
  // With the others at 50, a screen of 80 and a most of 40, the width is 28. It does not fall
  // below 1, however crowded the screen.
  const auto width =
      static_cast<std::size_t>(std::max(1, std::min(l.fillMost, screen - others - 2)));
  std::string& heading = fill->second.heading;
  // Trimmed before the resize, so that padding is given up before letters are.
  if (heading.size() > width) heading = trimBlanks(heading);
  heading.resize(width, ' ');
}

}  // namespace

std::vector<BrowseColumn> layoutColumns(const EntityDef& def, table::Table& t, int layout,
                                        int screen) {
  std::vector<BrowseColumn> all = columnsOf(def, t);
  // A layout number out of range gives every column, with no fitting to the screen.
  if (layout < 1 || layout > static_cast<int>(def.layouts.size())) return all;
  const Layout& l = def.layouts[static_cast<std::size_t>(layout - 1)];
  std::vector<std::pair<int, BrowseColumn>> own;
  // `p` is the place in the layout and `i` the index in the definition's columns. The drop order,
  // narrow and fill settings all speak of `p`: in a layout {0, 2}, position 1 is the definition's
  // third column. An index out of range is skipped without renumbering the rest.
  for (std::size_t p = 0; p < l.columns.size(); ++p) {
    int i = l.columns[p];
    if (i >= 0 && i < static_cast<int>(all.size()))
      own.emplace_back(static_cast<int>(p), all[static_cast<std::size_t>(i)]);
  }
  std::vector<BrowseColumn> extra;
  if (l.supplementary) {
    extra = supplementaryColumns(t);
    fitBeside(l, own, extra, screen);
  } else if (l.narrow >= 0) {
    fitBeside(l, own, extra, screen);
  }
  // Comes after the fitting, so that columns dropped there no longer take width from the fill
  // column.
  if (l.fill >= 0) fillRemaining(l, own, screen);
  std::vector<BrowseColumn> cols;
  for (auto& [pos, c] : own) cols.push_back(std::move(c));
  for (BrowseColumn& c : extra) cols.push_back(std::move(c));
  return cols;
}

ui::FColumn browseColumn(Runtime& rt, table::Table& t, const BrowseColumn& c) {
  // 0 stands for a column without a field or a field the table lacks; it is then matched as text.
  int pos = c.field.empty() ? 0 : t.fieldPos(c.field);
  char type = pos ? t.fields()[static_cast<std::size_t>(pos - 1)].type : 'C';
  // A column ordered by the run searches its index only when the table has it.
  int order = c.order <= t.orderCount() ? c.order : 0;
  bool substring = c.substring;
  // An ordered column ignores its own `substring` flag: it searches by index while the index
  // exists and `ordered` answers true, and otherwise anywhere in the text. Order 2 on a table with
  // one index therefore becomes order 0 with a substring search.
  if (c.ordered) {
    if (!order || !c.ordered(rt)) order = 0;
    substring = order == 0;
  }
  // The substring search goes before the field's type, so it applies to numbers and dates too.
  ui::MatchFn match = substring     ? ui::MatchFn(ui::hFname)
                      : type == 'N' ? ui::MatchFn(ui::hFnum)
                      : type == 'D' ? ui::MatchFn(ui::hFdate)
                                    : ui::MatchFn(ui::hFcar);
  // The column's own matcher replaces the one chosen above; it gets the table instead of the
  // cell's value.
  if (c.matches)
    match = [&rt, &t, m = c.matches](const Value&, const std::string& filter) {
      return m(rt, t, filter);
    };
  std::function<Value()> data;
  // A column's own function wins over its field; with neither, the cell is an empty value.
  if (c.data)
    data = [&rt, &t, f = c.data] { return f(rt, t); };
  else if (pos)
    data = [&t, pos] { return t.get(pos); };
  else
    data = [] { return Value(); };
  ui::FColumn col = ui::newFColumn(c.heading, data, c.picture, c.flags, match, c.filter, order);
  if (c.helpRun) {
    col.f1 = [&rt, run = c.helpRun](ui::Toolkit& tk, ui::FColumn&) {
      run(rt, 7, tk.maxCol() / 4, tk.maxRow() - 2);
    };
  } else if (!c.help.empty()) {
    col.f1 = [&rt, name = c.help](ui::Toolkit& tk, ui::FColumn&) {
      callHelp(rt, name, 7, tk.maxCol() / 4, tk.maxRow() - 2, false);
    };
  }
  return col;
}

std::function<void(Runtime&, int, int, int)> dictionaryHelp(const std::string& rubric) {
  return [rubric](Runtime& rt, int top, int, int bottom) {
    // Looked up when F1 is pressed, so the list may be registered after the definition is built.
    if (!rt.registry().find("HELP_DICT")) {
      if (ui::Toolkit* tk = toolkitOf(rt)) tk->beepErr();
      return;
    }
    // The list hands back the significant term as it is, after Ctrl-Y.
    Value hand =
        ui::nativeBlock([](Runtime&, std::vector<Value>& x) { return ui::argOf(x, 0); }, "{|t| t}");
    std::vector<Value> pick{Value::array({Value::num(top), Value(), Value::num(bottom), hand,
                                          Value::chr(rubric), Value(), Value::logical(true)})};
    (void)rt.callFunction("HELP_DICT", pick);
  };
}

std::function<void(Runtime&, int, int, int)> partnerHelp(const std::string& kindVar,
                                                         const std::string& dateVar) {
  return [kindVar, dateVar](Runtime& rt, int top, int left, int bottom) {
    std::string kind = kindVar;
    // One character is the kind itself; a longer text names a variable, read at each call so that
    // the list follows the buffer. A value that is not text gives an empty kind.
    if (kindVar.size() > 1) {
      const Value v = rt.getVar(kindVar);
      kind = v.isText() ? v.str() : "";
    }
    // The field holds the entity code alone (its kind letter is a field of
    // its own): the list hands back the code without the "F-" prefix.
    Value code =
        ui::nativeBlock([](Runtime&, std::vector<Value>& x) { return ui::argOf(x, 0); }, "{|c| c}");
    std::vector<Value> args{Value::num(top),  Value::num(left),  Value::num(bottom), code,
                            Value::chr(kind), rt.getVar(dateVar)};
    if (!rt.registry().find("HLP_PART")) {
      if (ui::Toolkit* tk = toolkitOf(rt)) tk->beepErr();
      return;
    }
    (void)rt.callFunction("HLP_PART", args);
  };
}

std::function<MenuCaptions(const table::Table&)> shorterWithSupplementary(MenuCaptions menu) {
  return [menu](const table::Table& t) {
    // Works on a copy, so the captions for one table do not carry over to the next.
    MenuCaptions m = menu;
    if (ui::hasSupplementaryFields(t)) {
      m.layouts = "Fereastra ";
      m.lists = "Listare sel. ";
      m.back = "Esc-rev.";
    }
    return m;
  };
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
  // With no toolkit nobody can answer, so the preset decides: "D" goes ahead. With one, a question
  // left unanswered counts as no, whatever the preset.
  if (!tk) return preset == "D";
  std::string answer = preset;
  return tk->mesQry(question, "DN", answer) && answer == "D";
}

void userOperations(Runtime& rt, const EntityDef& def, char letter) {
  tableCommands(rt, std::string(1, letter), def.alias);
}

bool firmStatus(Runtime& rt, const std::string& code, Date day) {
  std::string fiscal;
  {
    // The fiscal code is copied out because this scope ends before the command runs. An unknown
    // firm returns here, before any HCIF variable is touched.
    TableScope firms(rt, "firm", 1);
    table::Table* f = firms.table();
    if (!f || !f->seek(Value::chr(code), table::SeekMode::Exact).ok() || !f->found()) return false;
    const int pos = f->fieldPos(col::COD1);
    fiscal = pos ? trimBlanks(f->get(pos).str()) : std::string();
  }
  rt.setVar("HCIF_CIF", Value::chr(fiscal));
  rt.setVar("HCIF_DATA", Value::date(day));
  firmCheck(rt);
  rt.setVar("HCIF_CIF", Value::chr(""));
  rt.setVar("HCIF_DATA", Value::chr(""));
  return true;
}

void installBrowseKeys(Runtime& rt, const EntityDef& def, ui::Toolkit& tk, ui::Window& w,
                       bool pickList, ui::Window* on) {
  for (const BrowseKey& k : def.browseKeys) {
    if (pickList && !k.inPickList) continue;
    // The key may sit on another window, but its action still gets the browse `w`, held by
    // reference: `w` must outlive the key. An action answering false beeps.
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
  // The first request for an alias creates a null entry. The reference stays valid as other
  // aliases are added, since map entries do not move.
  return rt.ext<Browses>().by[def.alias];
}

}  // namespace qv::entity
