// Formula bindings of the forms' and pop-ups' tools (see register_uitools.h).
#include "scripts/bindings/register_uitools.h"

#include <map>

#include "scripts/optools/menu.h"
#include "scripts/uitools/annex.h"
#include "scripts/uitools/filedialog.h"
#include "scripts/uitools/forms.h"
#include "ui/bindings/formula_args.h"
#include "ui/form/form.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::scripts {

namespace {

using namespace ui::args;

// Lets formulas use the form, record window and pop-up tools by translating between formula values
// and live toolkit objects. Fields and labels are matched by the address of their shared object or
// array: liveItems pairs the values a form was built from with the items it holds, and itemsArg
// and fieldArg look arguments up there. Commands go the other way, as commandBlock wraps one in a
// native block that formulas can keep and call. Handlers that need a screen fetch the toolkit
// first and return through noUi when there is none.
class NativeBlock final : public BlockData {
 public:
  NativeBlock(std::function<Value(Runtime&)> fn, std::string text)
      : fn_(std::move(fn)), text_(std::move(text)) {}
  Value call(Runtime& rt, std::vector<Value>&) override { return fn_(rt); }
  std::string_view text() const override { return text_; }

 private:
  std::function<Value(Runtime&)> fn_;
  std::string text_;
};

// The identity of a list element: its shared array or object.
const void* identity(const Value& v) {
  // Two lists with equal contents have different addresses, so only the very array or object the
  // form was built from matches. Other values have no identity and give null.
  if (v.isArray()) return v.arrayRef().get();
  if (v.isObject()) return v.objectRef().get();
  return nullptr;
}

bool isField(const Value& v) {
  return v.isObject() && v.objectRef()->className() == "GET";
}
// The length is the whole test: {1, 2, 'Cod', NIL} is a label, the same list without its last
// element is not.
bool isLabel(const Value& v) {
  return v.isArray() && v.arrayRef()->items.size() == 4;
}

// The live items of a form window by the identity of the formula values it
// was built from (fields and labels, in the order the form keeps them).
std::map<const void*, ui::FormItem> liveItems(ui::Window& w) {
  std::map<const void*, ui::FormItem> out;
  std::vector<ui::FormItem>* items = ui::formItems(w);
  if (!items) return out;
  // Counts live items only. Values that are neither field nor label are passed over without
  // advancing it, so {field, NIL, label} pairs with items 0 and 1. This relies on the form keeping
  // its items in the order of the values.
  std::size_t i = 0;
  for (const Value& v : itemsOf(w.kindData)) {
    if (!isField(v) && !isLabel(v)) continue;
    if (i >= items->size()) break;
    // If the same value occurs twice the first item stays in the map, yet the index still moves
    // on, so later pairs remain aligned.
    out.emplace(identity(v), (*items)[i++]);
  }
  return out;
}

// The form a tool serves: the window given, else the active one, else the
// current one, when it is a form.
ui::WindowRef formWindow(ui::Toolkit& tk, const Value& given = Value()) {
  // The first candidate that is a form wins. A given window that is no form is therefore passed
  // over in favour of the active or current one.
  for (ui::WindowRef w : {ui::windowOf(given), tk.activeWindow(), tk.currentWindow()})
    if (w && w->has('g') && ui::formItems(*w)) return w;
  return nullptr;
}

// A label list of no form: drawn from its own values.
ui::FormItem labelOf(Runtime& rt, const Value& v) {
  auto s = std::make_shared<ui::SayItem>();
  s->row = optInt(at(v, 0)).value_or(0);
  s->col = optInt(at(v, 1)).value_or(0);
  Value text = at(v, 2);
  Runtime* r = &rt;
  // Text given as a block is called whenever the label's text is asked for, so the label follows
  // changing data. The closure keeps its own copy of the value but only a pointer to the Runtime.
  s->text = [r, text] { return text.isBlock() ? r->callBlock(text, {}) : text; };
  s->picture = textOf(at(v, 3));
  return s;
}

// The items a tool is given: a form window (its items), a list of fields
// and labels, or nothing (the form being read).
std::vector<ui::FormItem> itemsArg(Runtime& rt, ui::Toolkit& tk, const Value& arg) {
  // Without a form the result is empty, even for a list made up of labels alone.
  ui::WindowRef w = formWindow(tk, arg);
  if (!w) return {};
  // NIL or a window stands for all items of the form found above; any other value that is not an
  // array gives none.
  if (!arg.isArray())
    return ui::windowOf(arg) || arg.isNil() ? *ui::formItems(*w) : std::vector<ui::FormItem>{};
  std::map<const void*, ui::FormItem> live = liveItems(*w);
  std::vector<ui::FormItem> out;
  for (const Value& v : itemsOf(arg)) {
    auto found = live.find(identity(v));
    // The live item is preferred, so the tool acts on what the form shows. An unmatched label is
    // built from its own values, while an unmatched field is left out.
    if (found != live.end() && identity(v))
      out.push_back(found->second);
    else if (isLabel(v))
      out.push_back(labelOf(rt, v));
  }
  return out;
}

// Keeps the fields in their order and drops the labels, which hold nothing to validate.
std::vector<ui::GetRef> fieldsOf(const std::vector<ui::FormItem>& items) {
  std::vector<ui::GetRef> out;
  for (const ui::FormItem& it : items)
    if (const auto* g = std::get_if<ui::GetRef>(&it)) out.push_back(*g);
  return out;
}

// Gives null when no form is open, when the value is not a field, or when the field does not
// belong to that form.
ui::GetRef fieldArg(ui::Toolkit& tk, const Value& v) {
  ui::WindowRef w = formWindow(tk);
  if (!w || !isField(v)) return nullptr;
  std::map<const void*, ui::FormItem> live = liveItems(*w);
  auto found = live.find(identity(v));
  if (found == live.end()) return nullptr;
  const auto* g = std::get_if<ui::GetRef>(&found->second);
  return g ? *g : nullptr;
}

// The command is copied into the closure, so the block stays usable after the list it came from is
// gone. Calling the block runs f10Exec directly; the text is merely what the block shows as its
// source.
Value commandBlock(const ListedCommand& cmd) {
  return nativeBlock([cmd](Runtime& r) { return Value::logical(f10Exec(r, cmd)); },
                     "{|| F10_EXEC(" + cmd.code + ")}");
}

// An array lists the buttons as {text, text, active}, and the active member keeps its default
// unless the third element is a logical. Any other value is read as a yes or no that selects
// between the ready-made sets.
std::vector<ui::Toolkit::Button> buttonsArg(const Value& v) {
  if (!v.isArray()) return recordWindowButtons(truthy(v));
  std::vector<ui::Toolkit::Button> out;
  for (const Value& b : itemsOf(v)) {
    ui::Toolkit::Button button{textOf(at(b, 0)), textOf(at(b, 1))};
    if (Value active = at(b, 2); active.isLogical()) button.active = active.logical();
    out.push_back(std::move(button));
  }
  return out;
}

}  // namespace

