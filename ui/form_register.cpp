// The browse and form windows as formulas and scripts build and run them:
// H_NEWFCOLUMN, H_NEWFILEWINDOW, RUNFILEWINDOW and the HF_ moves of
// browses; H_NEWGET, H_NEWGETWINDOW, H_READ and H_SETGETSTATUS of forms.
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
#include "ui/browse.h"
#include "ui/form.h"
#include "ui/formula_args.h"
#include "ui/register_forms.h"
#include "ui/tablebrowse.h"
#include "ui/ui_runtime.h"

namespace qv::ui {
namespace {

using namespace args;

Window* windowArg(Toolkit& tk, const Value& v) {
  WindowRef w = windowOf(v);
  return w ? w.get() : tk.activeWindow().get();
}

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

// Slot 13 as formulas read it, and the typed filters back into slot 6 of
// the column records of slot 12.
void syncBrowse(Window& w, const std::string& alias) {
  BrowseInfo b = browseInfo(w);
  w.kindInOut =
      Value::array({alias.empty() ? Value() : Value::chr(alias), Value::num(b.activeColumn),
                    Value::num(b.record ? b.highlight : 0), Value::num(b.order)});
  auto* cols = browseColumns(w);
  const auto& recs = itemsOf(w.kindData);
  if (!cols) return;
  for (std::size_t i = 0; i < cols->size() && i < recs.size(); ++i)
    if (recs[i].isArray() && recs[i].arrayRef()->items.size() > 5)
      recs[i].arrayRef()->items[5] = Value::chr((*cols)[i].filter);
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
  Toolkit* tk = uiOf(rt);
  if (!tk) return noUi(rt, "HF_");
  Window* w = windowArg(*tk, a[0]);
  if (!w || !w->has('f') || !browseColumns(*w)) {
    tk->beepKey();
    return Value();
  }
  Move(*tk, *w);
  syncBrowse(*w, textOf(at(w->kindInOut, 0)));
  return Value();
}

Value refrPosFn(Runtime& rt, Args& a) {
  Toolkit* tk = uiOf(rt);
  if (!tk) return noUi(rt, "HF_REFRPOS");
  Window* w = windowArg(*tk, a[0]);
  auto rec = optInt(a[1]);
  if (!w || !w->has('f') || !browseColumns(*w) || !rec || *rec < 0) {
    tk->beepKey();
    return Value();
  }
  hfRefrPos(*tk, *w, static_cast<std::uint32_t>(*rec));
  syncBrowse(*w, textOf(at(w->kindInOut, 0)));
  return Value();
}

Value runFileWindowFn(Runtime& rt, Args& a) {
  Toolkit* tk = uiOf(rt);
  if (!tk) return noUi(rt, "RUNFILEWINDOW");
  Window* w = windowArg(*tk, a[0]);
  if (!w || !w->has('f') || !w->run) {
    tk->beepKey();
    return Value();
  }
  return w->run(*tk, *w);
}

// ---- Forms -------------------------------------------------------------------------

// A field as formulas hold it: f[n] reads slot 1 the name, 2 the row,
// 3 the column, 4 the picture and 5 the status.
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
  GetRef get;
};

GetRef getOf(const Value& v) {
  if (!v.isObject()) return nullptr;
  auto* g = dynamic_cast<GetObject*>(v.objectRef().get());
  return g ? g->get : nullptr;
}

// H_NEWGET(nRow, nCol, bVar | cVarName, cName, cPicture, bValid, bWhen,
// aCargo): bVar is called with nothing to read and with the value to write;
// a name alone binds the memory variable of that name. aCargo gives the
// cargo's first slots {help text, F1 block, error text, status, blind}.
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
  return Value::object(std::make_shared<GetObject>(g));
}

// Labels are arrays of exactly four slots {row, column, text or text
// block, picture}; fields are GET objects; anything else is left out.
std::vector<FormItem> formItemsOf(Runtime& rt, const Value& list) {
  std::vector<FormItem> out;
  Runtime* r = &rt;
  for (const auto& it : itemsOf(list)) {
    if (GetRef g = getOf(it)) {
      out.push_back(g);
      continue;
    }
    if (!it.isArray() || it.arrayRef()->items.size() != 4) continue;
    auto s = std::make_shared<SayItem>();
    s->row = optInt(at(it, 0)).value_or(0);
    s->col = optInt(at(it, 1)).value_or(0);
    Value text = at(it, 2);
    s->text = [r, text] { return text.isBlock() ? r->callBlock(text, {}) : text; };
    s->picture = textOf(at(it, 3));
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
  Get* get = g ? g.get() : getActive();
  if (!get) return Value();
  return Value::num(setGetStatus(*tk, get, optInt(a[1]), truthy(a[2]), truthy(a[3])));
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
}

}  // namespace qv::ui
