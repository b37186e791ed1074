// What the reference tables' definitions share.
//
// Layer: reference. See entity_parts.h.
#include "reference/entity_parts.h"

#include "core/textutil.h"
#include "entity/entity_lists.h"
#include "entity/record/buffer.h"
#include "entity/screen_parts.h"
#include "platform/formula/registry.h"
#include "platform/term/keys.h"
#include "reference/table_scope.h"
#include "ui/bindings/window_args.h"
#include "ui/browse/browse.h"
#include "ui/form/form.h"
#include "ui/menu/menu.h"
#include "ui/toolkit/texts.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::reference {

// Supplies the behaviour that reference-table definitions plug into their forms, browses and
// formula registry. Validators and key actions are returned as closures that run later, so they
// hold copies of their headings, names and messages. The chapter keys and the formula binding both
// end in chapterMove, which sets two column filters and then refreshes the browse. Functions that
// touch the screen take the toolkit from the Runtime and give up when there is none. The
// application's name and code come from public variables, with fixed fallbacks.
std::function<std::string(Runtime&, const Value&)> keyValidation(const std::string& alias,
                                                                 const std::string& keyField,
                                                                 const std::string& empty,
                                                                 const std::string& exists) {
  return [=](Runtime& rt, const Value& v) -> std::string {
    // An empty answer accepts the value; a text is the refusal to show.
    if (rt.getVar("X_OPER").str() != "A") return "";
    if (trimBlanks(v.str()).empty()) return empty;
    TableScope ts(rt, alias, 1);
    table::Table* t = ts.table();
    if (!t) return "";
    // Stored keys are compared at full field width, so the typed text is padded the same way
    // first.
    std::string key = entity::padKey(*t, keyField, v.str());
    int pos = t->fieldPos(keyField);
    // A soft seek may stop on a later key, hence the comparison inside the loop. Deleted rows with
    // the same key are stepped over: a deleted row followed by a live one with that key still
    // answers `exists`.
    for ((void)t->seek(Value::chr(key), table::SeekMode::Soft); !t->eof() && pos;
         (void)t->skip(1)) {
      if (t->get(pos).str() != key) break;
      if (!t->deleted()) return exists;
    }
    return "";
  };
}

entity::MenuCaptions plainMenu() {
  entity::MenuCaptions m;
  m.view = "Vizualizare";
  m.edit = "Modificare";
  m.add = "Adaugare ";
  m.remove = "Stergere";
  m.lists = "Listare selectiva ";
  m.back = "Esc-revenire";
  return m;
}

void setFieldState(Runtime& rt, const std::string& var, int state) {
  ui::Toolkit* tk = ui::uiOf(rt);
  if (!tk) return;
  ui::WindowRef w = tk->activeWindow();
  std::vector<ui::FormItem>* items = w ? ui::formItems(*w) : nullptr;
  if (!items) return;
  // A required field is marked unfilled; any state other than locked or required, such as
  // editable, becomes valid.
  int status = state == entity::kLocked     ? ui::kGetLocked
               : state == entity::kRequired ? ui::kGetUnfilled
                                            : ui::kGetValid;
  // Items that are not GETs are passed over, and the loop does not stop at the first match, so
  // each GET on that variable changes.
  for (ui::FormItem& it : *items)
    if (auto* g = std::get_if<ui::GetRef>(&it); g && (*g)->name() == var)
      (void)ui::setGetStatus(*tk, g->get(), status);
}

namespace {

// The pointer leads into the browse's own column list, so a filter set through it acts on the
// browse itself. It must not be kept once that list may have changed.
ui::FColumn* columnHeaded(ui::Window& w, const std::string& heading) {
  auto* cols = ui::browseColumns(w);
  if (!cols) return nullptr;
  for (ui::FColumn& c : *cols)
    if (c.heading == heading) return &c;
  return nullptr;
}

}  // namespace

bool chapterMove(Runtime& rt, ui::Window& w, const std::string& levelHeading,
                 const std::string& codeHeading, int key) {
  ui::Toolkit* tk = ui::uiOf(rt);
  ui::BrowseInfo info = ui::browseInfo(w);
  ui::FColumn* level = columnHeaded(w, levelHeading);
  ui::FColumn* code = columnHeaded(w, codeHeading);
  // These checks come before any filter is touched, so a refused move leaves the browse as it was.
  if (!tk || !info.record || !level || !code) return false;
  if (key == key::CtrlPgUp) {
    level->filter = "C";
    code->filter.clear();
  } else if (key == key::CtrlPgDn) {
    // The code is read from the current row before the refresh below can move the browse to
    // another one.
    std::string current = code->data ? code->data().str() : "";
    level->filter.clear();
    // A code 8471 gives the filter 847; a code shorter than three characters is used whole.
    code->filter = current.substr(0, 3);
  } else {
    return false;
  }
  ui::hfRefrFilt(*tk, w);
  ui::hfRefrAll(*tk, w);
  return true;
}

