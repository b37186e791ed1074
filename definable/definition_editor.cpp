// The editor of a definable file's definitions (see definition_editor.h).
#include "definable/definition_editor.h"

#include <cstdio>

#include "core/access.h"
#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/locks.h"
#include "core/oplog.h"
#include "core/register_records.h"
#include "definable/definition_forms.h"
#include "definable/definition_listing.h"
#include "definable/definitions.h"
#include "definable/registry.h"
#include "definable/user_groups.h"
#include "entity/record/buffer.h"
#include "entity/record/def_builders.h"
#include "entity/record/table_scope.h"
#include "entity/register_entity.h"
#include "entity/screen_parts.h"
#include "entity/screens.h"
#include "platform/formula/registry.h"
#include "platform/table/field.h"
#include "platform/term/keys.h"
#include "platform/value/text.h"
#include "scripts/optools/menu.h"
#include "ui/form/form.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::definable {
namespace {

using entity::BrowseColumn;

// A missing column and a value that is not text both read as "".
std::string col(table::Table& t, const char* name) {
  const int p = t.fieldPos(name);
  return p ? (t.get(p).isText() ? t.get(p).str() : "") : "";
}
// A column the table lacks counts as 0, which tfl_AfNCol and tfl_AfLat show as a dash.
int num(table::Table& t, const char* name) {
  const int p = t.fieldPos(name);
  return p ? static_cast<int>(t.get(p).num()) : 0;
}
// Reads the edited copy of the row, the TFL_ variables, not the table. During an edit the two can
// differ, and the checks before writing must see the edited one.
std::string var(Runtime& rt, const char* field) {
  const Value v = rt.getVar(std::string("TFL_") + field);
  return v.isText() ? v.str() : "";
}

// The kinds whose field marks are kept in cmps and must be copied or cleared together with the tfl
// row: file windows, record windows and lists.
bool hasMarks(const std::string& kind) {
  return kind == "2" || kind == "3" || kind == "5";
}

// Answers nullptr when tfl is not open, so callers test the result before use.
table::Table* tflTable(Runtime& rt) {
  table::WorkAreas& a = coreState(rt).areas;
  const int area = a.areaOf("tfl");
  return area ? a.table(area) : nullptr;
}

// The page-break flags are "D"/"N" in the buffer, logical in the table.
void flagsToText(Runtime& rt) {
  // Expects the logical values as read from the table or freshly initialised. A second pass would
  // turn a "D" into "N", because text is not logical.
  for (const char* f : {"TFL_FF1", "TFL_FF2", "TFL_FF3"}) {
    const Value v = rt.getVar(f);
    rt.setVar(f, Value::chr(v.isLogical() && v.logical() ? "D" : "N"));
  }
}
void flagsToLogical(Runtime& rt) {
  // Takes logical values as well as text, so unlike flagsToText it can run again on flags already
  // converted without changing them.
  for (const char* f : {"TFL_FF1", "TFL_FF2", "TFL_FF3"}) {
    const Value v = rt.getVar(f);
    const bool on = v.isLogical() ? v.logical() : (v.isText() && upperAscii(v.str()) == "D");
    rt.setVar(f, Value::logical(on));
  }
}

// The columns of the edition with user groups: the groups beside the
// counts, all three list groups, offered in two sets.
std::vector<BrowseColumn> groupColumns(std::vector<BrowseColumn> v) {
  // The seven fixed columns come first, so the size tells which group is missing: 7 means Grupa1,
  // 8 Grupa2, 9 Grupa3. columns() may have left out the last one for lack of room, and the layouts
  // rely on all three holding places 7 to 9.
  while (v.size() < 10) {
    const char* g = v.size() == 7 ? col::GR1 : v.size() == 8 ? col::GR2 : col::GR3;
    BrowseColumn c = entity::columnOf(v.size() == 7   ? "Grupa1"
                                      : v.size() == 8 ? "Grupa2"
                                                      : "Grupa3",
                                      g);
    v.push_back(c);
  }
  v.push_back(entity::columnOf("GrUt-Da", col::GRUT_DA));
  v.push_back(entity::columnOf("GrUt-Nu", col::GRUT_NU));
  return v;
}

// Builds the seven fixed columns, then the list groups as far as the screen allows. Positions
// matter: groupColumns and the layouts of tflGroupsEntity refer to the columns by their place.
std::vector<BrowseColumn> columns(int screen) {
  auto field = [](const char* heading, const char* name, int order = 0) {
    return entity::columnOf(heading, name, order);
  };
  auto computed = [](const char* heading, std::function<Value(Runtime&, table::Table&)> data) {
    BrowseColumn c = entity::columnOf(heading, "");
    c.data = std::move(data);
    return c;
  };
  std::vector<BrowseColumn> v;
  v.push_back(field("Fisier", col::FIS, 1));
  v.push_back(field("  Tip   ", col::TIP));
  v.push_back(field("Nr", col::NR));
  BrowseColumn name = field("           Denumire           ", col::DENUM);
  name.substring = true;
  name.picture = "@!";
  v.push_back(name);
  v.push_back(computed("TipF/L", [](Runtime&, table::Table& t) {
    // One column serves two fields: lists (kind "5") show TIPL, the other kinds TIPF.
    return Value::chr(padRight(col(t, col::ORD) == "5" ? col(t, col::TIPL) : col(t, col::TIPF), 6));
  }));
  v.push_back(computed("NrCmp", [](Runtime&, table::Table& t) {
    return Value::chr(tfl_AfNCol(col(t, col::ORD), num(t, col::NCOL)));
  }));
  v.push_back(computed("Latime", [](Runtime&, table::Table& t) {
    return Value::chr(tfl_AfLat(col(t, col::ORD), num(t, col::LAT)));
  }));
  // Width is counted as heading length plus one separator per column. The seven fixed columns take
  // 70, and the groups bring it to 77, 84 and 91.
  int width = 0;
  for (const BrowseColumn& c : v) width += static_cast<int>(c.heading.size()) + 1;
  for (const char* g : {"Grupa1", "Grupa2", "Grupa3"}) {
    BrowseColumn c = field(g, g == std::string("Grupa1")   ? col::GR1
                              : g == std::string("Grupa2") ? col::GR2
                                                           : col::GR3);
    c.helpRun = [](Runtime& rt, int top, int left, int bottom) {
      std::vector<Value> args{Value::num(top), Value::num(left), Value::num(bottom),
                              Value::logical(false), Value::chr(currentCode(rt))};
      // The field help is called by name and only when registered, so the editor also works in a
      // run that lacks it.
      if (rt.registry().find("HLP_CMPS")) (void)rt.callFunction("HLP_CMPS", args);
    };
    width += static_cast<int>(c.heading.size()) + 1;
    // Only the third group is tested against the screen: at 80 the sum of 91 drops Grupa3, at 999
    // it stays.
    if (g == std::string("Grupa3") && width > screen) break;
    v.push_back(c);
  }
  return v;
}

// The definitions of the current file only, while the editor runs.
bool limitToCurrentFile(Runtime& rt) {
  table::Table* t = tflTable(rt);
  const std::string code = currentCode(rt);
  if (!t || code.empty()) return false;
  const int fis = t->fieldPos(col::FIS);
  // The code is captured by value, so the filter stays on the file the editor was opened for even
  // if the current file changes meanwhile. The text beside it states the same condition and must
  // be kept in step with it.
  t->setFilter([t, fis, code] { return t->get(fis).str() == code; }, "FIS == '" + code + "'");
  if (!t->readOnly()) (void)tfl_Refr(rt);
  // A definition of this file stays current (OP_TFL("V") shows it).
  const std::uint32_t rec = t->eof() || t->get(fis).str() != code ? 0 : t->recNo();
  (void)t->setOrder(1);
  // Record 0 stands for no usable position: the table was at its end or on a row of another file.
  // The first row under the filter is taken then.
  if (rec)
    (void)t->goTo(rec);
  else
    (void)t->goTop();
  return true;
}

// Before the row is written or deleted, inside the log step: the marks of
// a window or list follow the row.
bool marksFollow(Runtime& rt, char op) {
  // The kind and number come from the buffer. The result of cmps_Oper is passed on, so a failure
  // on the marks is reported as a failure of this step.
  const std::string kind = var(rt, col::ORD);
  if (op == 'D') return !hasMarks(kind) || cmps_Oper(rt, "G", kind, var(rt, col::NR), "");
  // The table columns are logical, so the "D"/"N" texts must be turned back before the row is
  // written. A deletion writes no flags and has already returned.
  flagsToLogical(rt);
  const std::string source = var(rt, "SRCNR");
  // Only an addition made by copying has a source number: adjustCopy sets it, initAdd and
  // afterRead blank it. The marks of the source are then copied to the new number, in upper case
  // as keyTaken compares it.
  if (op == 'A' && !trimBlanks(source).empty() && hasMarks(kind))
    return cmps_Oper(rt, "C", kind, source, upperAscii(var(rt, col::NR)));
  return true;
}

// The row the editor stands on, as a copy of its values.
struct Row {
  std::uint32_t rec = 0;
  std::vector<Value> values;
};

// NB_UPD is not part of the key, but it is grouped with it because the counter belongs to the row
// itself: it is neither copied nor blanked, and does not count as content.
bool keyColumn(const std::string& name) {
  return name == col::FIS || name == col::ORD || name == col::TIP || name == col::NR ||
         name == col::NB_UPD;
}

// The current row holds something besides its key (a name, a formula...).
bool holdsDefinition(table::Table& t) {
  // Field positions count from 1 while the vector of descriptions counts from 0, hence the p - 1
  // here and in writeRow.
  for (int p = 1; p <= t.fieldCount(); ++p)
    if (!keyColumn(t.fields()[static_cast<std::size_t>(p - 1)].name) && !t.get(p).empty())
      return true;
  return false;
}

// Writes the values (or the blanks) of every column but the key into the
// current row and raises its counter.
bool writeRow(table::Table& t, const std::vector<Value>* values) {
  // The values are matched by position, so they must have been read from this same table. With
  // nullptr the columns are blanked, while the key stays and the row keeps its place in the file.
  bool ok = true;
  for (int p = 1; p <= t.fieldCount(); ++p) {
    const table::FieldDesc& f = t.fields()[static_cast<std::size_t>(p - 1)];
    if (keyColumn(f.name)) continue;
    // The put stands before "&& ok" so that the remaining columns are still written after one has
    // failed. The failure is remembered in ok.
    ok =
        t.put(p, values ? (*values)[static_cast<std::size_t>(p - 1)] : table::blankValue(f)).ok() &&
        ok;
  }
  // The counter goes on from the value of the row being written, not from that of the source row.
  if (int u = t.fieldPos(col::NB_UPD))
    ok = t.put(u, Value::num(entity::nextCounter(t.get(u).num()), 3, 0)).ok() && ok;
  // The flush comes first in the condition, so it also runs when a column could not be written.
  return t.flush().ok() && ok;
}

// Runs one change as a logged edit step under the given label. The change reports failure by
// returning false, so the closures passed in must join the results of all their writes.
bool inLog(Runtime& rt, const std::string& label, const std::function<bool()>& change) {
  OpContext ctx = logContext(rt);
  ctx.oper = 'E';
  ctx.text = label;
  return loggedChange(runLog(rt), ctx, change);
}

}  // namespace

