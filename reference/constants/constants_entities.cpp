// The named constants and the intervals over the entity template.
//
// Layer: reference. See constants_entities.h.
#include "reference/constants/constants_entities.h"

#include "core/access.h"
#include "core/columns/columns.h"
#include "core/core_screen.h"
#include "core/core_state.h"
#include "core/locks.h"
#include "entity/record/buffer.h"
#include "entity/register_entity.h"
#include "entity/screen_parts.h"
#include "entity/screens.h"
#include "platform/term/keys.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"
#include "reference/constants/constants_list.h"
#include "reference/constants/function_window.h"
#include "reference/dictionary/dictionary.h"
#include "reference/entity_parts.h"
#include "reference/lookups.h"
#include "reference/table_scope.h"
#include "ui/bindings/native_block.h"
#include "ui/browse/browse.h"
#include "ui/form/form.h"

namespace qv::reference {
namespace {

using entity::FormField;
using entity::FormMode;

// Reads the type from the edit buffer, not from the table, so it is meaningful only once CF_TIP
// has been filled by a read or by afterInit.
std::string typeOf(Runtime& rt) {
  return trimBlanks(rt.getVar("CF_TIP").str());
}
bool isFunction(const std::string& t) {
  return t == "F" || t == "I" || t == "P";
}

// A field shown for some types only: locked for the others and in view and
// delete.
FormField typed(const char* label, const char* name, bool (*forType)(const std::string&)) {
  FormField f;
  f.label = label;
  f.field = name;
  // The type is read when the state is asked for, not when the field is built, so a field list
  // follows the type then in the buffer.
  f.stateOf = [forType](Runtime& rt, const FormMode& m) {
    if (m.op == 'V' || m.op == 'D' || !forType(typeOf(rt))) return entity::kLocked;
    return entity::kEditable;
  };
  return f;
}

FormField plain(const char* label, const char* name) {
  return typed(label, name, [](const std::string&) { return true; });
}

// The code of a new constant: not empty, not taken; a dictionary code's
// must be a rubric whose terms are at most 15 wide.
std::string checkCode(Runtime& rt, const Value& x) {
  // The code can be entered only in an add. In other operations the record itself would be found
  // by the look-up below and reported as a duplicate.
  if (rt.getVar("X_OPER").str() != "A") return "";
  if (trimBlanks(x.str()).empty()) return "Cod vid !";
  if (findConstant(rt, x.str()).found) return "Constanta/functie EXISTENTA !";
  if (typeOf(rt) == "D") {
    // The duplicate test comes first, then the rubric: a width of 0 means that rubricWidth found
    // no usable rubric, and 15 is still accepted.
    const int width = rubricWidth(rt, x.str());
    if (width == 0) return "Rubrica inexistenta !";
    if (width > 15) return "Latime termen asociat > 15 !";
  }
  return "";
}

// The value of a dictionary code: a term of the rubric named by the code,
// not wider than its terms.
std::string termCheck(Runtime& rt, const std::string& typed) {
  const std::string rubric = rt.getVar("CF_COD").str().substr(0, 12);
  const int width = rubricWidth(rt, rubric);
  const std::string term = rtrimBlanks(typed);
  // Trailing blanks do not count towards the length. A width of 0 skips this test and leaves the
  // refusal to the dictionary look-up.
  if (width > 0 && static_cast<int>(term.size()) > width)
    return "Lungime termen > " + std::to_string(width);
  std::string key = rubric;
  // The dictionary key is the rubric in 12 characters followed by the term, so a short rubric must
  // be filled up or the term would start in the wrong place.
  key.resize(12, ' ');
  if (term.empty() || !vfDict(rt, key + term).found) return "Termen inexistent !";
  return "";
}

// The accepted form of a dictionary code: without its term it is read
// again from the value.
std::string constantFormCheck(Runtime& rt, const FormMode& m) {
  // Only an add or edit of a dictionary code is checked; an empty result accepts the form, and a
  // field name sends the user back to that field.
  if ((m.op != 'A' && m.op != 'E') || typeOf(rt) != "D") return "";
  const std::string why = termCheck(rt, rt.getVar("CF_VALCOD").str());
  if (why.empty()) return "";
  if (ui::Toolkit* tk = entity::toolkitOf(rt)) tk->mesErr(why, 1.0);
  return col::VALCOD;
}

// F1 on a dictionary code: the rubrics this application uses.
void rubricsHelp(Runtime& rt, int top, int left, int bottom) {
  // The application code is read once and captured by value, so the filter does not ask for it
  // again on each dictionary record.
  const std::string code = applicationCode(rt);
  Value filter = ui::nativeBlock(
      [code](Runtime& r, std::vector<Value>&) {
        // The filter looks at the record on which the "dict" area stands at the time of the call,
        // so it works only while the help moves through that area.
        auto& areas = coreState(r).areas;
        table::Table* t = areas.table(areas.areaOf("dict"));
        return Value::logical(t && usesApplication(t->get(t->fieldPos(col::TIP)).str(), code));
      },
      "{|| APLIC}");
  (void)hlpDictr(rt, top, left, bottom, false, filter);
}

// The fields of a constant ("C", "O", "D"): code, name, legal basis, what
// the value stands for and the value (a number, a code or a term).
std::vector<FormField> constantFields(Runtime& rt) {
  const std::string type = typeOf(rt);
  std::vector<FormField> v;
  FormField cod;
  cod.label = "Cod:";
  cod.field = col::COD;
  // A dictionary code is a rubric, kept in its own letters.
  cod.picture = type == "D" ? "" : "@!";
  cod.state = [](const FormMode& m) { return m.op == 'A' ? entity::kRequired : entity::kLocked; };
  cod.valid = checkCode;
  if (type == "D") {
    cod.helpRun = rubricsHelp;
    // Another rubric: the value starts again, blank in the rubric's width.
    cod.onChange = [](Runtime& r, const Value& x) {
      // The value keeps at least one blank when the rubric is not found, so the field never
      // becomes an empty string. For a rubric of width 3 it becomes three blanks.
      const int width = std::max(1, rubricWidth(r, x.str()));
      r.setVar("CF_VALCOD", Value::chr(std::string(static_cast<std::size_t>(width), ' ')));
    };
    // onChange alters the buffer behind the value field, so that field has to be shown again.
    cod.refreshes = {col::VALCOD};
  }
  v.push_back(cod);
  v.push_back(plain("Denumire:", col::DENUMIRE));
  v.push_back(plain("Temei legal:", col::TLEG));
  v.push_back(plain("Ce reprezinta valoarea ?", col::RVAL));
  if (type == "C") {
    FormField val = plain("Valoare:", col::VALOARE);
    // The picture is taken from the table's own VALOARE column when the form asks for it; without
    // that column it is left empty.
    val.pictureOf = [](Runtime& r) {
      return fieldPicture(r, "cf", col::VALOARE, "C").value_or("");
    };
    v.push_back(val);
    return v;
  }
  FormField code = plain("Valoare:", col::VALCOD);
  if (type == "D") {
    // A blank term passes here (another rubric clears it); the form's
    // check refuses it at the end.
    code.valid = [](Runtime& r, const Value& x) {
      return trimBlanks(x.str()).empty() ? std::string() : termCheck(r, x.str());
    };
    code.helpRun = [](Runtime& r, int top, int left, int bottom) {
      // The rubric is read from the buffer when help is called, so the list matches the code just
      // typed.
      entity::dictionaryHelp(r.getVar("CF_COD").str().substr(0, 12))(r, top, left, bottom);
    };
  }
  v.push_back(code);
  return v;
}

// A function's header: code (entered only in an add), name, legal basis,
// what the argument and the value stand for.
std::vector<FormField> functionFields() {
  std::vector<FormField> v;
  FormField cod;
  cod.label = "Cod:";
  cod.field = col::COD;
  cod.picture = "@!";
  cod.state = [](const FormMode& m) { return m.op == 'A' ? entity::kRequired : entity::kLocked; };
  cod.valid = checkCode;
  v.push_back(cod);
  v.push_back(plain("Denumire:", col::DENUMIRE));
  v.push_back(plain("Temei legal:", col::TLEG));
  // This is the only field limited to functions: the types "C", "D" and "O" take no argument.
  v.push_back(typed("Ce reprezinta argumentul ?", col::RARG, isFunction));
  v.push_back(plain("Ce reprezinta valoarea ?", col::RVAL));
  return v;
}

std::vector<entity::BrowseColumn> constantColumns() {
  entity::BrowseColumn cod{"    Cod     ", "COD", {}, "", 1};
  entity::BrowseColumn name{"                   Denumire                  ", "", {}, ""};
  // The name is cut to 45 characters, the width of its heading.
  name.data = [](Runtime&, table::Table& t) {
    return Value::chr(t.get(t.fieldPos(col::DENUMIRE)).str().substr(0, 45));
  };
  name.substring = true;
  entity::BrowseColumn tip{"Tip", "TIP"};
  entity::BrowseColumn value{"    Valoare    ", "", {}, ""};
  value.data = [](Runtime&, table::Table& t) {
    std::string type = trimBlanks(t.get(t.fieldPos(col::TIP)).str());
    if (type == "C") return Value::chr(formatNumber(t.get(t.fieldPos(col::VALOARE)).num(), 15, 4));
    if (type == "O" || type == "D") return Value::chr(t.get(t.fieldPos(col::VALCOD)).str());
    // A function has no single value; its results depend on the argument and its intervals.
    return Value::chr("...");
  };
  return {cod, name, tip, value};
}

// The intervals of a function deleted with it (inside the delete's bracket).
bool deleteIntervals(Runtime& rt, const std::string& code) {
  TableScope s(rt, "funi");
  table::Table* t = s.table();
  // Without the interval table there is nothing to delete, and the result is true so that the
  // constant itself can still go. A failed lock gives false.
  if (!t) return true;
  if (!h_FilLock(rt)) return false;
  const std::string key =
      code.substr(0, 12) + std::string(12 - std::min<std::size_t>(12, code.size()), ' ');
  int cod = t->fieldPos(col::COD);
  bool ok = true;
  (void)t->setOrder(0);
  // The table is read in record order from top to bottom, so the deletions do not depend on an
  // index. The first failed deletion stops the loop.
  for ((void)t->goTop(); ok && !t->eof(); (void)t->skip(1))
    if (!t->deleted() && t->get(cod).str() == key) ok = t->deleteRecord().ok();
  // The flush comes first in the expression so that it runs even after a failed deletion. Either
  // failure makes the result false.
  ok = t->flush().ok() && ok;
  (void)t->unlockAll();
  return ok;
}

// A line of the interval form that is only text.
FormField textLine(const std::string& text, int row, const char* name) {
  FormField f;
  f.label = text;
  f.field = name;
  f.row = row;
  // Shows an empty value, so that only the label appears on the line.
  f.shows = [](Runtime&) { return Value::chr(""); };
  return f;
}

// The interval form: the limits, the fixed amount and, for "P", the
// percentage, between the lines that tell how the function's value is
// found.
std::vector<FormField> intervalFields(const std::string& type) {
  auto num = [](const char* label, const char* name, int row) {
    FormField f;
    f.label = label;
    f.field = name;
    f.row = row;
    // The type is looked up again for the current function each time, because the limits of an "I"
    // function are shown without decimals. currentFunction must therefore be set before the form
    // opens.
    f.pictureOf = [name](Runtime& rt) {
      return fieldPicture(rt, "funi", name, findConstant(rt, currentFunction(rt)).type)
          .value_or("");
    };
    f.valid = [](Runtime&, const Value& x) {
      // Zero is accepted despite the wording of the message; only negative numbers are refused.
      return x.num() < 0 ? std::string("Numarul trebuie sa fie pozitiv !") : std::string();
    };
    return f;
  };
  std::vector<FormField> v{textLine("Daca argumentul (X) este in intervalul:", 0, "T1"),
                           num("    limita inferioara (LI):", col::ARGI, 1),
                           num("    limita superioara (LS):", col::ARGS, 2),
                           textLine("Atunci", 3, "T2")};
  FormField cf = num("    cota fixa         (CF):", col::CFIX, 4);
  cf.help = "FUNI_COTAHLP";
  v.push_back(cf);
  // Only "P" uses row 5, for its percentage, which pushes the closing lines down by one: they
  // stand on rows 7 and 8 for "P" and on 6 and 7 for the others.
  int row = 5;
  std::string formula = "    Daca LI <= X < LS, atunci COFCT(cod,X) = CF";
  if (type == "I") formula = "    Daca LI <= X <= LS, atunci COFCT(cod,X) = CF";
  if (type == "P") {
    FormField cp = num("    cota procentuala  (CP):", col::CPRO, row++);
    cp.note = [](Runtime&) { return std::string("%"); };
    v.push_back(cp);
    formula = "    Daca LI < X <= LS, atunci COFCT(cod,X) = CF+(X-LI)*CP/100";
  }
  v.push_back(textLine("Valoarea functiei se calculeaza astfel:", row + 1, "T3"));
  v.push_back(textLine(formula, row + 2, "T4"));
  return v;
}

}  // namespace

// The code shared by the interval form, browse filter, new-interval defaults and calculator. There
// is one per Runtime, and it keeps its value until it is set again.
std::string& currentFunction(Runtime& rt) {
  struct Current {
    std::string code;
  };
  return rt.ext<Current>().code;
}

// Proposes an interval that starts where the last one ends, with the tax accumulated up to there.
// After LI 1000, LS 2000, CF 100, CP 10 comes LI 2000, CF 100 + 1000 x 10 / 100 = 200. LS starts
// equal to LI, for the user to raise.
Interval nextInterval(const Interval& last) {
  Interval n;
  n.li = last.ls;
  n.ls = last.ls;
  n.cf = last.cf + roundDecimal((last.ls - last.li) * last.cp / 100, 2);
  n.cp = last.cp;
  return n;
}

void calculations(Runtime& rt, const std::string& code) {
  ui::Toolkit* tk = entity::toolkitOf(rt);
  if (!tk) return;
  // Declared outside the loop, so each new round starts with the argument entered last.
  Value x = Value::num(0, 15, 2);
  Value result = Value::num(0, 15, 2);
  for (;;) {
    std::vector<ui::FormItem> items;
    items.push_back(ui::sayItem(1, 2, "Argument:"));
    items.push_back(ui::newGet(
        "X", [&x](const std::optional<Value>& v) { return v ? (x = *v) : x; }, 1, 13,
        "999999999999.99"));
    items.push_back(ui::sayItem(3, 2, "Valoare:"));
    // An empty item holds the place where the result is written after the form has been read.
    items.push_back(ui::sayItem(3, 13, ""));
    // Frame, title and its rule, a blank line, the argument, a blank line,
    // the value, a blank line and the frame: 9 rows.
    auto w = ui::newGetWindow(*tk, "", tk->wTop(9), 20, tk->wBottom(9), 59, std::string("CALCULE"),
                              Value(), std::move(items));
    ui::WindowScope scope(*tk, w);
    Value ended = ui::readForm(*tk, *w);
    // Anything but a logical true from the form ends the calculator without a calculation.
    if (!ended.isLogical() || !ended.logical()) return;
    std::string error;
    Value v = cofct(rt, Value::chr(code), x, &error);
    // An error does not end the round: after the message the value returned with it, 0 for an
    // argument out of range, is shown as well.
    if (!error.empty()) tk->mesErr(error, 0);
    std::string shown = v.isNum() ? formatNumber(v.num(), 17, 4) : v.str();
    // The offsets 3 and 13 are those of the empty item above, counted from the window's client
    // area.
    tk->term().sayAttr(w->clientRow + 3, w->clientCol + 13, shown, tk->attrOf(0));
    if (!entity::ask(rt, "Continuati ? [D,N] : ", "D")) return;
  }
}

entity::EntityRef constantsEntity() {
  auto d = std::make_shared<entity::EntityDef>();
  d->alias = "cf";
  d->title = "Constante si functii";
  d->nameField = col::DENUMIRE;
  d->noun = "constanta";
  d->opens = {"funi", "dict"};
  d->fields = functionFields();
  // A constant's own form, 68 x 13; a function's header over the screen's
  // width (the intervals below it).
  d->formFor = [](Runtime& rt, const FormMode&) {
    // The type in the buffer chooses the form each time, so one entity serves both plain constants
    // and functions. formSizeOf below makes the same choice and must agree with it.
    return isFunction(typeOf(rt)) ? functionFields() : constantFields(rt);
  };
  d->formCheck = constantFormCheck;
  d->formSizeOf = [](Runtime& rt, const FormMode&) {
    return isFunction(typeOf(rt)) ? std::pair<int, int>(0, 0) : std::pair<int, int>(68, 13);
  };
  d->columns = constantColumns();
  d->formTitleOf = [](Runtime& rt) { return upperAscii(typeName(typeOf(rt))); };
  d->menu.view = "Vizualizare";
  d->menu.edit = "Modificare";
  d->menu.add = "Adaugare ";
  d->menu.remove = "Stergere";
  d->menu.lists = "Listare selectiva ";
  d->menu.back = "Esc-revenire ";
  for (const char* t : {"C", "D", "O", "I", "F", "P"})
    d->addEntries.push_back({typeName(t), std::string("CF_ADD_") + t});
  d->lists = {{"Constante si functii", "", "", {}, "CF_PRINT"}};
  // CF_TIPNOU carries the type chosen in the add menu. When it is absent or empty, the new record
  // becomes a plain constant, "C".
  d->afterInit = [](Runtime& rt) {
    Value t = rt.getVar("CF_TIPNOU");
    rt.setVar("CF_TIP", Value::chr(t.isText() && !t.str().empty() ? t.str() : "C"));
  };
  // Only the deletion of a function has extra work: its intervals go with it, so none are left
  // under a code that no longer exists. A failure there makes this hook return false.
  d->preWrite = [](Runtime& rt, char op) {
    return op != 'D' || !isFunction(typeOf(rt)) || deleteIntervals(rt, rt.getVar("CF_COD").str());
  };
  return d;
}

entity::EntityRef intervalsEntity() {
  auto d = std::make_shared<entity::EntityDef>();
  d->alias = "funi";
  d->title = "Functii pe intervale";
  d->formTitle = "FUNCTIE PE INTERVAL";
  d->nameField = col::CFIX;
  d->noun = "functie pe interval";
  // The "P" form is the fullest one, the only one with the percentage, so the default list covers
  // all the columns. formFor narrows it to the type of the current function.
  d->fields = intervalFields("P");
  d->formFor = [](Runtime& rt, const FormMode&) {
    return intervalFields(findConstant(rt, currentFunction(rt)).type);
  };
  entity::BrowseColumn cod{"Cod functie ", "COD", {}, "", 1};
  cod.flags = "N";
  d->columns = {cod,
                {"Lim. inferioara", "ARGI", {}, "999999999999.99"},
                {"Lim. superioara", "ARGS", {}, "999999999999.99"},
                {"   Cota fixa   ", "CFIX", {}, "999999999999.99"},
                {"     Cota %    ", "CPRO", {}, "999.999"}};
  d->continuousAdd = true;
  d->logLockFirst = true;
  // Two intervals of one function may not start at the same lower limit. Limits are compared at
  // two decimals, and the record being edited is skipped by its number so that it does not clash
  // with itself.
  d->keyTaken = [](Runtime& rt, table::Table& t, std::uint32_t self) {
    int cod = t.fieldPos(col::COD), li = t.fieldPos(col::ARGI);
    std::string code = rt.getVar("FUNI_COD").str();
    double lower = roundDecimal(rt.getVar("FUNI_ARGI").num(), 2);
    for ((void)t.goTop(); !t.eof(); (void)t.skip(1))
      if (!t.deleted() && t.recNo() != self && t.get(cod).str() == code &&
          roundDecimal(t.get(li).num(), 2) == lower)
        return true;
    return false;
  };
  // A new interval follows the last one of the function.
  d->afterInit = [](Runtime& rt) {
    const std::string code = currentFunction(rt);
    // The code is stored padded to 12, the form that intervalsOf and the browse filter compare
    // with. It is set even when there are no earlier intervals and the other fields keep their
    // initial values.
    rt.setVar("FUNI_COD",
              Value::chr(code.substr(0, 12) +
                         std::string(12 - std::min<std::size_t>(12, code.size()), ' ')));
    std::vector<Interval> in = intervalsOf(rt, code);
    if (in.empty()) return;
    // intervalsOf sorts by LI, so the last element is the interval with the highest lower limit,
    // not the one added most recently.
    Interval n = nextInterval(in.back());
    rt.setVar("FUNI_ARGI", Value::num(n.li, 15, 2));
    rt.setVar("FUNI_ARGS", Value::num(n.ls, 15, 2));
    rt.setVar("FUNI_CFIX", Value::num(n.cf, 15, 2));
    rt.setVar("FUNI_CPRO", Value::num(n.cp, 7, 3));
  };
  // The browse shows the intervals of the current function only.
  d->afterOpen = [](Runtime& rt) {
    auto& areas = coreState(rt).areas;
    table::Table* t = areas.table(areas.areaOf("funi"));
    // With no current function the filter is not set.
    if (t && !currentFunction(rt).empty()) {
      std::string code = currentFunction(rt);
      code.resize(12, ' ');
      int cod = t->fieldPos(col::COD);
      // The filter takes its own copy of the padded code, so a later change of currentFunction
      // does not alter it. The top is sought afterwards to land on a record that passes the
      // filter.
      t->setFilter([t, cod, code] { return t->get(cod).str() == code; }, "COD=='" + code + "'");
      (void)t->goTop();
    }
    return true;
  };
  entity::BrowseKey calc;
  calc.key = key::F10;
  calc.help = "F10        - Calcule";
  calc.run = [](Runtime& rt, ui::Window&) {
    calculations(rt, currentFunction(rt));
    return true;
  };
  d->browseKeys = {calc};
  return d;
}

void registerConstantEntities(Registry& reg) {
  // A copy is made because the hooks below have to be added to a definition that can still be
  // changed.
  auto def = std::make_shared<entity::EntityDef>(*constantsEntity());
  auto funi = intervalsEntity();
  // A function is viewed and edited with its intervals in two windows.
  std::weak_ptr<const entity::EntityDef> self = def;
  // The hooks hold the definition weakly: it owns them, so a strong pointer would form a cycle and
  // it would never be freed.
  def->viewOther = [self, funi](Runtime& rt, const std::string&) {
    auto cf = self.lock();
    table::Table* t = cf ? entity::entityTable(rt, *cf) : nullptr;
    // The type comes from the table's record here, since the buffer is filled only below. A false
    // result means that the record is not a function and was not handled.
    if (!t || t->eof() || !isFunction(trimBlanks(t->get(t->fieldPos(col::TIP)).str())))
      return false;
    if (entity::readBuffer(rt, *cf)) (void)functionWindows(rt, *cf, *funi);
    return true;
  };
  def->editOther = [self, funi](Runtime& rt, const std::string&) -> std::optional<bool> {
    auto cf = self.lock();
    // An empty result means that this is not a function's edit; true or false is the outcome of
    // the two windows.
    if (!cf || !isFunction(typeOf(rt))) return std::nullopt;
    return functionWindows(rt, *cf, *funi);
  };
  entity::EntityRef cf = def;
  entity::registerEntity(reg, cf);
  entity::registerEntity(reg, funi);
  for (const char* t : {"C", "D", "O", "I", "F", "P"}) {
    reg.addCallable(std::string("CF_ADD_") + t,
                    [cf, funi, type = std::string(t)](Runtime& rt, Args&) {
                      Runtime::Frame frame(rt, "CF_ADD");
                      // Declared before either path begins, because the constants' afterInit reads
                      // it to set the type. The frame opened just above bounds its life.
                      rt.declarePrivate("CF_TIPNOU", Value::chr(type));
                      if (!isFunction(type))
                        return Value::logical(entity::addEntity(rt, *cf, "r") != 0);
                      // A function: its header and its intervals in two windows.
                      entity::OperationScope op(rt, *cf, 'A');
                      if (!x_AccesTest(rt, "A")) return Value::logical(false);
                      entity::initBuffer(rt, *cf);
                      return Value::logical(functionWindows(rt, *cf, *funi));
                    });
  }
  reg.addCallable("CF_RECOP",
                  [cf](Runtime& rt, Args&) { return Value::logical(cfRecop(rt, *cf)); });
  reg.addCallable("CF_PRINT",
                  [](Runtime& rt, Args&) { return Value::logical(printConstants(rt)); });
  // FUNI_WFILE(code, op): the intervals of a function, through OP_FUNI.
  reg.addCallable("FUNI_WFILE", [](Runtime& rt, Args& a) {
    // Set before OP_FUNI is called, since the intervals' form and browse read the function from
    // there, not from the arguments.
    currentFunction(rt) = a[0].str();
    std::vector<Value> args{Value::chr(a[1].str()), Value::chr("r")};
    (void)rt.callFunction("OP_FUNI", args);
    return Value::logical(true);
  });
  // VF_FUNI(code + limit "15.2", @fixed amount, @counter): the exact interval.
  reg.addCallable("VF_FUNI", [](Runtime& rt, Args& a) {
    std::string key = a[0].str();
    std::string code = key.substr(0, 12);
    // The limit follows the 12 characters of the code as text: a code padded to 12 and then
    // "1000.00" looks for LI 1000. A key with no limit part looks for LI 0.
    double lower = key.size() > 12 ? std::atof(key.substr(12).c_str()) : 0;
    for (const Interval& i : intervalsOf(rt, code))
      if (roundDecimal(i.li, 2) == roundDecimal(lower, 2)) {
        // The fixed amount goes back through the second argument; when no interval starts at that
        // limit it is set to 0, so no old value remains there.
        a.setRef(1, Value::num(i.cf, 15, 2));
        return Value::logical(true);
      }
    a.setRef(1, Value::num(0, 15, 2));
    return Value::logical(false);
  });
  reg.addCallable("FUNI_CALC", [](Runtime& rt, Args& a) {
    // Without an argument the calculator works on the current function.
    calculations(rt, a.count() ? a[0].str() : currentFunction(rt));
    return Value::logical(true);
  });
  // FUNI_COTAHLP: the fixed amount the previous interval gives at LI.
  reg.addCallable("FUNI_COTAHLP", [](Runtime& rt, Args&) {
    ui::Toolkit* tk = entity::toolkitOf(rt);
    if (!tk) return Value::logical(false);
    std::string error;
    // Evaluates the function at the new lower limit. If a progressive interval 1000-2000 with CF
    // 100 and CP 10 is stored and the new LI is 2000, the stored one still contains 2000 and gives
    // 100 + 1000 x 10 / 100 = 200.
    Value v = cofct(rt, rt.getVar("FUNI_COD"), rt.getVar("FUNI_ARGI"), &error);
    OptionRequest req;
    req.palette = col::HELP;
    req.lines = {"Cota fixa calculata pe baza",
                 "  intervalului precedent:  ", formatNumber(v.num(), 15, 2),
                 "        Acceptati ?       "};
    req.buttons = {"Da", "Nu"};
    // Only the first button, "Da", puts the amount into the field. Without an option window, or
    // with another choice, the field is left as it was.
    if (!coreScreen(rt).optionWindow || coreScreen(rt).optionWindow(req) != 1)
      return Value::logical(false);
    ui::handBack(*tk, trimBlanks(formatNumber(v.num(), 15, 2)), false);
    return Value::logical(true);
  });
}

}  // namespace qv::reference
