// The browse and form windows as formulas and scripts build and run them:
// H_NEWFCOLUMN, H_NEWFILEWINDOW, RUNFILEWINDOW and the HF_ moves of
// browses; H_NEWGET, H_NEWGETWINDOW, H_READ, H_SETGETSTATUS, H_SETNEXTGET,
// GETACTIVE, REFRESH, GET_MOVE_RC and __SETFORMAT of forms; the parts of the
// generic browse's row editor (BLD_CB, BLD_GET, MODIFL) and of the file
// chooser (READDIR, TITLE, RUNFMAN, NEWMZONE).
//
// Layer: ui. Windows are the window values of ui_runtime; fields are GET
// objects. An FColumn is the array of its ten slots, so callers read and
// change it by number. Code blocks are called as the toolkit calls the
// hooks they stand for: a column's data block without arguments, its match
// block with (value, filter), a field's validation block with (value,
// changed). After each run or move of a browse its slot 13 reads {alias,
// active column, highlight row (0: nothing to show), index order}.
#include <optional>
#include <string>
#include <vector>

#include "core/core_state.h"
#include "core/textutil.h"
#include "ui/bindings/formula_args.h"
#include "ui/bindings/native_block.h"
#include "ui/bindings/register_forms.h"
#include "ui/bindings/window_args.h"
#include "ui/browse/browse.h"
#include "ui/browse/tablebrowse.h"
#include "ui/form/form.h"
#include "ui/pickers/filemanager.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::ui {
namespace {

using namespace args;

// ---- Browse ----------------------------------------------------------------------

std::vector<FColumn> fcolumnsOf(Runtime& rt, const Value& list) {
  std::vector<FColumn> out;
  Runtime* r = &rt;
  for (const auto& c : itemsOf(list)) {
    Value data = at(c, 1), match = at(c, 4), f1 = at(c, 7);
    FColumn col = newFColumn(
        textOf(at(c, 0)), [r, data] { return data.isBlock() ? r->callBlock(data, {}) : Value(); },
        textOf(at(c, 2)), textOf(at(c, 3)), {}, textOf(at(c, 5)), optInt(at(c, 6)).value_or(0));
    if (match.isBlock())
      col.match = [r, match](const Value& v, const std::string& f) {
        return truthy(r->callBlock(match, {v, Value::chr(f)}));
      };
    if (f1.isBlock()) col.f1 = [r, f1, c](Toolkit&, FColumn&) { r->callBlock(f1, {c}); };
    out.push_back(std::move(col));
  }
  return out;
}

Value newFColumnFn(Runtime& rt, Args& a) {
  auto textOrNil = [](const Value& v) { return v.isNil() || v.isText(); };
  auto blockOrNil = [](const Value& v) { return v.isNil() || v.isBlock(); };
  bool ok = a[0].isText() && a[1].isBlock() && textOrNil(a[2]) && textOrNil(a[3]) &&
            blockOrNil(a[4]) && textOrNil(a[5]) && (a[6].isNil() || a[6].isNum()) &&
            blockOrNil(a[7]) && blockOrNil(a[8]);
  if (!ok) {
    const char* msg = "Parametrii obiectului FColumn incorecti";
    if (Toolkit* tk = uiOf(rt)) tk->fatal(2, msg);
    return rt.raise(ErrorKind::User, 2, msg, "H_NEWFCOLUMN");
  }
  return Value::array({a[0], a[1], a[2], a[3], a[4], a[5].isNil() ? Value::chr("") : a[5], a[6],
                       a[7], Value::num(0), a[8]});
}

Value newFileWindowFn(Runtime& rt, Args& a) {
  Toolkit* tk = uiOf(rt);
  if (!tk) return noUi(rt, "H_NEWFILEWINDOW");
  CoreState& s = coreState(rt);
  const Value& s13 = a[8];
  std::string alias = textOf(at(s13, 0));
  int area = alias.empty() ? s.areas.current() : s.areas.areaOf(alias);
  table::Table* t = area > 0 ? s.areas.table(area) : nullptr;
  if (!t) {
    tk->mesErr(text::kNoTableOpen, 0);
    return Value();
  }
  if (auto order = optInt(at(s13, 3)); order && *order >= 0) t->setOrder(*order);
  WindowRef w = newFileWindow(*tk, textOf(a[0]), optInt(a[1]).value_or(1), optInt(a[2]),
                              optInt(a[3]), optInt(a[4]), optText(a[5]), a[6], fcolumnsOf(rt, a[7]),
                              *t, optInt(at(s13, 1)).value_or(1), optInt(at(s13, 2)).value_or(1));
  w->kindData = a[7].isArray() ? a[7] : Value::array(std::vector<Value>{});
  syncBrowse(*w, alias);
  RunHook run = w->run;
  w->run = [run, alias](Toolkit& k, Window& win) {
    Value r = run ? run(k, win) : Value();
    syncBrowse(win, alias);
    return r;
  };
  return windowValue(w);
}

// A move of w (or the active window) when it is a browse; else a beep.
template <void (*Move)(Toolkit&, Window&)>
Value browseMove(Runtime& rt, Args& a) {
  return onBrowse(rt, a, 0, "HF_", [](Toolkit& tk, Window& w) {
    Move(tk, w);
    return Value();
  });
}

Value refrPosFn(Runtime& rt, Args& a) {
  Toolkit* tk = uiOf(rt);
  if (!tk) return noUi(rt, "HF_REFRPOS");
  Window* w = browseArg(*tk, a[0]);
  auto rec = optInt(a[1]);
  if (!w) return Value();
  if (!rec || *rec < 0) {
    tk->beepKey();
    return Value();
  }
  hfRefrPos(*tk, *w, static_cast<std::uint32_t>(*rec));
  syncBrowse(*w);
  return Value();
}

// RUNFILEWINDOW(w, wMenuBar): with a menu bar the browse runs as the lower
// half of a table screen: Left and Right end it with nothing (the bar
// moves), Enter stabilises and ends it with true, and a mouse event on a
// command of the bar ends it with nothing and marks slot 35 "E".
Value runFileWindowFn(Runtime& rt, Args& a) {
  Toolkit* tk = uiOf(rt);
  if (!tk) return noUi(rt, "RUNFILEWINDOW");
  Window* w = windowArg(*tk, a[0]);
  if (!w || !w->has('f') || !w->run) {
    tk->beepKey();
    return Value();
  }
  WindowRef bar = windowOf(a[1]);
  if (!bar) return w->run(*tk, *w);
  struct InScreen {
    Window& w;
    InScreen(Window& b, const WindowRef& bar) : w(b) { setInTableScreen(w, true, bar); }
    ~InScreen() { setInTableScreen(w, false); }
  } scope(*w, bar);
  return w->run(*tk, *w);
}

// ---- Forms -------------------------------------------------------------------------

// A field as formulas hold it: f[n] reads slot 1 the name, 2 the row,
// 3 the column, 4 the picture and 5 the status; 2 and 3 may be written.
class GetObject : public ObjectData {
 public:
  explicit GetObject(GetRef g) : get(std::move(g)) {}
  std::string_view className() const override { return "GET"; }
  bool getSlot(long n, Value& out) const override {
    switch (n) {
      case 1:
        out = Value::chr(get->name());
        return true;
      case 2:
        out = Value::num(get->row);
        return true;
      case 3:
        out = Value::num(get->col);
        return true;
      case 4:
        out = Value::chr(get->pictureText());
        return true;
      case 5:
        out = Value::num(get->cargo.status);
        return true;
      default:
        return false;
    }
  }
  // The row and the column may be written (a form closing up the row of a
  // field left out); the rest is read only.
  bool setSlot(long n, const Value& v) override {
    if ((n != 2 && n != 3) || !v.isNum()) return false;
    int to = static_cast<int>(v.num());
    if (n == 2)
      get->moveBy(to - get->row, 0);
    else
      get->moveBy(0, to - get->col);
    return true;
  }
  GetRef get;
};

GetRef getOf(const Value& v) {
  if (!v.isObject()) return nullptr;
  auto* g = dynamic_cast<GetObject*>(v.objectRef().get());
  return g ? g->get : nullptr;
}

// The object formulas hold for field g of form w (its item list, slot 12),
// so that a field handed back compares equal to the one given; a new object
// for a field the list does not hold.
Value getValue(const Window* w, const GetRef& g) {
  if (!g) return Value();
  if (w)
    for (const auto& it : itemsOf(w->kindData))
      if (getOf(it) == g) return it;
  return Value::object(std::make_shared<GetObject>(g));
}

// A label {row, column, text or text block, picture}; null for anything else.
std::shared_ptr<SayItem> sayOf(Runtime& rt, const Value& it) {
  if (!it.isArray() || it.arrayRef()->items.size() != 4) return nullptr;
  Runtime* r = &rt;
  auto s = std::make_shared<SayItem>();
  s->row = optInt(at(it, 0)).value_or(0);
  s->col = optInt(at(it, 1)).value_or(0);
  Value text = at(it, 2);
  s->text = [r, text] { return text.isBlock() ? r->callBlock(text, {}) : text; };
  s->picture = textOf(at(it, 3));
  return s;
}

// H_NEWGET(nRow, nCol, bVar | cVarName, cName, cPicture, bValid, bWhen,
// aCargo): bVar is called with nothing to read and with the value to write;
// a name alone binds the memory variable of that name. aCargo gives the
// cargo's slots {help text, F1 block, error text, status, blind, dependents,
// computed value}: each dependent is a block giving a label array or a GET
// (nothing: skipped); the computed value is a block.
Value newGetFn(Runtime& rt, Args& a) {
  Runtime* r = &rt;
  Value var = a[2];
  std::string name = a[3].isText() ? a[3].str() : textOf(var);
  Get::Accessor acc;
  if (var.isBlock())
    acc = [r, var](const std::optional<Value>& v) {
      return v ? r->callBlock(var, {*v}) : r->callBlock(var, {});
    };
  else if (var.isText() && !var.str().empty())
    acc = [r, n = var.str()](const std::optional<Value>& v) {
      if (v) r->setVar(n, *v);
      return r->getVar(n);
    };
  else
    return rt.raise(ErrorKind::Argument, 1, "Variabila cimpului lipseste", "H_NEWGET");
  GetRef g = newGet(name, std::move(acc), optInt(a[0]).value_or(0), optInt(a[1]).value_or(0),
                    textOf(a[4]));
  if (Value valid = a[5]; valid.isBlock())
    g->postValidate = [r, valid](Get& f, bool changed) {
      return truthy(r->callBlock(valid, {f.varGet(), Value::logical(changed)}));
    };
  if (Value when = a[6]; when.isBlock())
    g->preValidate = [r, when](Get& f) { return truthy(r->callBlock(when, {f.varGet()})); };
  const Value& cargo = a[7];
  g->cargo.help = textOf(at(cargo, 0));
  if (Value f1 = at(cargo, 1); f1.isBlock())
    g->cargo.f1 = [r, f1](Toolkit&, Get& f) { r->callBlock(f1, {f.varGet()}); };
  if (auto e = optText(at(cargo, 2))) g->cargo.error = *e;
  if (auto st = optInt(at(cargo, 3)); st && *st >= kGetUnfilled && *st <= kGetLocked)
    g->cargo.status = *st;
  g->cargo.blind = truthy(at(cargo, 4));
  for (const Value& d : itemsOf(at(cargo, 5))) {
    if (!d.isBlock()) continue;
    g->cargo.dependents.push_back([r, d] {
      Value v = r->callBlock(d, {});
      Dependent dep;
      dep.field = getOf(v);
      if (!dep.field) dep.label = sayOf(*r, v);
      return dep;
    });
  }
  if (Value c = at(cargo, 6); c.isBlock())
    g->cargo.computed = [r, c] { return r->callBlock(c, {}); };
  return Value::object(std::make_shared<GetObject>(g));
}

// Labels are arrays of exactly four slots {row, column, text or text
// block, picture}; fields are GET objects; anything else is left out.
std::vector<FormItem> formItemsOf(Runtime& rt, const Value& list) {
  std::vector<FormItem> out;
  for (const auto& it : itemsOf(list)) {
    if (GetRef g = getOf(it))
      out.push_back(g);
    else if (auto s = sayOf(rt, it))
      out.push_back(std::move(s));
  }
  return out;
}

Value newGetWindowFn(Runtime& rt, Args& a) {
  Toolkit* tk = uiOf(rt);
  if (!tk) return noUi(rt, "H_NEWGETWINDOW");
  int start = a[8].isArray() ? optInt(at(a[8], 0)).value_or(1) : optInt(a[8]).value_or(1);
  WindowRef w =
      newGetWindow(*tk, textOf(a[0]), optInt(a[1]).value_or(0), optInt(a[2]).value_or(0),
                   optInt(a[3]).value_or(tk->maxRow() - 2), optInt(a[4]).value_or(tk->maxCol()),
                   optText(a[5]), a[6], formItemsOf(rt, a[7]), start);
  w->kindData = a[7].isArray() ? a[7] : Value::array(std::vector<Value>{});
  return windowValue(w);
}

Value readFn(Runtime& rt, Args& a) {
  Toolkit* tk = uiOf(rt);
  if (!tk) return noUi(rt, "H_READ");
  Window* w = windowArg(*tk, a[0]);
  if (!w || !w->has('g') || !formItems(*w)) {
    tk->beepKey();
    return Value::logical(false);
  }
  return readForm(*tk, *w);
}

Value setGetStatusFn(Runtime& rt, Args& a) {
  Toolkit* tk = uiOf(rt);
  if (!tk) return noUi(rt, "H_SETGETSTATUS");
  GetRef g = getOf(a[0]);
  Get* get = g ? g.get() : getActive(*tk);
  if (!get) return Value();
  return Value::num(setGetStatus(*tk, get, optInt(a[1]), truthy(a[2]), truthy(a[3])));
}

// H_SETNEXTGET(oGet): the field set as next before (nothing when none).
Value setNextGetFn(Runtime& rt, Args& a) {
  Toolkit* tk = uiOf(rt);
  if (!tk) return noUi(rt, "H_SETNEXTGET");
  GetRef prev = setNextGet(*tk, getOf(a[0]));
  return getValue(tk->activeWindow().get(), prev);
}

// GETACTIVE(oGet): the active field; a field of the active form given makes
// it the active one.
Value getActiveFn(Runtime& rt, Args& a) {
  Toolkit* tk = uiOf(rt);
  if (!tk) return noUi(rt, "GETACTIVE");
  WindowRef w = tk->activeWindow();
  Value was = w ? getValue(w.get(), formGet(*w, getActive(*tk))) : Value();
  if (GetRef g = getOf(a[0]); g && w && formGet(*w, g.get())) setActive(*tk, g.get());
  return was;
}

// REFRESH(oGet, oOrigin, @lValid).
Value refreshFn(Runtime& rt, Args& a) {
  Toolkit* tk = uiOf(rt);
  if (!tk) return noUi(rt, "REFRESH");
  GetRef g = getOf(a[0]), origin = getOf(a[1]);
  if (!g) return Value();
  bool valid = !a[2].isLogical() || a[2].logical();
  refreshDependents(*tk, *g, origin ? *origin : *g, valid);
  a.setRef(2, Value::logical(valid));
  return Value();
}

// GET_MOVE_RC(w, nRows, nCols).
Value moveRcFn(Runtime& rt, Args& a) {
  Toolkit* tk = uiOf(rt);
  if (!tk) return noUi(rt, "GET_MOVE_RC");
  if (Window* w = windowArg(*tk, a[0]))
    moveFormBy(*w, optInt(a[1]).value_or(0), optInt(a[2]).value_or(0));
  return Value();
}

// __SETFORMAT(b): the block run at the start of every read; nothing clears
// it. The block runs in the runtime its toolkit is bound to when the read
// starts (none once that runtime is gone).
Value setFormatFn(Runtime& rt, Args& a) {
  Toolkit* tk = uiOf(rt);
  if (!tk) return noUi(rt, "__SETFORMAT");
  Value b = a[0];
  if (b.isBlock())
    setFormat(*tk, [tk, b] {
      if (Runtime* r = runtimeOf(*tk)) r->callBlock(b, {});
    });
  else
    setFormat(*tk, {});
  return Value();
}

// ---- The generic browse's row editor --------------------------------------------

// BLD_CB(cField): a block giving the field's value in the current record of
// the current work area (nothing when the table has no such field).
Value bldCbFn(Runtime&, Args& a) {
  std::string f = upperAscii(trimBlanks(textOf(a[0])));
  return nativeBlock(
      [f](Runtime& rt, std::vector<Value>&) {
        table::Table* t = coreState(rt).areas.table();
        int pos = t ? t->fieldPos(f) : 0;
        return pos ? t->get(pos) : Value();
      },
      "{|| " + f + "}");
}

// The column entries as formulas hold them, completed in place to
// {field, heading, mode, edit value}.
bool completeInPlace(Runtime& rt, const Value& list, std::vector<TableColumn>* cols) {
  table::Table* t = coreState(rt).areas.table();
  if (!t || !completeColumns(list, *t, cols)) return false;
  if (!list.isArray()) return true;
  auto& items = list.arrayRef()->items;
  for (std::size_t i = 0; i < items.size() && i < cols->size(); ++i) {
    const TableColumn& c = (*cols)[i];
    Value full = Value::array({Value::chr(c.field), Value::chr(c.heading),
                               Value::chr(std::string(1, c.mode)), at(items[i], 3)});
    if (items[i].isArray()) {
      auto& e = items[i].arrayRef()->items;
      e.resize(4);
      for (std::size_t k = 0; k < 3; ++k) e[k] = at(full, k);
    } else {
      items[i] = full;
    }
  }
  return true;
}

// BLD_GET(i, wBrowse, aColumns): bound to aColumns[i][4].
Value bldGetFn(Runtime& rt, Args& a) {
  Toolkit* tk = uiOf(rt);
  if (!tk) return noUi(rt, "BLD_GET");
  WindowRef w = windowOf(a[1]);
  std::vector<TableColumn> cols;
  int i = optInt(a[0]).value_or(0);
  if (!w || !completeInPlace(rt, a[2], &cols) || i < 1 || i > static_cast<int>(cols.size()) ||
      !a[2].isArray())
    return Value();
  Value entry = at(a[2], static_cast<std::size_t>(i - 1));
  Get::Accessor acc = [entry](const std::optional<Value>& v) {
    auto& e = entry.arrayRef()->items;
    if (v) e[3] = *v;
    return e[3];
  };
  return Value::object(std::make_shared<GetObject>(
      buildRowGet(*tk, i, *w, cols[static_cast<std::size_t>(i - 1)], std::move(acc))));
}

// MODIFL(wBrowse, aColumns): the row editor over the highlighted row; the
// edit values are left in aColumns[i][4].
Value modiflFn(Runtime& rt, Args& a) {
  Toolkit* tk = uiOf(rt);
  if (!tk) return noUi(rt, "MODIFL");
  WindowRef w = windowOf(a[0]);
  table::Table* t = coreState(rt).areas.table();
  std::vector<TableColumn> cols;
  if (!w || !t || !completeInPlace(rt, a[1], &cols)) return Value::logical(false);
  bool ran = modifyRow(*tk, *w, *t, cols, runEditPath(rt));
  if (a[1].isArray()) {
    auto& items = a[1].arrayRef()->items;
    for (std::size_t i = 0; i < items.size() && i < cols.size(); ++i)
      if (items[i].isArray()) items[i].arrayRef()->items[3] = cols[i].edit;
  }
  return Value::logical(ran);
}

// ---- The file chooser's parts ------------------------------------------------------

Value readDirFn(Runtime& rt, Args& a) {
  Toolkit* tk = uiOf(rt);
  if (!tk) return noUi(rt, "READDIR");
  if (WindowRef w = windowOf(a[0])) fileManReadDir(*tk, *w);
  return Value();
}
Value titleFn(Runtime& rt, Args& a) {
  WindowRef w = windowOf(a[0]);
  (void)rt;
  return Value::chr(w ? fileManTitle(*w) : std::string());
}
Value runFManFn(Runtime& rt, Args& a) {
  Toolkit* tk = uiOf(rt);
  if (!tk) return noUi(rt, "RUNFMAN");
  WindowRef w = windowOf(a[0]);
  return w ? fileManRun(*tk, *w) : Value();
}
Value newMZoneFn(Runtime& rt, Args& a) {
  Toolkit* tk = uiOf(rt);
  if (!tk) return noUi(rt, "NEWMZONE");
  std::vector<Value> out;
  for (const auto& z : fileManZones(*tk, zonesOf(a[0]))) out.push_back(zoneValue(z));
  return Value::array(std::move(out));
}

}  // namespace