// Both display functions give six characters for values of up to four digits: 12 becomes "  12  "
// and 0 a dash. For kind "3" a count of 38 is still plain, while 39 becomes "  39 ?".
std::string tfl_AfNCol(const std::string& kind, int count) {
  if (count == 0) return "   -  ";
  char b[16];
  std::snprintf(b, sizeof b, "%4d", count);
  return std::string(b) + (kind == "3" && count > 38 ? " ?" : "  ");
}

std::string tfl_AfLat(const std::string& kind, int width) {
  if (width == 0) return "   -  ";
  char b[16];
  std::snprintf(b, sizeof b, "%4d", width);
  // The limit depends on the kind and is itself still accepted: a file window of 80 shows "  80
  // ", one of 81 "  81 ?". For lists the mark starts at 273; other kinds get none.
  const bool over = (kind == "2" && width > 80) || (kind == "5" && width > 272);
  return std::string(b) + (over ? " ?" : "  ");
}

// Describes tfl to the generic entity editor through hooks. After reading or initialising, the
// page-break flags become text, and marksFollow turns them back before writing. TFL_SRCNR links
// adjustCopy with marksFollow across the time the form is open.
entity::EntityRef tflEntity() {
  auto d = std::make_shared<entity::EntityDef>();
  d->alias = "tfl";
  d->title = "Operatii, ferestre si liste";
  d->prefix = "TFL";
  d->keyField = col::NR;
  d->opens = {"cmps"};
  // An extra buffer variable holding the number of the definition being copied, blank in the other
  // cases.
  d->bufferVars = {"TFL_SRCNR"};
  d->formTitleOf = [](Runtime& rt) { return tflKindTitle(rt, var(rt, col::ORD)); };
  d->browseTitleOf = [](Runtime& rt) {
    const Value plural = entrySlot(rt, currentIndex(rt), kPlural);
    return "Operatii, ferestre si liste / " +
           (plural.isText() ? trimBlanks(plural.str()) : std::string());
  };
  d->formFor = tflFormFields;
  d->formSizeOf = [](Runtime& rt, const entity::FormMode&) {
    return std::pair<int, int>(0, tflFormHeight(rt, var(rt, col::ORD)));
  };
  // At 80 columns Grupa3 finds no room; tflGroupsEntity replaces this list with a wider one.
  d->columns = columns(80);
  d->menu.layouts = "";
  d->menu.view = "Vizualizare";
  d->menu.edit = "Modificare";
  d->menu.remove = "Stergere";
  d->menu.back = "Esc-revenire";
  d->addModes = {{"INC./SF.", " "}, {"INITIAL", "0"}, {"OPERATIE", "1"}, {"FISIER", "2"},
                 {"ARTICOL", "3"},  {"LISTA", "5"},   {"EXPORT", "7"}};
  d->addEntries = {{std::string(8, '\xC4'), ""}};
  entity::MenuEntry ops;
  ops.caption = "Operatii";
  ops.entries = {{"Copiere", ""}, {"Mutare", ""}, {"Golire", ""}};
  // The actions stand in the order of the captions above, so a new operation must be added at the
  // same place in both lists.
  ops.actions = {[](Runtime& rt) { (void)tfl_Oper(rt, "COPIERE"); },
                 [](Runtime& rt) { (void)tfl_Oper(rt, "MUTARE"); },
                 [](Runtime& rt) { (void)tfl_Oper(rt, "GOLIRE"); }};
  ops.beforeAdd = true;
  entity::MenuEntry list;
  list.caption = "Listare sel.";
  list.name = "TFL_PRINT";
  list.beforeLists = true;
  d->extraMenu = {ops, list};
  d->afterOpen = limitToCurrentFile;
  // Viewing, changing and copying start from a row read, so the source number is blanked here,
  // lest one left from an earlier copy bring marks along.
  d->afterRead = [](Runtime& rt) {
    flagsToText(rt);
    rt.setVar("TFL_SRCNR", Value::chr(""));
  };
  d->afterInit = flagsToText;
  // An empty kind is stored as one blank, the code of the first add mode. TIP is derived from the
  // same code as ORD, so the two agree.
  d->initAdd = [](Runtime& rt, const std::string& kind) {
    rt.setVar("TFL_FIS", Value::chr(currentCode(rt)));
    rt.setVar("TFL_ORD", Value::chr(kind.empty() ? " " : kind.substr(0, 1)));
    rt.setVar("TFL_TIP", Value::chr(kindName(kind.empty() ? " " : kind.substr(0, 1))));
    rt.setVar("TFL_SRCNR", Value::chr(""));
  };
  // Keeps the source's number apart, since TFL_NR will hold the number of the new row by the time
  // marksFollow runs.
  d->adjustCopy = [](Runtime& rt) { rt.setVar("TFL_SRCNR", Value::chr(var(rt, col::NR))); };
  d->keyTaken = [](Runtime& rt, table::Table& t, std::uint32_t self) {
    // The key is file, kind and number run together, as in "C3" + "2" + "01" giving "C3201". It
    // must follow the key of the first index order, which is selected for the search.
    const std::string key = var(rt, col::FIS) + var(rt, col::ORD) + upperAscii(var(rt, col::NR));
    const std::uint32_t rec = t.eof() ? 0 : t.recNo();
    const int order = t.order();
    (void)t.setOrder(1);
    (void)t.seek(Value::chr(key), table::SeekMode::Exact);
    // The row being edited does not clash with itself, hence the comparison with self. The result
    // is taken before the order and the position are restored, as both describe the row found.
    const bool taken = t.found() && !t.eof() && !t.deleted() && t.recNo() != self;
    (void)t.setOrder(order);
    if (rec) (void)t.goTo(rec);
    return taken;
  };
  d->preWrite = marksFollow;
  return d;
}