Value nativeBlock(std::function<Value(Runtime&)> fn, std::string text) {
  return Value::block(std::make_shared<NativeBlock>(std::move(fn), std::move(text)));
}

void registerUiToolFunctions(Runtime& rt) {
  Registry& reg = rt.registry();

  // ---- User-command pop-ups -------------------------------------------------------
  reg.add(
         "X_READIEF10",
         +[](Runtime& r, Args& a) {
           std::vector<Value> entries;
           // When asked for, the list opens with an empty entry that has no block, so the user can
           // pick "none". It has four elements like the command entries, which keeps the shape
           // uniform.
           if (truthy(a[2]))
             entries.push_back(Value::array({Value::chr(""), Value(), Value(), Value()}));
           for (const ListedCommand& cmd : userCommands(r, textOf(a[0]), textOf(a[1])))
             entries.push_back(
                 Value::array({Value::chr(cmd.name), commandBlock(cmd), Value(), Value()}));
           return Value::array(std::move(entries));
         },
         2, 3)
      .scriptsOnly();
  reg.add(
         "BLD_OPBLOCK",
         +[](Runtime&, Args& a) { return commandBlock(listedCommandOf(a[0], a[1])); }, 1, 2)
      .scriptsOnly();

  // ---- Path fields and forms ------------------------------------------------------
  reg.add(
      "X_GPATHHELP",
      +[](Runtime& r, Args& a) {
        ui::Toolkit* tk = ui::uiOf(r);
        if (!tk) return noUi(r, "X_GPATHHELP");
        // Reports only whether a path was chosen; the path itself is not returned.
        return Value::logical(!pathHelp(*tk, textOf(a[0])).empty());
      },
      0, 1);
  reg.add(
      "X_REVALID",
      +[](Runtime& r, Args& a) {
        ui::Toolkit* tk = ui::uiOf(r);
        if (!tk) return noUi(r, "X_REVALID");
        (void)revalidateFields(*tk, fieldsOf(itemsArg(r, *tk, a[0])));
        // The outcome of the validation is dropped, so .T. means that the tool ran, not that the
        // fields are valid.
        return Value::logical(true);
      },
      0, 1);
  reg.add(
      "X_REFRESH",
      +[](Runtime& r, Args& a) {
        ui::Toolkit* tk = ui::uiOf(r);
        if (!tk) return noUi(r, "X_REFRESH");
        (void)refreshItems(*tk, itemsArg(r, *tk, a[0]));
        return Value::logical(true);
      },
      0, 1);
  reg.add(
      "X_RUNMEMOINGET",
      +[](Runtime& r, Args& a) {
        ui::Toolkit* tk = ui::uiOf(r);
        if (!tk) return noUi(r, "X_RUNMEMOINGET");
        // The flag goes in and out: runMemoInGet works on this local copy, which is then written
        // back to the second argument.
        std::string flag = textOf(a[1]);
        (void)runMemoInGet(*tk, ui::windowOf(a[0]), flag, fieldArg(*tk, a[2]));
        a.setRef(1, Value::chr(flag));
        return Value::logical(true);
      },
      3, 3);
  reg.add(
      "X_READVWK",
      +[](Runtime& r, Args& a) {
        ui::Toolkit* tk = ui::uiOf(r);
        if (!tk) return noUi(r, "X_READVWK");
        ui::WindowRef w = ui::windowOf(a[0]);
        // An argument that is no window falls back to the active one, so X_READVWK() can be called
        // with no arguments.
        if (!w) w = tk->activeWindow();
        return Value::num(readRecordWindowKey(*tk, w, buttonsArg(a[1])));
      },
      0, 2);

  // ---- Annex listing ----------------------------------------------------------------
  reg.add(
      "LIST_ANEXE",
      +[](Runtime& r, Args& a) {
        ui::Toolkit* tk = ui::uiOf(r);
        if (!tk) return noUi(r, "LIST_ANEXE");
        // Starts with the caller's text and is written back whether or not the listing succeeded,
        // so without a new message the old text returns.
        std::string error = textOf(a[1]);
        bool listed = listAnnexes(r, *tk, textOf(a[0]), error);
        a.setRef(1, Value::chr(error));
        return Value::logical(listed);
      },
      1, 2);
}

}  // namespace qv::scripts
