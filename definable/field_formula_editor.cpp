// The formulas of a field in the field editor (see field_formula_editor.h).
#include "definable/field_formula_editor.h"

#include <cstdio>

#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/interaction.h"
#include "definable/export_formula_pack.h"
#include "definable/export_operand_titles.h"
#include "definable/field_changes.h"
#include "definable/field_formula_texts.h"
#include "definable/registry.h"
#include "entity/record/buffer.h"
#include "entity/record/table_scope.h"
#include "entity/register_entity.h"
#include "entity/screen_parts.h"
#include "entity/screens.h"
#include "platform/formula/registry.h"
#include "platform/term/keys.h"
#include "platform/value/text.h"
#include "scripts/optools/menu.h"
#include "ui/browse/browse.h"

namespace qv::definable {
namespace {

using entity::FormField;
using entity::FormMode;

// The field and the kind of formulas the pane shows (read by the add).
struct PaneOf {
  // Empty while a field is being added. The FormulaPane constructor writes both members and
  // initFormula reads them, so a new formula is filed under the field of the pane opened last.
  std::string code;         // padded to 6
  std::string fexp = "  ";  // "  " or the export file code
};

// Takes the column name without its CMPF_ prefix. A variable that does not hold text reads as "",
// so callers cannot tell it from an empty one.
std::string var(Runtime& rt, const char* field) {
  const Value v = rt.getVar(std::string("CMPF_") + field);
  return v.isText() ? v.str() : "";
}
// Codes are compared as whole key parts, so case and padding must agree: " ab1" becomes "AB1   ".
std::string code6(const std::string& c) {
  return padRight(upperAscii(trimBlanks(c)), 6);
}

// The condition field of the field (its code and width; width 30 and no
// code without one).
struct Condition {
  std::string code;
  int width = 30;
  std::string type = "C";
  std::string rubric;
};
// Follows two field rows: the field's own row names its condition field, and that field's row
// gives width, type and rubric. A missing row, a missing column or a blank name ends with the
// defaults, so callers test c.code to learn whether there is a condition. Export code "AB" reads
// its own column, "ABCOND", instead of the general one.
Condition conditionOf(Runtime& rt, const std::string& field, const std::string& fexp) {
  Condition c;
  FieldRow row;
  if (!readFieldRow(rt, field, &row)) return c;
  const std::string col = trimBlanks(fexp).empty() ? col::COND : fexp + "COND";
  const Value v = row.count(col) ? row[col] : Value();
  const std::string cond = v.isText() ? trimBlanks(v.str()) : "";
  FieldRow cr;
  if (cond.empty() || !readFieldRow(rt, cond, &cr)) return c;
  c.code = cond;
  // The width sizes pictures and blank strings, so a stored 0 is raised to 1.
  c.width = std::max(1, static_cast<int>(cr[col::LGE].num()));
  c.type = cr[col::TIP].isText() ? cr[col::TIP].str() : "C";
  c.rubric = cr[col::RUBR].isText() ? cr[col::RUBR].str() : "";
  return c;
}

bool termOf(Runtime& rt, const std::string& rubric, const std::string& value) {
  // Without a dict table there is nothing to check against, and the value is accepted.
  if (slotOf(rt, "dict") <= 0) return true;
  entity::TableScope s(rt, "dict", 1);
  table::Table* t = s.table();
  if (!t) return true;
  // Dictionary keys are the rubric in exactly 12 characters followed by the term, so rubric "ORAS"
  // and value "X1" give "ORAS", 8 blanks, "X1". The seek is soft and may stop on a neighbouring
  // row, hence the comparison of the found row with the key afterwards.
  const std::string key = padRight(rubric, 12).substr(0, 12) + trimBlanks(value);
  return t->seek(Value::chr(key), table::SeekMode::Soft).ok() && !t->eof() &&
         (t->get(t->fieldPos(col::RUB)).str() + t->get(t->fieldPos(col::TERM)).str())
                 .compare(0, key.size(), key) == 0;
}

// Where row 0 of a formula form puts the label, the condition field's name
// and the condition's value.
struct ConditionColumns {
  int label, name, value;
};

// Row 0 of both formula forms: "Conditia:", the condition field's name and
// its value TIPF, enterable only when adding under a condition field.
void addConditionRow(std::vector<FormField>& v, const Condition& c, const FormMode& mode,
                     ConditionColumns at) {
  FormField label;
  label.label = "Conditia:";
  label.field = "_C";
  label.row = 0;
  label.col = at.label;
  // The label and the name field are display only: their shows functions supply the text, so
  // neither needs a buffer variable.
  label.shows = [](Runtime&) { return Value::chr(""); };
  v.push_back(label);
  FormField name;
  name.field = "_N";
  name.row = 0;
  name.col = at.name;
  name.shows = [code = c.code](Runtime&) { return Value::chr(code.empty() ? "" : code + " = "); };
  v.push_back(name);
  FormField tipf;
  tipf.field = col::TIPF;
  tipf.row = 0;
  tipf.col = at.value;
  // With a condition field the picture has one symbol per character of its width: a type C field 4
  // wide gives "!!!!", which turns letters to capitals, and other types give "XXXX".
  tipf.picture = c.code.empty()
                     ? "@X"
                     : std::string(static_cast<std::size_t>(c.width), c.type == "C" ? '!' : 'X');
  // TIPF is part of the row's key, so an edit keeps it locked. Without a condition field it is
  // locked on an add too and keeps the filler set by initFormula.
  const bool enterable = mode.op == 'A' && !c.code.empty();
  tipf.state = [enterable](const FormMode&) {
    return enterable ? entity::kRequired : entity::kLocked;
  };
  // The field and export code are read from the buffer when the check runs, not when the form is
  // built.
  tipf.valid = [](Runtime& r, const Value& x) {
    return cmpf_Val(r, var(r, col::COMP), var(r, col::FEXP), x.isText() ? x.str() : "");
  };
  v.push_back(tipf);
}

std::vector<FormField> formFields(Runtime& rt, const FormMode& mode) {
  const Condition c = conditionOf(rt, var(rt, col::COMP), var(rt, col::FEXP));
  std::vector<FormField> v;
  addConditionRow(v, c, mode, {3, 20, 29});
  // addConditionRow pushes TIPF last, so v.back() is the condition value here. Keep this before
  // any other push_back, or the dictionary help lands on another field.
  if (!c.rubric.empty() && !trimBlanks(c.rubric).empty())
    v.back().helpRun = entity::dictionaryHelp(c.rubric);
  FormField f;
  f.label = "Formula calcul:  ";  // the formula in column 21
  f.field = col::FCALC;
  f.row = 2;
  f.col = 3;
  ui::Toolkit* tk = entity::toolkitOf(rt);
  const int width = tk ? tk->maxCol() + 1 : 80;
  // The visible part scrolls and is cut to the form: on 80 columns 80 - 10 - 21 - 2 = 47, giving
  // "@XS47". The 10 is the same margin that formSizeOf takes off the form's width, so change the
  // two together.
  f.picture = "@XS" + std::to_string(std::max(10, width - 10 - 21 - 2));
  f.state = [](const FormMode& m) {
    return m.op == 'A' || m.op == 'E' ? entity::kEditable : entity::kLocked;
  };
  // An empty formula passes; anything else must compile.
  f.valid = [](Runtime& r, const Value& x) {
    const std::string t = trimBlanks(x.isText() ? x.str() : "");
    return t.empty() || r.compile(t) ? std::string() : std::string("Formula eronata !");
  };
  // The help is a registered callable that may be absent, in which case the key does nothing.
  f.helpRun = [](Runtime& r, int top, int left, int) {
    if (r.registry().find("HLP_FORMULE")) {
      std::vector<Value> args{Value::num(top), Value::num(left), Value::chr("ctfap")};
      (void)r.callFunction("HLP_FORMULE", args);
    }
  };
  v.push_back(f);
  return v;
}

// Looks the key up in order 1 and then puts back the caller's order and record, because the
// callers are in the middle of work on the same table. `self` is a record number that does not
// count as a duplicate; 0 excludes none.
bool keyExists(table::Table& t, const std::string& key, std::uint32_t self) {
  // Zero marks a table at end of file, which has no record to return to.
  const std::uint32_t at = t.eof() ? 0 : t.recNo();
  const int order = t.order();
  (void)t.setOrder(1);
  (void)t.seek(Value::chr(key), table::SeekMode::Exact);
  const bool taken = t.found() && !t.eof() && !t.deleted() && t.recNo() != self;
  (void)t.setOrder(order);
  if (at) (void)t.goTo(at);
  return taken;
}

// Fills the key of a new formula from the pane's state, since the form itself lets the user enter
// at most the condition value.
void initFormula(Runtime& rt) {
  const PaneOf& p = rt.ext<PaneOf>();
  const Condition c = conditionOf(rt, p.code, p.fexp);
  rt.setVar("CMPF_COMP", Value::chr(p.code));
  rt.setVar("CMPF_FEXP", Value::chr(p.fexp));
  // Without a condition field the value is 30 tildes, the filler that cmpf_Val lets through. With
  // one it starts as blanks of that field's width, to be typed over.
  rt.setVar("CMPF_TIPF",
            Value::chr(c.code.empty() ? std::string(30, '~')
                                      : std::string(static_cast<std::size_t>(c.width), ' ')));
  rt.setVar("CMPF_NB_UPD", Value::num(0, 3, 0));
}

// The columns of the export pane: the condition value, then one column per
// operand that has a title, as many as fit, each showing list 1's operand.
void exportColumns(Runtime& rt, table::Table& t, const std::string& fexp, int width,
                   std::vector<ui::FColumn>* cols) {
  // The column functions read through this pointer whenever a cell is drawn, so the table must
  // stay open as long as the window.
  table::Table* tp = &t;
  cols->push_back(ui::newFColumn("     Conditia     ", [tp] {
    return Value::chr(padRight(tp->get(tp->fieldPos(col::TIPF)).str(), 18).substr(0, 18));
  }));
  const auto titles = cmpe_GetTitle(rt, fexp, false);
  std::vector<int> titled;
  for (int i = 0; i < kOperands; ++i)
    if (!trimBlanks(titles[static_cast<std::size_t>(i)]).empty()) titled.push_back(i);
  // The condition column takes 18 characters and a separator, and each operand column needs about
  // 20. On 80 columns (80 - 19) / 20 = 3 operands fit; further titled ones are dropped from the
  // pane.
  const int most = std::max(1, (width - 19) / 20);
  if (static_cast<int>(titled.size()) > most) titled.resize(static_cast<std::size_t>(most));
  if (titled.empty()) return;
  const int count = static_cast<int>(titled.size());
  // Shares the remaining width, one character per column going to the separator. With 80 columns
  // and 3 operands, 61 / 3 - 1 = 19 each and a rest of 1, which the first column takes: 20 + 19 +
  // 19 plus 3 separators is 61.
  const int each = (width - 19) / count - 1, rest = (width - 19) % count;
  for (int k = 0; k < count; ++k) {
    const int i = titled[static_cast<std::size_t>(k)];
    const std::size_t w = static_cast<std::size_t>(std::max(1, each + (k == 0 ? rest : 0)));
    std::string title = trimBlanks(titles[static_cast<std::size_t>(i)]).substr(0, w);
    // Centres the title, which was already cut to w, so the subtraction cannot go below zero.
    title = padRight(std::string((w - title.size()) / 2, ' ') + title, w);
    cols->push_back(ui::newFColumn(title, [tp, i, w] {
      const ExportLists l = unpackExport(tp->get(tp->fieldPos(col::FCALC)).str());
      return Value::chr(padRight(l.list1[static_cast<std::size_t>(i)], w).substr(0, w));
    }));
  }
}

// The number is 1-based and always has at least two digits, so ('A', 1) gives "A01". The operand
// arrays are 0-based, which is why callers pair i with i - 1.
std::string operandVar(char list, int i) {
  char b[16];
  std::snprintf(b, sizeof b, "%c%02d", list, i);
  return b;
}

// The export form's rows: the condition, then one row per operand with its
// title and the operands of both lists.
std::vector<FormField> exportFields(Runtime& rt, const FormMode& mode) {
  const Condition c = conditionOf(rt, var(rt, col::COMP), var(rt, col::FEXP));
  std::vector<FormField> v;
  addConditionRow(v, c, mode, {1, 25, 34});
  ui::Toolkit* tk = entity::toolkitOf(rt);
  const int sw = tk ? tk->maxCol() + 1 : 80;
  // Up to 89 columns list A keeps 25 characters and list B gets what is left: 80 gives 25 and 17.
  // Wider screens split evenly up to 100 each: 132 gives (132 - 38) / 2 = 47 for both.
  const int w1 = sw <= 89 ? 25 : std::min(100, (sw - 38) / 2);
  const int w2 = sw <= 89 ? sw - 63 : w1;
  const auto titles = cmpe_GetTitle(rt, var(rt, col::FEXP), false);
  // titlOpList sets this count, so the buffer has to be unpacked before the form is built. A
  // variable that is not a number gives one row.
  const Value n = rt.getVar("CMPF_NRFEXP");
  const int rows = n.isNum() ? static_cast<int>(n.num()) : 1;
  auto operand = [&](char list, int i, int col, int width, const std::string& text) {
    FormField f;
    f.label = text;
    f.field = operandVar(list, i);
    f.row = i;
    f.col = col;
    f.picture = "@S" + std::to_string(std::max(1, width));
    f.state = [](const FormMode& m) {
      return m.op == 'A' || m.op == 'E' ? entity::kEditable : entity::kLocked;
    };
    f.valid = [](Runtime& r, const Value& x) { return operandError(r, x.isText() ? x.str() : ""); };
    f.helpRun = [](Runtime& r, int top, int left, int) {
      if (!r.registry().find("HLP_FORMULE")) return;
      std::vector<Value> args{Value::num(top), Value::num(left), Value::chr("ctfap")};
      (void)r.callFunction("HLP_FORMULE", args);
    };
    return f;
  };
  for (int i = 1; i <= rows && i <= kOperands; ++i) {
    char number[8];
    std::snprintf(number, sizeof number, "%2d. ", i);
    // List A's label is the number, the title cut to 28 and a colon, 33 characters from column 1.
    // List B shares the row without a label and starts at 35 + w1, column 60 on an 80-column
    // screen.
    v.push_back(operand(
        'A', i, 1, w1,
        number + padRight(titles[static_cast<std::size_t>(i - 1)], 28).substr(0, 28) + ":"));
    v.push_back(operand('B', i, 35 + w1, w2, ""));
  }
  FormField end;
  end.field = "_E";
  end.row = rows + 3;
  end.col = 0;
  end.shows = [](Runtime&) { return Value::chr(""); };
  v.push_back(end);
  return v;
}

// The buffer's operand lists from its packed text, and the rows the form
// shows; a damaged text is told and counts as empty.
void unpackBuffer(Runtime& rt) {
  // A blank export code marks a calculation formula, whose FCALC is plain text and must not be
  // unpacked.
  if (trimBlanks(var(rt, col::FEXP)).empty()) return;
  (void)titlOpList(rt, var(rt, col::FCALC));
}

}  // namespace

std::array<std::string, kOperands> titlOpList(Runtime& rt, const std::string& packed) {
  const ExportLists l = unpackExport(packed);
  if (l.damaged) showCoreMessage(rt, "de structura in formula de export !");
  // The titles follow CMPF_FEXP in the buffer, not the packed text, so that variable must be set
  // before this runs.
  const auto titles = cmpe_GetTitle(rt, var(rt, col::FEXP), false);
  int rows = 1;
  for (int i = 1; i <= kOperands; ++i) {
    const std::size_t k = static_cast<std::size_t>(i - 1);
    rt.setVar("CMPF_" + operandVar('A', i), Value::chr(l.list1[k]));
    rt.setVar("CMPF_" + operandVar('B', i), Value::chr(l.list2[k]));
    // An operand without a title still gets its row, so stored text is never hidden: titles on 1
    // to 3 and an operand in 5 give 5 rows. The minimum is 1.
    if (!trimBlanks(titles[k]).empty() || !trimBlanks(l.list1[k]).empty() ||
        !trimBlanks(l.list2[k]).empty())
      rows = i;
  }
  rt.setVar("CMPF_NRFEXP", Value::num(rows));
  return titles;
}

namespace {

// The buffer's operand lists packed into its text; the refusal when the
// text does not fit.
std::string packBuffer(Runtime& rt, int room) {
  // A calculation formula is already in FCALC as typed. For an export formula the operand
  // variables are what the user edited, and this is the step that brings them back into FCALC.
  if (trimBlanks(var(rt, col::FEXP)).empty()) return "";
  Operands one, two;
  for (int i = 1; i <= kOperands; ++i) {
    const Value a = rt.getVar("CMPF_" + operandVar('A', i)),
                b = rt.getVar("CMPF_" + operandVar('B', i));
    one[static_cast<std::size_t>(i - 1)] = a.isText() ? a.str() : "";
    two[static_cast<std::size_t>(i - 1)] = b.isText() ? b.str() : "";
  }
  const std::string packed = packExport(one, two);
  // Checked before CMPF_FCALC is set, so a refusal leaves the previous packed text in the buffer.
  if (static_cast<int>(packed.size()) > room)
    return "Eroare formule de export: depasire spatiu disponibil !";
  rt.setVar("CMPF_FCALC", Value::chr(packed));
  return "";
}

}  // namespace

std::string cmpf_Val(Runtime& rt, const std::string& code, const std::string& fexp,
                     const std::string& value) {
  entity::TableScope s(rt, "cmpf", 1);
  s.allRows();
  table::Table* t = s.table();
  const Condition c = conditionOf(rt, code, fexp);
  // The value is padded to the condition field's width, or to 30 without one, and then to 30 for
  // the key. The whole key is 6 + 2 + 30 = 38 characters, the same layout the prepare step builds.
  const std::string v =
      c.code.empty() ? padRight(value, 30) : padRight(value, static_cast<std::size_t>(c.width));
  const std::string key = code6(code) + padRight(fexp, 2).substr(0, 2) + padRight(v, 30);
  // Record 0 excludes nothing, so a row already stored under this key is refused.
  if (t && keyExists(*t, key, 0)) return "Formula EXISTENTA !";
  // A value made of tildes over its full width is accepted without a dictionary check. A blank
  // value does not pass here, because its trimmed length differs from its padded one.
  if (trimBlanks(v) == std::string(trimBlanks(v).size(), '~') && trimBlanks(v).size() == v.size())
    return "";
  if (!c.code.empty() && !trimBlanks(c.rubric).empty() && !termOf(rt, c.rubric, v))
    return "Termen inexistent !";
  return "";
}

entity::EntityRef cmpfEntity() {
  // Built on the first call and shared by all callers, so its functions hold no state of their own
  // and take everything from the Runtime they are given.
  static const entity::EntityRef def = [] {
    auto d = std::make_shared<entity::EntityDef>();
    d->alias = "cmpf";
    d->title = "Formule cimpuri";
    d->prefix = "CMPF";
    d->keyField = col::TIPF;
    d->formTitleOf = [](Runtime&) { return std::string("FORMULA"); };
    // The export code in the buffer chooses the form; the size and top functions below test the
    // same variable and must stay in step with it.
    d->formFor = [](Runtime& rt, const FormMode& m) {
      return trimBlanks(var(rt, col::FEXP)).empty() ? formFields(rt, m) : exportFields(rt, m);
    };
    // A calculation formula's form: rows 7 to 15, columns 5 to the last
    // column less 5; an export formula's: the full width, centred.
    d->formSizeOf = [](Runtime& rt, const FormMode&) {
      ui::Toolkit* tk = entity::toolkitOf(rt);
      const int width = tk ? tk->maxCol() + 1 : 80;
      return trimBlanks(var(rt, col::FEXP)).empty() ? std::pair<int, int>(width - 10, 9)
                                                    : std::pair<int, int>(0, 0);
    };
    d->formTopOf = [](Runtime& rt, const FormMode&) {
      return trimBlanks(var(rt, col::FEXP)).empty() ? 7 : -1;
    };
    // The operand variables and the row count are not columns of the table, so they are named here
    // in addition to the record's fields.
    for (char list : {'A', 'B'})
      for (int i = 1; i <= kOperands; ++i) d->bufferVars.push_back("CMPF_" + operandVar(list, i));
    d->bufferVars.push_back("CMPF_NRFEXP");
    d->afterRead = unpackBuffer;
    d->noSaveQuestion = true;
    d->initAdd = [](Runtime& rt, const std::string&) {
      // Order matters: initFormula sets CMPF_FEXP, and unpackBuffer does nothing while that is
      // blank.
      initFormula(rt);
      unpackBuffer(rt);
    };
    // A copy is a new row, so its update counter starts from 0 as in initFormula.
    d->adjustCopy = [](Runtime& rt) { rt.setVar("CMPF_NB_UPD", Value::num(0, 3, 0)); };
    // TIPF alone is no unique key, since different fields may use the same condition value. The
    // duplicate test is made in prepare over field, export code and value.
    d->keyTaken = [](Runtime&, table::Table&, std::uint32_t) { return false; };
    d->prepare = [](Runtime& rt, char op) -> std::string {
      table::Table* t = coreState(rt).areas.table(coreState(rt).areas.areaOf("cmpf"));
      if (!t) return "";
      const int fcalc = t->fieldPos(col::FCALC);
      // The room for the packed operands is the width of the FCALC column itself. Field positions
      // count from 1 and the fields list from 0; position 0 means there is no such column.
      const std::string packing =
          fcalc ? packBuffer(rt, t->fields()[static_cast<std::size_t>(fcalc - 1)].width) : "";
      // A packing refusal stops adds and edits alike. The duplicate test is for adds only, as an
      // edit cannot change the key.
      if (!packing.empty() || op != 'A') return packing;
      const std::string key = code6(var(rt, col::COMP)) + padRight(var(rt, col::FEXP), 2) +
                              padRight(var(rt, col::TIPF), 30);
      return keyExists(*t, key, t->recNo()) ? "Formula existenta. ADAUGARE ABANDONATA !" : "";
    };
    d->menu.create = "";
    return d;
  }();
  return def;
}

FormulaPane::FormulaPane(Runtime& rt, const std::string& code, int top, const std::string& fexpIn)
    : rt_(rt), scope_(rt, "cmpf", 1), t_(scope_.table()) {
  PaneOf& p = rt.ext<PaneOf>();
  // Stored before the table check, so an add sees this pane's field and not that of an earlier
  // pane.
  p.code = code.empty() ? "" : code6(code);
  p.fexp = padRight(fexpIn, 2).substr(0, 2);
  if (!t_) return;
  // The filter in force is kept first, because the destructor has to put it back.
  filter_ = t_->filter();
  filterText_ = t_->filterText();
  // For a field being added the key has nine characters, eight blanks and "?", while COMP and FEXP
  // together give eight. No row can match, and the pane stays empty.
  const std::string key = p.code.empty() ? std::string(8, ' ') + "?" : p.code + p.fexp;
  const int comp = t_->fieldPos(col::COMP), fexp = t_->fieldPos(col::FEXP);
  table::Table* t = t_;
  t_->setFilter([t, comp, fexp, key] { return t->get(comp).str() + t->get(fexp).str() == key; },
                "COMP+FEXP == '" + key + "'");
  (void)t_->seek(Value::chr(key), table::SeekMode::Soft);
  // The soft seek may run past the last row; this returns to the first formula the filter admits,
  // if there is one.
  if (t_->eof()) (void)t_->goTop();
  tk_ = entity::toolkitOf(rt);
  // Without a toolkit no window is made, and run then returns Leave at once. The filter is already
  // set and is still undone by the destructor.
  if (!tk_) return;
  const int width = tk_->maxCol() + 1;
  std::vector<ui::FColumn> cols;
  if (!trimBlanks(p.fexp).empty()) {
    exportColumns(rt, *t_, p.fexp, width, &cols);
    w_ = ui::newFileWindow(*tk_, "O", top, 0, tk_->maxRow() - 1, tk_->maxCol(), std::nullopt,
                           Value(), std::move(cols), *t_);
    tk_->createWindow(w_);
    ui::hfStabilize(*tk_, *w_, false);
    return;
  }
  cols.push_back(ui::newFColumn("   Conditia    ", [t] {
    return Value::chr(padRight(t->get(t->fieldPos(col::TIPF)).str(), 15).substr(0, 15));
  }));
  std::string heading = "Formula calcul";
  // What the formula column gets beside the condition column: 80 - 18 - 4 = 58. The 14-character
  // heading is then centred with (58 - 14) / 2 = 22 blanks in front.
  const int room = std::max(20, width - 18 - 4);
  const int left = std::max(0, (room - static_cast<int>(heading.size())) / 2);
  heading = std::string(static_cast<std::size_t>(left), ' ') + heading;
  heading = padRight(heading, static_cast<std::size_t>(room));
  cols.push_back(ui::newFColumn(heading, [t, room] {
    return Value::chr(
        padRight(t->get(t->fieldPos(col::FCALC)).str(), static_cast<std::size_t>(room))
            .substr(0, static_cast<std::size_t>(room)));
  }));
  w_ = ui::newFileWindow(*tk_, "O", top, 0, tk_->maxRow() - 1, tk_->maxCol(), std::nullopt, Value(),
                         std::move(cols), *t_);
  tk_->createWindow(w_);
  ui::hfStabilize(*tk_, *w_, false);
}
FormulaPane::~FormulaPane() {
  // The window goes first, as its columns read the table. scope_ is a member and so is destroyed
  // only after this body, which keeps the table usable for the filter step.
  if (w_ && tk_) tk_->destroyWindow(w_);
  if (!t_) return;
  if (filter_)
    t_->setFilter(filter_, filterText_);
  else
    t_->clearFilter();
}
PaneEnd FormulaPane::run(bool changes) {
  if (!w_) return PaneEnd::Leave;
  ui::Toolkit& tk = *tk_;
  ui::Window* bw = w_.get();
  // The value an exit key returns becomes the result of the browse: false ends it plainly, and
  // "TAB" is what run turns into Switch at the end.
  auto leave = [](ui::Toolkit&, const ui::KeyCall&) { return Value::logical(false); };
  auto swap = [](ui::Toolkit&, const ui::KeyCall&) { return Value::chr("TAB"); };
  tk.setExitKey(bw, ui::Key{key::Enter, "Enter      - Revenire", leave});
  tk.setExitKey(bw, ui::Key{key::Esc, "Esc        - Revenire", leave});
  tk.setExitKey(bw, ui::Key{key::Tab, "Tab        - Salt la fereastra de sus", swap});
  tk.setExitKey(bw, ui::Key{key::ShiftTab, "Shift Tab  - Salt la fereastra de sus", swap});
  const entity::EntityRef def = cmpfEntity();
  // Makes the handler for one operation code and variant. They are captured by value because the
  // window keeps the handler after this call has returned.
  auto op = [this, def, bw](std::string o, std::string arg) {
    return [this, def, bw, o, arg](ui::Toolkit& k, const ui::KeyCall&) {
      const std::uint32_t rec = ui::browseInfo(*bw).record;
      // Only a fresh add ("A" with "r") makes sense without a current formula; a copy, edit, view
      // or delete on an empty pane just beeps.
      const bool add = o == "A" && arg == "r";
      if (!add && !rec) {
        k.beepErr();
        return Value();
      }
      // The entity operation works on the table's current record, so the table is first moved to
      // the row the browse shows as selected.
      if (rec) (void)t_->goTo(rec);
      (void)entity::opEntity(rt_, *def, o, arg);
      // The operation may leave the table on another row, such as one just added, and the browse
      // follows it there. At end of file it falls back to the old row, and with neither, as after
      // an add given up on an empty pane, everything is redrawn.
      const std::uint32_t reached = t_->eof() ? rec : t_->recNo();
      if (reached)
        ui::hfRefrPos(k, *bw, reached);
      else
        ui::hfRefrAll(k, *bw);
      return Value();
    };
  };
  tk.setFuncKey(bw, ui::Key{key::alt('V'), "Alt V      - Vizualizare formula", op("V", "")});
  if (changes) {
    tk.setFuncKey(bw, ui::Key{key::alt('M'), "Alt M      - Modificare formula", op("E", "")});
    tk.setFuncKey(bw, ui::Key{key::alt('A'), "Alt A      - Adaugare formula", op("A", "r")});
    tk.setFuncKey(bw, ui::Key{key::alt('C'), "Alt C      - Copiere formula", op("A", "o")});
    tk.setFuncKey(bw, ui::Key{key::alt('S'), "Alt S      - Stergere formula", op("D", "")});
  }
  // F10: the same operations as a pop-up (view only, or view, edit, add
  // and delete); those on a formula are left out on an empty pane.
  tk.setFuncKey(
      bw, ui::Key{key::F10, "F10        - Meniu de operatii",
                  [this, op, bw, changes](ui::Toolkit& k, const ui::KeyCall& call) {
                    const bool empty = ui::browseInfo(*bw).record == 0;
                    std::vector<scripts::PopupEntry> entries;
                    for (const scripts::OperationEntry& e :
                         scripts::builtinOperations(changes ? "VErD" : "V", "cmpf", empty, false))
                      entries.push_back(
                          {e.text, [&k, &call, run = op(e.op, e.variant)] { (void)run(k, call); },
                           e.shortcut});
                    (void)scripts::runOperationsPopup(k, scripts::currentTableTitle(rt_),
                                                      std::move(entries));
                    return Value();
                  }});
  // Viewing from the pane pages through its formulas (PgDn, PgUp).
  struct Paging {
    // A reference to the entity's current-browse slot, with its former value beside it. The
    // destructor restores that value on every way out of run, exceptions included.
    ui::Window*& slot;
    ui::Window* before;
    ~Paging() { slot = before; }
  } paging{entity::currentBrowse(rt_, *def), entity::currentBrowse(rt_, *def)};
  paging.slot = bw;
  const Value v = ui::runFileWindow(tk, *w_);
  return v.isText() && v.str() == "TAB" ? PaneEnd::Switch : PaneEnd::Leave;
}

void registerFieldFormulaEditor(Registry& reg) {
  entity::registerEntity(reg, cmpfEntity());
  // CMPE_TITLOPLIST(cPacked): the export form's operand variables, titles
  // and row count from a packed text; the titles as an array.
  reg.addCallable("CMPE_TITLOPLIST", [](Runtime& rt, Args& a) {
    std::vector<Value> out;
    for (const std::string& t : titlOpList(rt, a[0].isText() ? a[0].str() : ""))
      out.push_back(Value::chr(t));
    return Value::array(std::move(out));
  });
  // CMPF_EPRINT(aTitles, @cText): the listing lines of the export formula
  // in the form's operand variables under the titles given, joined by CR LF,
  // into cText; the result is its condition value (CMPF_TIPF).
  reg.addCallable("CMPF_EPRINT", [](Runtime& rt, Args& a) {
    // Titles beyond kOperands are ignored, and missing or non-text ones stay empty.
    std::array<std::string, kOperands> titles;
    if (a[0].isArray()) {
      const auto& items = a[0].arrayRef()->items;
      for (std::size_t i = 0; i < titles.size() && i < items.size(); ++i)
        titles[i] = items[i].isText() ? items[i].str() : "";
    }
    ExportLists l;
    for (int i = 1; i <= kOperands; ++i) {
      const std::size_t k = static_cast<std::size_t>(i - 1);
      l.list1[k] = var(rt, operandVar('A', i).c_str());
      l.list2[k] = var(rt, operandVar('B', i).c_str());
    }
    std::string text;
    for (const std::string& line : cmpf_EPrint(titles, l)) text += line + "\r\n";
    // Index 1 is the second argument, the one passed by reference.
    a.setRef(1, Value::chr(text));
    return Value::chr(var(rt, col::TIPF));
  });
  reg.addCallable("CMPF_VAL", [](Runtime& rt, Args& a) {
    // Only acceptance is reported; the refusal text is dropped. An export code that is not text
    // counts as two blanks, a calculation formula.
    const std::string why =
        cmpf_Val(rt, a[0].isText() ? a[0].str() : "", a[1].isText() ? a[1].str() : "  ",
                 a[2].isText() ? a[2].str() : "");
    return Value::logical(why.empty());
  });
}

}  // namespace qv::definable