void registerFormWindowFunctions(Registry& reg) {
  reg.add("H_NEWFCOLUMN", &newFColumnFn, 0, 9);
  reg.add("H_NEWFILEWINDOW", &newFileWindowFn, 0, 9);
  reg.add("RUNFILEWINDOW", &runFileWindowFn, 0, 2);
  reg.add("HF_HOME", &browseMove<&hfHome>, 0, 2);
  reg.add("HF_END", &browseMove<&hfEnd>, 0, 2);
  reg.add("HF_UP", &browseMove<&hfUp>, 0, 2);
  reg.add("HF_DOWN", &browseMove<&hfDown>, 0, 2);
  reg.add("HF_PAGEUP", &browseMove<&hfPageUp>, 0, 2);
  reg.add("HF_PAGEDOWN", &browseMove<&hfPageDown>, 0, 2);
  reg.add("HF_REFRALL", &browseMove<&hfRefrAll>, 0, 2);
  reg.add("HF_REFRCURRENT", &browseMove<&hfRefrCurrent>, 0, 2);
  reg.add("HF_SUMCOL", &browseMove<&hfSumCol>, 0, 1);
  reg.add("HF_NUMCOL", &browseMove<&hfNumCol>, 0, 1);
  reg.add("HF_REFRPOS", &refrPosFn, 2, 3);
  reg.add("H_NEWGET", &newGetFn, 3, 8);
  reg.add("H_NEWGETWINDOW", &newGetWindowFn, 0, 9);
  reg.add("H_READ", &readFn, 0, 1);
  reg.add("H_SETGETSTATUS", &setGetStatusFn, 0, 4);
  reg.add("H_SETNEXTGET", &setNextGetFn, 0, 1);
  reg.add("GETACTIVE", &getActiveFn, 0, 1);
  reg.add("REFRESH", &refreshFn, 1, 3);
  reg.add("GET_MOVE_RC", &moveRcFn, 3, 3);
  reg.add("__SETFORMAT", &setFormatFn, 0, 1);
  reg.add("BLD_CB", &bldCbFn, 1, 1);
  reg.add("BLD_GET", &bldGetFn, 3, 3);
  reg.add("MODIFL", &modiflFn, 2, 2);
  reg.add("READDIR", &readDirFn, 1, 1);
  reg.add("TITLE", &titleFn, 1, 1);
  reg.add("RUNFMAN", &runFManFn, 1, 1);
  reg.add("NEWMZONE", &newMZoneFn, 1, 1);
}

}  // namespace qv::ui
