// The named constants and the intervals over the entity template.
//
// Layer: reference. See constants_entities.h.
#include "reference/constants/constants_entities.h"

#include "core/access.h"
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
#include "reference/lookups.h"
#include "reference/table_scope.h"
#include "ui/browse/browse.h"
#include "ui/form/form.h"

namespace qv::reference {
namespace {

using entity::FormField;
using entity::FormMode;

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
  f.stateOf = [forType](Runtime& rt, const FormMode& m) {
    if (m.op == 'V' || m.op == 'D' || !forType(typeOf(rt))) return entity::kLocked;
    return entity::kEditable;
  };
  return f;
}

std::vector<FormField> constantFields() {
  std::vector<FormField> v;
  FormField cod;
  cod.label = "Cod:";
  cod.field = "COD";
  cod.picture = "@!";
  cod.state = [](const FormMode& m) { return m.op == 'A' ? entity::kRequired : entity::kLocked; };
  cod.valid = [](Runtime& rt, const Value& x) -> std::string {
    if (rt.getVar("X_OPER").str() != "A") return "";
    if (trimBlanks(x.str()).empty()) return "Cod vid !";
    if (findConstant(rt, x.str()).found) return "Constanta/functie EXISTENTA !";
    if (typeOf(rt) == "D") {
      if (!vfDict(rt, x.str().substr(0, 12)).found) return "Rubrica inexistenta !";
    }
    return "";
  };
  v.push_back(cod);
  v.push_back(typed("Denumire:", "DENUMIRE", [](const std::string&) { return true; }));
  FormField tip;
  tip.label = "Tip:";
  tip.field = "TIP";
  tip.state = [](const FormMode&) { return entity::kLocked; };
  v.push_back(tip);
  v.push_back(typed("Temei legal:", "TLEG", [](const std::string&) { return true; }));
  v.push_back(typed("Ce reprezinta argumentul ?", "RARG", isFunction));
  v.push_back(typed("Ce reprezinta valoarea ?", "RVAL", [](const std::string&) { return true; }));
  FormField val = typed("Valoare:", "VALOARE", [](const std::string& t) { return t == "C"; });
  val.pictureOf = [](Runtime& rt) { return fieldPicture(rt, "cf", "VALOARE", "C").value_or(""); };
  v.push_back(val);
  FormField cod2 =
      typed("Valoare cod:", "VALCOD", [](const std::string& t) { return t == "O" || t == "D"; });
  cod2.valid = [](Runtime& rt, const Value& x) -> std::string {
    if (typeOf(rt) != "D") return "";
    std::string rubric = rt.getVar("CF_COD").str().substr(0, 12);
    if (!vfDict(rt, rubric + x.str()).found) return "Termen inexistent !";
    return "";
  };
  v.push_back(cod2);
  return v;
}

std::vector<entity::BrowseColumn> constantColumns() {
  entity::BrowseColumn cod{"    Cod     ", "COD", {}, "", 1};
  entity::BrowseColumn name{"                   Denumire                  ", "", {}, ""};
  name.data = [](Runtime&, table::Table& t) {
    return Value::chr(t.get(t.fieldPos("DENUMIRE")).str().substr(0, 45));
  };
  name.substring = true;
  entity::BrowseColumn tip{"Tip", "TIP"};
  entity::BrowseColumn value{"    Valoare    ", "", {}, ""};
  value.data = [](Runtime&, table::Table& t) {
    std::string type = trimBlanks(t.get(t.fieldPos("TIP")).str());
    if (type == "C") return Value::chr(formatNumber(t.get(t.fieldPos("VALOARE")).num(), 15, 4));
    if (type == "O" || type == "D") return Value::chr(t.get(t.fieldPos("VALCOD")).str());
    return Value::chr("...");
  };
  return {cod, name, tip, value};
}

// The intervals of a function deleted with it (inside the delete's bracket).
bool deleteIntervals(Runtime& rt, const std::string& code) {
  TableScope s(rt, "funi");
  table::Table* t = s.table();
  if (!t) return true;
  if (!h_FilLock(rt)) return false;
  const std::string key =
      code.substr(0, 12) + std::string(12 - std::min<std::size_t>(12, code.size()), ' ');
  int cod = t->fieldPos("COD");
  bool ok = true;
  (void)t->setOrder(0);
  for ((void)t->goTop(); ok && !t->eof(); (void)t->skip(1))
    if (!t->deleted() && t->get(cod).str() == key) ok = t->deleteRecord().ok();
  ok = t->flush().ok() && ok;
  (void)t->unlockAll();
  return ok;
}

std::vector<FormField> intervalFields() {
  auto num = [](const char* label, const char* name) {
    FormField f;
    f.label = label;
    f.field = name;
    f.pictureOf = [name](Runtime& rt) {
      return fieldPicture(rt, "funi", name, findConstant(rt, currentFunction(rt)).type)
          .value_or("");
    };
    f.valid = [](Runtime&, const Value& x) {
      return x.num() < 0 ? std::string("Numarul trebuie sa fie pozitiv !") : std::string();
    };
    return f;
  };
  FormField cod;
  cod.label = "Cod functie:";
  cod.field = "COD";
  cod.state = [](const FormMode&) { return entity::kLocked; };
  FormField cf = num("    cota fixa         (CF):", "CFIX");
  cf.help = "FUNI_COTAHLP";
  FormField cp = num("    cota procentuala  (CP):", "CPRO");
  cp.stateOf = [](Runtime& rt, const FormMode& m) {
    if (m.op == 'V' || m.op == 'D' || findConstant(rt, currentFunction(rt)).type != "P")
      return entity::kLocked;
    return entity::kEditable;
  };
  return {cod, num("    limita inferioara (LI):", "ARGI"),
          num("    limita superioara (LS):", "ARGS"), cf, cp};
}

}  // namespace

