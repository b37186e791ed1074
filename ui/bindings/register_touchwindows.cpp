// Registration of the touch windows.
//
// Layer: ui. See register_supptouch.h.
//
// A touch object reads and writes its slots by number:
//    1 comp        2 denum       3 tip          4 ord         5 otext
//    6 blocat      7 caroiaj     8 culoare      9 sus        10 stanga
//   11 jos        12 dreapta    13 cheie       14 cheie_explicatie
//   15 accesare   16 actiune    17 validare    18 cargo      19 pWin
//   20 nActiv (a list's active row; setting it runs the action)
//   21 format (an edit field's picture)        22 sTitle (a list's title)
// otext of an edit field is its value; written from a formula, the field
// shows it at once. Slots 15..17 read as blocks {|wthis, othis| ...}. The
// description table's formulas are compiled as blocks of wthis and othis.
//
// Sections: touch objects, touch windows, registration.
#include <memory>
#include <string>
#include <vector>

#include "core/core_state.h"
#include "core/tables.h"
#include "platform/value/text.h"
#include "ui/bindings/formula_args.h"
#include "ui/bindings/native_block.h"
#include "ui/bindings/register_supptouch.h"
#include "ui/desk/calculator.h"
#include "ui/toolkit/ui_runtime.h"
#include "ui/touch/touch.h"

namespace qv::ui {
namespace {

using namespace args;

// ---- Touch objects ---------------------------------------------------------------------

const char* typeName(TouchType t) {
  switch (t) {
    case TouchType::Edit:
      return "Edit ";
    case TouchType::Grid:
      return "Grid1";
    case TouchType::Label:
      return "TextL";
    default:
      return "Buton";
  }
}

// An object of a touch window as formulas hold it: its own copy until a
// window takes it, then the window's object at the same place.
class TouchValue : public ObjectData {
 public:
  TouchValue(TouchObject o, Toolkit* tk)
      : own_(std::make_shared<TouchObject>(std::move(o))), tk_(tk) {}
  TouchValue(const WindowRef& w, std::size_t index, Toolkit* tk)
      : win_(w), index_(index), tk_(tk) {}
  std::string_view className() const override { return "HT_OBJECT"; }

  void attach(const WindowRef& w, std::size_t index, Toolkit* tk) {
    win_ = w;
    index_ = index;
    tk_ = tk;
    own_.reset();
  }
  TouchObject* object() const {
    if (own_) return own_.get();
    WindowRef w = win_.lock();
    auto* objs = w ? touchObjects(*w) : nullptr;
    return objs && index_ < objs->size() ? &(*objs)[index_] : nullptr;
  }

  bool getSlot(long n, Value& out) const override;
  bool setSlot(long n, const Value& v) override;