// Copies, moves or empties the current definition together with its marks in cmps. All questions
// come before the locks and the writing, so a refusal up to that point leaves the data unchanged.
// False means refused, given up or failed.
bool tfl_Oper(Runtime& rt, const std::string& op) {
  Runtime::Frame frame(rt, "TFL_OPER");
  rt.declarePrivate("X_OPER", Value::chr("E"));
  ui::Toolkit* tk = entity::toolkitOf(rt);
  table::Table* t = tflTable(rt);
  if (!tk || !t || t->eof() || !x_AccesTest(rt, "E")) return false;
  entity::AreaScope area(rt, coreState(rt).areas.areaOf("tfl"));
  const std::uint32_t source = t->recNo();
  const std::string code = currentCode(rt), kind = col(*t, col::ORD), nr = col(*t, col::NR);
  const bool empty = op == "GOLIRE";
  // Shared, because the entry field is bound to it and the chosen number is read again after the
  // window has closed.
  auto dest = std::make_shared<Value>(Value::chr("  "));
  std::vector<ui::FormItem> items;
  items.reserve(5);
  items.push_back(ui::sayItem(0, 1, "ATENTIE ! Operatie critica, in caz de incident restaurati !"));
  items.push_back(ui::sayItem(2, 1, "Sursa:      " + nr));
  items.push_back(ui::sayItem(2, 18, "--> " + trimBlanks(col(*t, col::DENUM))));
  if (!empty) {
    items.push_back(ui::sayItem(3, 1, "Destinatie:"));
    auto g = ui::newGet("DESTINATIE", ui::bindValue(dest), 3, 13, "99");
    g->postValidate = [&rt, code, kind, nr](ui::Get& get, bool) {
      const std::string d = get.bufferValue().isText() ? get.bufferValue().str() : "";
      std::string why = d == nr ? "Sursa = Destinatie" : "";
      // The destination must be an existing row of the same file and kind, since the operation
      // fills rows and adds none. The search moves tfl off the source row.
      if (why.empty() && !vf_Tfl(rt, code + kind + d).found) why = "Destinatie inexistenta !";
      return ui::hValid(why.empty(), why);
    };
    items.push_back(g);
  }
  auto w = ui::newGetWindow(*tk, "", 7, 8, 16, 72, op + " TIP " + trimBlanks(col(*t, col::TIP)),
                            Value::chr("*"), std::move(items));
  if (empty) {
    // Emptying has no destination to enter, so the window only shows the source while the question
    // is asked.
    tk->createWindow(w);
    const bool yes = entity::ask(rt, "Goliti ? [D/N] : ", "N");
    tk->destroyWindow(w);
    if (!yes) return false;
  } else {
    // Checking the destination has moved tfl, so the source is made current again before the
    // answer is even looked at. An answer that is not a logical true counts as giving up.
    const Value v = tk->popupWindow(w);
    (void)t->goTo(source);
    if (!v.isLogical() || !v.logical()) return false;
  }
  // A destination that holds a definition is replaced only when the user
  // says so.
  if (!empty) {
    const std::string d = dest->isText() ? dest->str() : "";
    // holdsDefinition looks at the current row, so it depends on the search just before it having
    // placed tfl on the destination.
    const bool holds = vf_Tfl(rt, code + kind + d).found && holdsDefinition(*t);
    (void)t->goTo(source);
    if (holds &&
        !entity::ask(rt, "Destinatia " + d + " contine o definitie. Inlocuiti ? [D/N] : ", "N"))
      return false;
  }
  tk->mesHlp("Asteptati !");
  // The source as it is now; the destination must still exist.
  (void)t->goTo(source);
  // The source may have been deleted by another station while the questions were open.
  if (t->eof() || t->deleted()) return false;
  std::vector<Value> values;
  // The table has one current row, so the source is copied to memory before moving to the
  // destination.
  for (int p = 1; p <= t->fieldCount(); ++p) values.push_back(t->get(p));
  std::uint32_t target = source;
  if (!empty) {
    const std::string d = dest->isText() ? dest->str() : "";
    // Searched again because the row may have gone since it was checked; its record number is then
    // used for the lock and the writing.
    if (!vf_Tfl(rt, code + kind + d).found) return false;
    target = t->recNo();
  }
  (void)t->goTo(target);
  // A move changes two rows, so it locks the whole file. Copying and emptying change the target
  // row alone, which has just been made current for the record lock.
  const bool wholeFile = op == "MUTARE";
  if (wholeFile ? !h_FilLock(rt) : !h_RecLock(rt)) return false;
  bool ok = true;
  if (op == "MUTARE") {
    // The destination is written first, and the source is emptied only if that succeeded. A
    // failure in this first step therefore leaves the source definition in place.
    ok = inLog(rt, "Mutare - inscriere valori", [&] {
      (void)t->goTo(target);
      return writeRow(*t, &values);
    });
    ok = ok && inLog(rt, "Mutare - golire", [&] {
           (void)t->goTo(source);
           // The marks are moved in the same log step that empties the source, and only once its
           // row has been blanked.
           return writeRow(*t, nullptr) && cmps_Oper(rt, "M", kind, nr, dest->str());
         });
  } else if (op == "COPIERE") {
    ok = inLog(rt, "Copiere", [&] {
      (void)t->goTo(target);
      // The marks are copied after the row and in the same log step; if the row fails, they are
      // not touched.
      return writeRow(*t, &values) && cmps_Oper(rt, "C", kind, nr, dest->str());
    });
  } else {
    ok = inLog(rt, "Golire", [&] {
      (void)t->goTo(source);
      return writeRow(*t, nullptr) && cmps_Oper(rt, "G", kind, nr, "");
    });
  }
  (void)t->unlockAll();
  (void)t->goTo(source);
  return ok;
}