std::string& currentFunction(Runtime& rt) {
  struct Current {
    std::string code;
  };
  return rt.ext<Current>().code;
}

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
  Value x = Value::num(0, 15, 2);
  Value result = Value::num(0, 15, 2);
  for (;;) {
    std::vector<ui::FormItem> items;
    items.push_back(ui::sayItem(1, 2, "Argument:"));
    items.push_back(ui::newGet(
        "X", [&x](const std::optional<Value>& v) { return v ? (x = *v) : x; }, 1, 13,
        "999999999999.99"));
    items.push_back(ui::sayItem(3, 2, "Valoare:"));
    items.push_back(ui::sayItem(3, 13, ""));
    auto w = ui::newGetWindow(*tk, "", tk->wTop(6), 20, tk->wTop(6) + 5, 59, std::string("CALCULE"),
                              Value(), std::move(items));
    ui::WindowScope scope(*tk, w);
    Value ended = ui::readForm(*tk, *w);
    if (!ended.isLogical() || !ended.logical()) return;
    std::string error;
    Value v = cofct(rt, Value::chr(code), x, &error);
    if (!error.empty()) tk->mesErr(error, 0);
    std::string shown = v.isNum() ? formatNumber(v.num(), 17, 4) : v.str();
    tk->term().sayAttr(w->clientRow + 3, w->clientCol + 13, shown, tk->attrOf(0));
    if (!entity::ask(rt, "Continuati ? [D,N] : ", "D")) return;
  }
}