 private:
  std::shared_ptr<TouchObject> own_;
  std::weak_ptr<Window> win_;
  std::size_t index_ = 0;
  Toolkit* tk_ = nullptr;
};

TouchValue* touchValueOf(const Value& v) {
  return v.isObject() ? dynamic_cast<TouchValue*>(v.objectRef().get()) : nullptr;
}
Value objectValue(Toolkit* tk, Window& w, TouchObject& o) {
  if (auto* objs = touchObjects(w))
    for (std::size_t i = 0; i < objs->size(); ++i)
      if (&(*objs)[i] == &o)
        return Value::object(std::make_shared<TouchValue>(w.shared_from_this(), i, tk));
  return Value::object(std::make_shared<TouchValue>(o, tk));
}

// A callback as formulas see it, and a formula block as the window calls it.
Value callbackBlock(TouchCallback cb) {
  if (!cb) return Value();
  return nativeBlock(
      [cb](Runtime&, std::vector<Value>& x) {
        WindowRef w = windowOf(argOf(x, 0));
        TouchValue* o = touchValueOf(argOf(x, 1));
        TouchObject* obj = o ? o->object() : nullptr;
        return Value::logical(w && obj && cb(*w, *obj));
      },
      "{|wthis, othis| ...}");
}
TouchCallback blockCallback(Runtime& rt, const Value& block) {
  if (!block.isBlock()) return nullptr;
  Runtime* r = &rt;
  return [r, block](Window& w, TouchObject& o) {
    Value res =
        r->callBlock(block, {windowValue(w.shared_from_this()), objectValue(uiOf(*r), w, o)});
    return !res.isLogical() || res.logical();
  };
}

Value linesValue(const std::vector<std::string>& lines) {
  std::vector<Value> out;
  for (const auto& l : lines) out.push_back(Value::chr(l));
  return Value::array(std::move(out));
}

bool TouchValue::getSlot(long n, Value& out) const {
  TouchObject* o = object();
  if (!o) return false;
  switch (n) {
    case 1:
      out = Value::chr(o->comp);
      break;
    case 2:
      out = Value::chr(o->name);
      break;
    case 3:
      out = Value::chr(typeName(o->type));
      break;
    case 4:
      out = Value::num(o->order);
      break;
    case 5:
      out = o->type == TouchType::Edit ? o->value : linesValue(o->text);
      break;
    case 6:
      out = Value::logical(o->locked);
      break;
    case 7:
      out = Value::logical(o->framed);
      break;
    case 8:
      out = Value::num(o->colour);
      break;
    case 9:
      out = Value::num(o->top);
      break;
    case 10:
      out = Value::num(o->left);
      break;
    case 11:
      out = Value::num(o->bottom);
      break;
    case 12:
      out = Value::num(o->right);
      break;
    case 13:
      out = Value::num(o->hotKey);
      break;
    case 14:
      out = Value::chr(o->keyHelp);
      break;
    case 15:
      out = callbackBlock(o->access);
      break;
    case 16:
      out = callbackBlock(o->action);
      break;
    case 17:
      out = callbackBlock(o->validate);
      break;
    case 18:
      out = o->cargo;
      break;
    case 19:
      out = own_ ? Value() : windowValue(win_.lock());
      break;
    case 20:
      out = Value::num(o->activeRow);
      break;
    case 21:
      out = Value::chr(o->format);
      break;
    case 22:
      out = Value::chr(o->title);
      break;
    default:
      return false;
  }
  return true;
}

// Written slots: 2, 5, 6, 8, 14, 18 and 20; the object shows the change at
// once when it stands in a window.
bool TouchValue::setSlot(long n, const Value& v) {
  TouchObject* o = object();
  if (!o) return false;
  WindowRef w = own_ ? nullptr : win_.lock();
  switch (n) {
    case 2:
      o->name = textOf(v);
      return true;
    case 5:
      if (o->type == TouchType::Edit) {
        o->value = v;
      } else {
        o->text.clear();
        for (const auto& l : itemsOf(v)) o->text.push_back(textOf(l));
      }
      break;
    case 6:
      o->locked = truthy(v);
      return true;
    case 8:
      o->colour = optInt(v).value_or(o->colour);
      break;
    case 14:
      o->keyHelp = textOf(v);
      return true;
    case 18:
      o->cargo = v;
      return true;
    case 20:
      if (w && tk_) {
        setActiveRow(*tk_, *w, *o, optInt(v).value_or(o->activeRow));
        return true;
      }
      o->activeRow = optInt(v).value_or(o->activeRow);
      return true;
    default:
      return false;
  }
  if (w && tk_) refreshObject(*tk_, *w, *o);
  return true;
}

// ---- Touch windows ----------------------------------------------------------------------

// HT_READTOUCHWDESCR(cAlias, cWindow): the table is used where it is open,
// else opened through the catalogue and closed again; the caller's area is
// given back either way.
Value readTouchDescrFn(Runtime& rt, Args& a) {
  CoreState& s = coreState(rt);
  std::string alias = trimBlanks(textOf(a[0]));
  int saved = s.areas.current();
  int area = s.areas.areaOf(alias);
  auto save = std::make_shared<ArrayData>();
  bool opened = false;
  if (!area) {
    if (!h_UseAlias(rt, {alias}, save.get(), "SR")) {
      s.areas.select(saved);
      return Value::array(std::vector<Value>{});
    }
    area = s.areas.current();
    opened = true;
  }
  std::vector<TouchObject> objs;
  if (table::Table* t = s.areas.table(area)) {
    auto compile = [&rt](const std::string& f) {
      return blockCallback(rt, rt.eval("{|wthis, othis| " + f + "}"));
    };
    objs = readTouchDescr(*t, alias, textOf(a[1]), compile);
  }
  if (opened) {
    std::vector<std::string> aliases{alias};
    h_CloseAlias(rt, &aliases, save.get());
  }
  s.areas.select(saved);
  std::vector<Value> out;
  for (auto& o : objs) out.push_back(Value::object(std::make_shared<TouchValue>(o, uiOf(rt))));
  return Value::array(std::move(out));
}

// H_NEWTOUCHW(cFlags, nTop, nLeft, nBottom, nRight, cTitle, xPalette,
// aObjects, aOptions): aOptions {no frame, calculator (true or a block),
// global hot keys}.
Value newTouchWFn(Runtime& rt, Args& a) {
  Toolkit* tk = uiOf(rt);
  if (!tk) return noUi(rt, "H_NEWTOUCHW");
  std::vector<TouchObject> objs;
  std::vector<TouchValue*> values;
  for (const auto& v : itemsOf(a[7]))
    if (TouchValue* tv = touchValueOf(v); tv && tv->object()) {
      objs.push_back(*tv->object());
      values.push_back(tv);
    }
  TouchOptions opt;
  opt.noFrame = truthy(at(a[8], 0));
  Value calc = at(a[8], 1);
  if (calc.isBlock()) {
    Runtime* r = &rt;
    opt.calculator = [r, calc](Toolkit&) { r->callBlock(calc, {}); };
  } else if (truthy(calc)) {
    opt.calculator = [](Toolkit& k) { calculator(k); };
  }
  opt.globalKeys = !at(a[8], 2).isLogical() || at(a[8], 2).logical();
  WindowRef w = newTouchWindow(*tk, textOf(a[0]), optInt(a[1]), optInt(a[2]), optInt(a[3]),
                               optInt(a[4]), optText(a[5]), a[6], std::move(objs), opt);
  for (std::size_t i = 0; i < values.size(); ++i) values[i]->attach(w, i, tk);
  w->kindData = a[7].isArray() ? a[7] : Value::array(std::vector<Value>{});
  return windowValue(w);
}

Window* touchWindow(Runtime& rt, const Value& v) {
  WindowRef w = windowOf(v);
  Toolkit* tk = uiOf(rt);
  Window* win = w ? w.get() : (tk ? tk->activeWindow().get() : nullptr);
  return win && touchObjects(*win) ? win : nullptr;
}

// RUNTOUCHW(w): the loop of a touch window already drawn.
Value runTouchWFn(Runtime& rt, Args& a) {
  Toolkit* tk = uiOf(rt);
  if (!tk) return noUi(rt, "RUNTOUCHW");
  Window* w = touchWindow(rt, a[0]);
  if (!w || !w->run) {
    tk->beepKey();
    return Value::logical(false);
  }
  return w->run(*tk, *w);
}

// H_REPAINTOBJECTS(w, lHover)
Value repaintObjectsFn(Runtime& rt, Args& a) {
  Toolkit* tk = uiOf(rt);
  if (!tk) return noUi(rt, "H_REPAINTOBJECTS");
  if (Window* w = touchWindow(rt, a[0])) repaintObjects(*tk, *w, truthy(a[1]));
  return Value();
}

// HT_GETOBJBYNAME(cComp, nKey, w)
Value objByNameFn(Runtime& rt, Args& a) {
  Window* w = touchWindow(rt, a[2]);
  if (!w) return Value();
  TouchObject* o = objectByName(*w, trimBlanks(textOf(a[0])), optInt(a[1]).value_or(0));
  return o ? objectValue(uiOf(rt), *w, *o) : Value();
}

}  // namespace

void registerTouchWindowFunctions(Registry& reg) {
  reg.add("HT_READTOUCHWDESCR", &readTouchDescrFn, 2, 2);
  reg.add("HT_GETOBJBYNAME", &objByNameFn, 1, 3);
  reg.add("H_NEWTOUCHW", &newTouchWFn, 0, 9);
  reg.add("RUNTOUCHW", &runTouchWFn, 0, 1);
  reg.add("H_REPAINTOBJECTS", &repaintObjectsFn, 0, 2);
}

}  // namespace qv::ui