namespace {

// HLP_TFL(top, left, bottom, mark flag, kind).
struct Picker {
  // Settings of the pick list now open, kept with the runtime because the hooks of pickerOf
  // receive the runtime but not the arguments of HLP_TFL.
  bool mark = false;
  std::string kind;
};

Value hlpTfl(Runtime& rt, Args& a, const entity::EntityRef& tfl) {
  const std::string code = currentCode(rt);
  // Only the first character of the kind counts; without a text argument the file windows, "2",
  // are listed.
  const std::string kind = a[4].isText() && !a[4].str().empty() ? a[4].str().substr(0, 1) : "2";
  Picker& p = rt.ext<Picker>();
  const Picker outer = p;
  p = {a[3].isLogical() && a[3].logical(), kind};
  // Puts the previous settings back on leaving by any path, including the early return, so a pick
  // opened from within another does not leave its own kind and mark flag behind.
  struct Back {
    Picker& p;
    Picker outer;
    ~Back() { p = outer; }
  } back{p, outer};
  entity::TableScope scope(rt, "tfl");
  table::Table* t = scope.table();
  if (!t || code.empty()) return Value::logical(false);
  // The pick list needs a narrower filter, so the one in force is saved with its text and restored
  // afterwards.
  const std::function<bool()> filter = t->filter();
  const std::string filterText = t->filterText();
  const int fis = t->fieldPos(col::FIS), ord = t->fieldPos(col::ORD);
  t->setFilter(
      [t, fis, ord, code, kind] { return t->get(fis).str() == code && t->get(ord).str() == kind; },
      "FIS + ORD == '" + code + kind + "'");
  // The top row falls back to 5. Left and bottom stay unset when not given as numbers, which
  // leaves them to the pick window.
  const int top = a[0].isNum() ? static_cast<int>(a[0].num()) : 5;
  const std::optional<int> left =
      a[1].isNum() ? std::optional<int>(static_cast<int>(a[1].num())) : std::nullopt;
  const std::optional<int> bottom =
      a[2].isNum() ? std::optional<int>(static_cast<int>(a[2].num())) : std::nullopt;
  const bool handed = entity::hlpEntity(rt, *tfl, top, left, bottom, false);
  // An empty function means that no filter was set before, so there is none to restore.
  if (filter)
    t->setFilter(filter, filterText);
  else
    t->clearFilter();
  return Value::logical(handed);
}

entity::EntityRef pickerOf(const entity::EntityRef& tfl) {
  // Works on a copy, so the pick hooks do not reach the definition used by the editor.
  auto d = std::make_shared<entity::EntityDef>(*tfl);
  d->pickTitleOf = [](Runtime& rt) {
    const std::string kind = rt.ext<Picker>().kind;
    return std::string("Tipuri de ") + (kind == "2"   ? "ferestre fisier"
                                        : kind == "3" ? "ferestre articol"
                                                      : "liste");
  };
  d->pickPlain = true;
  d->pickColumnsOf = [](Runtime&, table::Table&, const Value&, int) {
    BrowseColumn nr;
    nr.heading = "Nr";
    nr.field = col::NR;
    nr.picture = "99";
    BrowseColumn name;
    name.heading = "           Denumire           ";
    name.field = col::DENUM;
    return std::vector<BrowseColumn>{nr, name};
  };
  d->pickPosition = [](Runtime& rt, table::Table& t, const std::string&) {
    const Picker& p = rt.ext<Picker>();
    ui::Toolkit* tk = entity::toolkitOf(rt);
    // The cursor of the active entry field matters only in mark mode, where each character
    // position stands for a window or list number. Otherwise the list opens at its first row.
    ui::Get* g = tk && p.mark ? ui::getActive(*tk) : nullptr;
    (void)t.goTop();
    if (!g) return;
    char nr[16];
    // Positions count from 0 and numbers from 1 in two digits: the cursor at 4 looks for "05". The
    // cap at 99 keeps the key at its fixed length, and the soft search accepts the next number
    // when that one is missing.
    std::snprintf(nr, sizeof nr, "%02d", std::min(99, g->pos() + 1));
    (void)t.setOrder(1);
    (void)t.seek(Value::chr(currentCode(rt) + p.kind + nr), table::SeekMode::Soft);
    if (t.eof()) (void)t.goTop();
  };
  d->pickChosen = [](Runtime& rt, const std::string& number) {
    ui::Toolkit* tk = entity::toolkitOf(rt);
    if (!tk) return;
    ui::Get* g = rt.ext<Picker>().mark ? ui::getActive(*tk) : nullptr;
    // Outside mark mode the chosen number itself is the answer.
    if (!g) {
      ui::handBack(*tk, number, false);
      return;
    }
    const int n = std::atoi(number.c_str());
    // A number that is not numeric reads as 0 and is refused here. The check against the buffer
    // length must come before the buffer is indexed below.
    if (n < 1 || n > 20 || n > static_cast<int>(g->buffer().size())) {
      tk->beepErr();
      return;
    }
    g->setPos(n - 1);
    // A position already marked keeps its character; only a blank one receives "X".
    if (g->buffer()[static_cast<std::size_t>(n - 1)] == ' ') g->overstrike('X');
    // Set once more after the typing, so the cursor ends on the chosen mark whether or not a
    // character was written.
    g->setPos(n - 1);
    g->display(tk->term());
  };
  d->pickKeys = {{key::alt('V'), "Alt V      - Vizualizare tip ferestra/lista",
                  [](Runtime& rt, ui::Window&) {
                    std::vector<Value> args{Value::chr("V")};
                    (void)rt.callFunction("OP_TFL", args);
                    return true;
                  },
                  true},
                 {key::F10, "F10        - Meniu de operatii", [](Runtime& rt, ui::Window&) {
                    (void)scripts::xF10(rt, "V");
                    return true;
                  }}};
  return d;
}

// The editor of the edition with user groups.
entity::EntityRef tflGroupsEntity() {
  auto d = std::make_shared<entity::EntityDef>(*tflEntity());
  // The width of 999 keeps all three list groups, which puts the two user group columns at places
  // 10 and 11.
  d->columns = groupColumns(columns(999));
  // The numbers are places in the column list, from 0. Both sets begin with the five identifying
  // columns; the first adds the user groups, the count and the width, the second the list groups.
  // Inserting a column shifts them.
  d->layouts = {{"Grupe utilizator, latime", {0, 1, 2, 3, 4, 10, 11, 5, 6}},
                {"Grupe listare", {0, 1, 2, 3, 4, 7, 8, 9}}};
  d->menu.layouts = "Fereastra";
  d->menu.view = "Vizualiz";
  d->menu.edit = "Modif.";
  return d;
}

}  // namespace