entity::EntityRef constantsEntity() {
  auto d = std::make_shared<entity::EntityDef>();
  d->alias = "cf";
  d->title = "Constante si functii";
  d->nameField = "DENUMIRE";
  d->noun = "constanta";
  d->opens = {"funi", "dict"};
  d->fields = constantFields();
  // A function's header: code, name, legal basis, argument and value.
  d->formFor = [](Runtime& rt, const FormMode&) {
    std::vector<FormField> all = constantFields();
    if (!isFunction(typeOf(rt))) return all;
    std::vector<FormField> header;
    for (FormField& f : all)
      if (f.field == "COD" || f.field == "DENUMIRE" || f.field == "TLEG" || f.field == "RARG" ||
          f.field == "RVAL")
        header.push_back(std::move(f));
    return header;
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
  d->afterInit = [](Runtime& rt) {
    Value t = rt.getVar("CF_TIPNOU");
    rt.setVar("CF_TIP", Value::chr(t.isText() && !t.str().empty() ? t.str() : "C"));
  };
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
  d->nameField = "CFIX";
  d->noun = "functie pe interval";
  d->fields = intervalFields();
  entity::BrowseColumn cod{"Cod functie ", "COD", {}, "", 1};
  cod.flags = "N";
  d->columns = {cod,
                {"Lim. inferioara", "ARGI", {}, "999999999999.99"},
                {"Lim. superioara", "ARGS", {}, "999999999999.99"},
                {"   Cota fixa   ", "CFIX", {}, "999999999999.99"},
                {"     Cota %    ", "CPRO", {}, "999.999"}};
  d->continuousAdd = true;
  d->logLockFirst = true;
  d->keyTaken = [](Runtime& rt, table::Table& t, std::uint32_t self) {
    int cod = t.fieldPos("COD"), li = t.fieldPos("ARGI");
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
    rt.setVar("FUNI_COD",
              Value::chr(code.substr(0, 12) +
                         std::string(12 - std::min<std::size_t>(12, code.size()), ' ')));
    std::vector<Interval> in = intervalsOf(rt, code);
    if (in.empty()) return;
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
    if (t && !currentFunction(rt).empty()) {
      std::string code = currentFunction(rt);
      code.resize(12, ' ');
      int cod = t->fieldPos("COD");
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
  auto def = std::make_shared<entity::EntityDef>(*constantsEntity());
  auto funi = intervalsEntity();
  // A function is viewed and edited with its intervals in two windows.
  std::weak_ptr<const entity::EntityDef> self = def;
  def->viewOther = [self, funi](Runtime& rt, const std::string&) {
    auto cf = self.lock();
    table::Table* t = cf ? entity::entityTable(rt, *cf) : nullptr;
    if (!t || t->eof() || !isFunction(trimBlanks(t->get(t->fieldPos("TIP")).str()))) return false;
    if (entity::readBuffer(rt, *cf)) (void)functionWindows(rt, *cf, *funi);
    return true;
  };
  def->editOther = [self, funi](Runtime& rt, const std::string&) -> std::optional<bool> {
    auto cf = self.lock();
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
    currentFunction(rt) = a[0].str();
    std::vector<Value> args{Value::chr(a[1].str()), Value::chr("r")};
    (void)rt.callFunction("OP_FUNI", args);
    return Value::logical(true);
  });
  // VF_FUNI(code + limit "15.2", @fixed amount, @counter): the exact interval.
  reg.addCallable("VF_FUNI", [](Runtime& rt, Args& a) {
    std::string key = a[0].str();
    std::string code = key.substr(0, 12);
    double lower = key.size() > 12 ? std::atof(key.substr(12).c_str()) : 0;
    for (const Interval& i : intervalsOf(rt, code))
      if (roundDecimal(i.li, 2) == roundDecimal(lower, 2)) {
        a.setRef(1, Value::num(i.cf, 15, 2));
        return Value::logical(true);
      }
    a.setRef(1, Value::num(0, 15, 2));
    return Value::logical(false);
  });
  reg.addCallable("FUNI_CALC", [](Runtime& rt, Args& a) {
    calculations(rt, a.count() ? a[0].str() : currentFunction(rt));
    return Value::logical(true);
  });
  // FUNI_COTAHLP: the fixed amount the previous interval gives at LI.
  reg.addCallable("FUNI_COTAHLP", [](Runtime& rt, Args&) {
    ui::Toolkit* tk = entity::toolkitOf(rt);
    if (!tk) return Value::logical(false);
    std::string error;
    Value v = cofct(rt, rt.getVar("FUNI_COD"), rt.getVar("FUNI_ARGI"), &error);
    OptionRequest req;
    req.palette = "HELP";
    req.lines = {"Cota fixa calculata pe baza",
                 "  intervalului precedent:  ", formatNumber(v.num(), 15, 2),
                 "        Acceptati ?       "};
    req.buttons = {"Da", "Nu"};
    if (!coreScreen(rt).optionWindow || coreScreen(rt).optionWindow(req) != 1)
      return Value::logical(false);
    ui::handBack(*tk, trimBlanks(formatNumber(v.num(), 15, 2)), false);
    return Value::logical(true);
  });
}

}  // namespace qv::reference