std::vector<entity::BrowseKey> chapterKeys(const std::string& levelHeading,
                                           const std::string& codeHeading,
                                           const std::string& contentsHelp,
                                           const std::string& chapterHelp, bool inPickList) {
  // Builds one action per key: the outer call fixes the key, and the inner function is what the
  // browse runs when it is pressed.
  auto move = [levelHeading, codeHeading](int key) {
    return [levelHeading, codeHeading, key](Runtime& rt, ui::Window& w) {
      return chapterMove(rt, w, levelHeading, codeHeading, key);
    };
  };
  return {{key::CtrlPgUp, contentsHelp, move(key::CtrlPgUp), inPickList},
          {key::CtrlPgDn, chapterHelp, move(key::CtrlPgDn), inPickList}};
}

void registerChapterMove(Registry& reg, const std::string& name, const entity::EntityRef& def,
                         const std::string& levelHeading, const std::string& codeHeading) {
  reg.addCallable(name, [def, levelHeading, codeHeading](Runtime& rt, Args& a) {
    ui::Toolkit* tk = ui::uiOf(rt);
    if (!tk) return Value::logical(false);
    // Without a second argument the browse is looked up at call time; it may be null, and the test
    // of w below turns that into a beep.
    ui::Window* w = a[1].isNil() ? entity::currentBrowse(rt, *def) : ui::args::windowArg(*tk, a[1]);
    bool moved = w && a[0].isNum() &&
                 chapterMove(rt, *w, levelHeading, codeHeading, static_cast<int>(a[0].num()));
    if (!moved) tk->beepErr();
    return Value::logical(moved);
  });
}

bool pickChoice(Runtime& rt, const std::string& title,
                const std::vector<std::pair<std::string, std::string>>& choices,
                std::optional<int> top, std::optional<int> left, bool enter, int start) {
  ui::Toolkit* tk = ui::uiOf(rt);
  if (!tk || choices.empty()) return false;
  std::vector<ui::PCmd> items;
  // Items keep the order of the choices, so the position in the pull-down also finds the value:
  // item 3 is choices[2].
  for (const auto& [caption, value] : choices) items.push_back(ui::newPCmd(caption));
  auto w = ui::newPullDown(*tk, "", top, left, std::nullopt, std::nullopt, title,
                           Value::chr("POPUP"), std::move(items), start);
  // Enter takes the highlighted choice (the items have no action of their own).
  tk->setExitKey(w.get(),
                 ui::Key{key::Enter, ui::text::kEnterSelect,
                         [](ui::Toolkit&, const ui::KeyCall&) { return Value::logical(true); }});
  Value v = ui::pullDownWindow(*tk, w);
  // The item is asked for after the pull-down has ended; the local w keeps the window alive until
  // then.
  int chosen = ui::pullDownItem(*w);
  // Leaving without a choice fails the logical test, and the range test guards the index used
  // below.
  if (!v.isLogical() || !v.logical() || chosen < 1 || chosen > static_cast<int>(choices.size()))
    return false;
  // The caller receives the value of the pair, not the caption that was on screen.
  ui::handBack(*tk, choices[static_cast<std::size_t>(chosen - 1)].second, enter);
  return true;
}

void registerPrint(Registry& reg, const entity::EntityRef& def) {
  reg.addCallable(def->upper() + "_PRINT", [def](Runtime& rt, Args& a) {
    int n = a[0].isNum() ? static_cast<int>(a[0].num()) : 1;
    // The browse is looked up on each call, so the list follows the screen open at that moment,
    // not the one at registration.
    return Value::logical(entity::printEntity(rt, *def, n, entity::currentBrowse(rt, *def)));
  });
}

std::string applicationName(Runtime& rt) {
  if (rt.hasVar("H_APPLIDNT")) {
    Value v = rt.getVar("H_APPLIDNT");
    // The name is the second element; the size is tested first because a shorter array has no
    // items[1].
    if (v.isArray() && v.arrayRef()->items.size() >= 2 && v.arrayRef()->items[1].isText())
      return v.arrayRef()->items[1].str();
  }
  return "qVELTO";
}

std::string applicationCode(Runtime& rt) {
  std::string code = rt.hasVar("H_APPLCODE") ? rt.getVar("H_APPLCODE").str() : "";
  // The code is cut to one character, so MX gives M. The inclusion of a rubric relies on this: it
  // appends the code to TIP after checking for a single free place.
  return code.empty() ? "M" : code.substr(0, 1);
}

}  // namespace qv::reference