void registerDefinitionEditor(Registry& reg) {
  // Both versions are built once and shared by the registered functions, which hold them by shared
  // pointer.
  const entity::EntityRef tfl = tflEntity();
  const entity::EntityRef groups = tflGroupsEntity();
  entity::registerEntity(reg, tfl);
  // Which editor opens is decided at each call, so a change of the user group setting takes effect
  // at the next one. Any mode other than "V" opens the normal editor, and the answer is true
  // whatever the editor returned.
  reg.addCallable("OP_TFL", [tfl, groups](Runtime& rt, Args& a) {
    const std::string mode = a[0].isText() ? upperAscii(trimBlanks(a[0].str())) : "";
    (void)entity::opEntity(rt, userGroupsOn(rt) ? *groups : *tfl, mode == "V" ? "V" : "", "");
    (void)read_HlpDefinitions(rt, "-");
    return Value::logical(true);
  });
  const entity::EntityRef picker = pickerOf(tfl);
  reg.addCallable("HLP_TFL", [picker](Runtime& rt, Args& a) { return hlpTfl(rt, a, picker); });
  reg.add(
      "TFL_PRINT", +[](Runtime& rt) { return tfl_Print(rt); });
  // tfl_Oper compares the operation with upper-case names, so the text is raised before the call.
  reg.add(
      "TFL_OPER", +[](Runtime& rt, std::string op) { return tfl_Oper(rt, upperAscii(op)); });
  reg.add(
      "TFL_AFNCOL", +[](std::string kind, int n) { return tfl_AfNCol(kind, n); });
  reg.add(
      "TFL_AFLAT", +[](std::string kind, int n) { return tfl_AfLat(kind, n); });
  reg.add(
      "VALLOPER1", +[](Runtime& rt, std::string text) { return valLOper1(rt, text); });
  reg.add(
      "X_HOPF", +[](Runtime& rt) { x_HopF(rt); });
  reg.add(
      "X_HOPA", +[](Runtime& rt) { x_HopA(rt); });
  reg.add(
      "X_HOPO", +[](Runtime& rt) { x_HopO(rt); });
  reg.add(
      "X_HCOL", +[](Runtime& rt) { x_HCol(rt); });
}

}  // namespace qv::definable
