// The two-window editor of a function defined by intervals.
//
// Layer: reference. See function_window.h.
#include "reference/constants/function_window.h"

#include "core/access.h"
#include "core/columns/columns.h"
#include "core/core_state.h"
#include "entity/record/buffer.h"
#include "entity/record/record_protocol.h"
#include "entity/screen_parts.h"
#include "entity/screens.h"
#include "platform/term/keys.h"
#include "platform/value/text.h"
#include "reference/constants/constants.h"
#include "reference/constants/constants_entities.h"
#include "reference/table_scope.h"
#include "scripts/optools/menu.h"
#include "ui/bindings/native_block.h"
#include "ui/browse/browse.h"
#include "ui/form/form.h"

namespace qv::reference {
namespace {

// The browse is placed from kHeaderBottom + 1, so these two rows also fix where the intervals
// start: with 1 and 10, the browse's top is row 11. Moving one pane moves the other.
constexpr int kHeaderTop = 1;
constexpr int kHeaderBottom = 10;

// The header form of the buffer for X_OPER, placed on rows 1 to 10, with
// the keys that leave it; `left` records the key that did.
ui::WindowRef headerForm(Runtime& rt, const entity::EntityDef& cf, char op, int* left) {
  ui::Toolkit& tk = *entity::toolkitOf(rt);
  ui::WindowRef w = entity::getsEntity(rt, cf, entity::FormMode{op, false, 1, ""});
  // A form taller than the header's area is cut to it and a shorter one keeps its height: 16 rows
  // become 10 and end on row 10, while 6 rows end on row 6.
  const int rows = std::min(w->bottom - w->top + 1, kHeaderBottom - kHeaderTop + 1);
  w->top = kHeaderTop;
  w->bottom = kHeaderTop + rows - 1;
  // Each closure keeps the bare pointer `left`, so the int must outlive the window. Returning true
  // is what lets the caller tell these keys from leaving the form without saving.
  auto leave = [left](int k) {
    return [left, k](ui::Toolkit&, const ui::KeyCall&) {
      *left = k;
      return Value::logical(true);
    };
  };
  tk.setExitKey(w.get(), ui::Key{key::Tab, kTabToLines, leave(key::Tab)});
  tk.setExitKey(w.get(), ui::Key{key::ShiftTab, kTabToLines, leave(key::ShiftTab)});
  tk.setExitKey(w.get(), ui::Key{key::ctrl('W'), kCtrlWEnds, leave(key::ctrl('W'))});
  tk.setExitKey(w.get(), ui::Key{key::Enter, kEnterEnds, leave(key::Enter)});
  return w;
}

// The intervals browse of the function below the header, with its keys:
// view and F10 "Calcule" in a view; the record operations and F10 the
// operations menu otherwise.
ui::WindowRef linesBrowse(Runtime& rt, const entity::EntityDef& funi, table::Table& t, bool view,
                          const std::string& type) {
  ui::Toolkit& tk = *entity::toolkitOf(rt);
  std::vector<ui::FColumn> cols;
  for (entity::BrowseColumn c : entity::columnsOf(funi, t)) {
    // Compared with the bare letter, so the caller has to pass the type without trailing blanks;
    // "P " would lose the percentage column of a progressive function.
    if (c.field == col::CPRO && type != "P") continue;
    // The figures in the pictures of the type (whole limits for "I").
    if (c.field == col::ARGI || c.field == col::ARGS || c.field == col::CFIX ||
        c.field == col::CPRO)
      c.picture = fieldPicture(rt, "funi", c.field, type).value_or(c.picture);
    cols.push_back(entity::browseColumn(rt, t, c));
  }
  auto w =
      ui::newFileWindow(tk, "", kHeaderBottom + 1, 0, tk.maxRow() - 1, tk.maxCol(),
                        entity::titleOf(rt, funi.alias, funi.title), Value(), std::move(cols), t);
  ui::Window* bw = w.get();
  // Both Tab keys end the browse with true and Esc ends it with false. The loop in functionWindows
  // reads that result together with lastKey to choose between the header and the end.
  tk.setExitKey(bw, ui::Key{key::Tab, kTabToHeader,
                            [](ui::Toolkit&, const ui::KeyCall&) { return Value::logical(true); }});
  tk.setExitKey(bw, ui::Key{key::ShiftTab, kTabToHeader,
                            [](ui::Toolkit&, const ui::KeyCall&) { return Value::logical(true); }});
  tk.setExitKey(bw, ui::Key{key::Esc, ui::text::kEscBrowse, [](ui::Toolkit&, const ui::KeyCall&) {
                              return Value::logical(false);
                            }});
  // An operation on the browse's record; the browse then stands on the
  // record reached.
  auto operation = [&rt, &funi, &t, bw](char op, const char* arg) {
    // `arg` is kept as a pointer, not copied, so only string literals may be passed to
    // operation().
    return [&rt, &funi, &t, bw, op, arg](ui::Toolkit& k, const ui::KeyCall&) {
      std::uint32_t rec = ui::browseInfo(*bw).record;
      // A plain add needs no record, so it also works in an empty browse. The other operations,
      // and the add with "o", first place the table on the browse's record; with record 0 or a
      // failed move they beep and do nothing.
      const bool onRecord = op != 'A' || std::string(arg) == "o";
      if (onRecord && (!rec || !t.goTo(rec).ok())) {
        k.beepErr();
        return Value();
      }
      std::uint32_t reached = rec;
      if (op == 'V')
        (void)entity::viewEntity(rt, funi);
      else if (op == 'E')
        (void)entity::editEntity(rt, funi);
      else if (op == 'D')
        (void)entity::deleteEntity(rt, funi);
      else if (std::uint32_t added = entity::addEntity(rt, funi, arg))
        reached = added;
      // After a delete the record is gone or marked deleted, and an abandoned add in an empty
      // browse leaves 0. In these cases there is no row to stand on and the whole browse is drawn
      // again.
      if (reached && t.goTo(reached).ok() && !t.deleted())
        ui::hfRefrPos(k, *bw, reached);
      else
        ui::hfRefrAll(k, *bw);
      return Value();
    };
  };
  tk.setFuncKey(bw, ui::Key{key::alt('V'), "Alt V      - Vizualizare functie pe interval",
                            operation('V', "")});
  // A view returns here, before the keys that change, add, copy or delete intervals are attached.
  if (view) {
    tk.setFuncKey(
        bw, ui::Key{key::F10, "F10        - Calcule", [&rt](ui::Toolkit&, const ui::KeyCall&) {
                      calculations(rt, currentFunction(rt));
                      return Value();
                    }});
    return w;
  }
  tk.setFuncKey(bw, ui::Key{key::alt('M'), "Alt M      - Modificare functie pe interval",
                            operation('E', "")});
  tk.setFuncKey(
      bw, ui::Key{key::alt('A'), "Alt A      - Adaugare functie pe interval", operation('A', "r")});
  tk.setFuncKey(bw, ui::Key{'A', "", operation('A', "r")});
  tk.setFuncKey(
      bw, ui::Key{key::alt('C'), "Alt C      - Copiere functie pe interval", operation('A', "o")});
  tk.setFuncKey(
      bw, ui::Key{key::alt('S'), "Alt S      - Stergere functie pe interval", operation('D', "")});
  // The menu's choices reach the intervals through the private X_OPBLOCK, which functionWindows
  // declares, so this key depends on that frame still being alive.
  tk.setFuncKey(bw, ui::Key{key::F10, "F10        - Meniu de operatii",
                            [&rt](ui::Toolkit&, const ui::KeyCall&) {
                              (void)scripts::xF10(rt, "VEroD");
                              return Value();
                            }});
  return w;
}

// The intervals table shows the function's intervals while the editor runs.
class LinesFilter {
 public:
  // The old filter, its text and the record are taken in the initialisers because set() replaces
  // the filter and moves to the top. At end of file the record is kept as 0, meaning none to
  // return to.
  LinesFilter(table::Table& t, const std::string& code)
      : t_(t), filter_(t.filter()), text_(t.filterText()), record_(t.eof() ? 0 : t.recNo()) {
    set(code);
  }
  // The old filter goes back before the record, so the return to it is made under the caller's own
  // selection.
  ~LinesFilter() {
    if (filter_)
      t_.setFilter(filter_, text_);
    else
      t_.clearFilter();
    if (record_) (void)t_.goTo(record_);
  }
  void set(std::string code) {
    // The comparison below is exact, so the code is padded to 12 characters: "TP" becomes "TP" and
    // ten blanks. The closure holds its own copy of the code but only a pointer to the table,
    // which must stay open while the filter is set.
    code.resize(12, ' ');
    int cod = t_.fieldPos(col::COD);
    table::Table* t = &t_;
    t_.setFilter([t, cod, code] { return t->get(cod).str() == code; }, "COD=='" + code + "'");
    (void)t_.goTop();
  }

 private:
  table::Table& t_;
  std::function<bool()> filter_;
  std::string text_;
  std::uint32_t record_;
};

}  // namespace

// Saves the header's buffer as an add or an edit, as X_OPER says, and returns false when the save
// is refused. A successful add switches X_OPER to "E", so the next save changes the same function
// instead of adding a second. Anything but "A" is saved as an edit, so a view must not come here.
bool cfRecop(Runtime& rt, const entity::EntityDef& cf) {
  const bool add = rt.getVar("X_OPER").str() == "A";
  entity::Result r = add ? entity::saveAdd(rt, cf) : entity::saveEdit(rt, cf);
  entity::tell(rt, r);
  if (!r.ok()) return false;
  if (add) {
    rt.setVar("X_OPER", Value::chr("E"));
    (void)entity::readBuffer(rt, cf);  // the counter and fields as saved
  }
  return true;
}

// Alternates between header and intervals until a key other than Tab or Shift-Tab ends one of
// them. The result tells whether the header was saved at least once, even if a later pass is
// abandoned; a view gives false. Interval operations save on their own and are not undone by
// leaving the header.
bool functionWindows(Runtime& rt, const entity::EntityDef& cf, const entity::EntityDef& funi) {
  ui::Toolkit* tkp = entity::toolkitOf(rt);
  // The intervals' table, opened for the editor when the caller has not.
  auto& areas = coreState(rt).areas;
  const int caller = areas.current();
  TableScope scope(rt, funi.alias);
  areas.select(caller);
  table::Table* lines = scope.table();
  if (!tkp || !lines) return false;
  ui::Toolkit& tk = *tkp;
  Runtime::Frame frame(rt, "CF_FUNI");
  // The browse's operations menu (F10) runs its letters through X_OPBLOCK.
  rt.declarePrivate("X_OPBLOCK", ui::nativeBlock(
                                     [&funi](Runtime& r, std::vector<Value>& a) {
                                       std::string op = ui::argOf(a, 0).str();
                                       bool ok = op == "V"   ? entity::viewEntity(r, funi)
                                                 : op == "E" ? entity::editEntity(r, funi)
                                                 : op == "D" ? entity::deleteEntity(r, funi)
                                                 : op == "A"
                                                     ? entity::addEntity(r, funi,
                                                                         ui::argOf(a, 1).str()) != 0
                                                     : false;
                                       return Value::logical(ok);
                                     },
                                     "{|o,a| OP_FUNI(o,a)}"));
  // An empty X_OPER counts as a view. A delete is shown like a view too: the header is not saved
  // and the intervals cannot be changed from the browse.
  char op = rt.getVar("X_OPER").str().empty() ? 'V' : rt.getVar("X_OPER").str()[0];
  const bool view = op == 'V' || op == 'D';
  std::string& code = currentFunction(rt);
  // The interval screens and "CALCULE" take their function from this shared code, so the outer
  // value is kept and put back after the loop, which is left only by break.
  const std::string outerCode = code;
  code = rt.getVar(cf.var(col::COD)).str();
  LinesFilter filter(*lines, code);

  int left = 0;
  ui::WindowRef header = headerForm(rt, cf, op, &left);
  // The columns are chosen once from the buffer's type, so the type must already be set when an
  // add begins.
  ui::WindowRef browse =
      linesBrowse(rt, funi, *lines, view, trimBlanks(rt.getVar(cf.var(col::TIP)).str()));
  ui::WindowRef prev = tk.deactWindow();
  // Takes the windows down before the filter and the table scope end, since it is declared after
  // them, then gives the caller its window back. The references matter: an add replaces `header`,
  // and a copy would still point at the old form.
  struct Panes {
    ui::Toolkit& tk;
    ui::WindowRef& header;
    ui::WindowRef& browse;
    ui::WindowRef prev;
    ~Panes() {
      if (tk.activeWindow()) tk.deactWindow(true);
      for (ui::WindowRef* w : {&browse, &header})
        if (*w && (*w)->state == ui::WindowState::Drawn) tk.destroyWindow(*w);
      if (prev && !tk.activeWindow() && prev->state == ui::WindowState::Drawn) tk.actWindow(prev);
    }
  } panes{tk, header, browse, prev};
  tk.createWindow(header);
  tk.createWindow(browse);

  bool saved = false;
  bool inHeader = true;  // every operation starts in the header
  for (;;) {
    if (inHeader) {
      tk.actWindow(header);
      left = 0;
      Value v = ui::readForm(tk, *header);
      tk.deactWindow(true);
      if (!v.isLogical() || !v.logical()) break;
      if (!view) {
        // Read before the save, because cfRecop turns X_OPER from "A" to "E".
        const bool added = rt.getVar("X_OPER").str() == "A";
        // A refused save returns to the header with the typed values still in the buffer.
        if (!cfRecop(rt, cf)) continue;
        saved = true;
        if (added) {
          // The new function: its code locked, its intervals below, and
          // the first interval's add at once.
          op = 'E';
          tk.destroyWindow(header);
          header = headerForm(rt, cf, op, &left);
          tk.createWindow(header);
          // Before the add was saved the code had not been typed, so the shared code and the
          // filter are set now, ahead of the first interval's add, which relies on them.
          code = rt.getVar(cf.var(col::COD)).str();
          filter.set(code);
          (void)entity::addEntity(rt, funi, "r");
          (void)lines->goTop();
          if (!lines->eof())
            ui::hfRefrPos(tk, *browse, lines->recNo());
          else
            ui::hfRefrAll(tk, *browse);
        }
      }
      // `left` still holds the key that left the form before it was rebuilt. After an add saved
      // with Ctrl-W the first interval is therefore still offered, and then the editor ends.
      if (left != key::Tab && left != key::ShiftTab) break;
      inHeader = false;
      continue;
    }
    tk.actWindow(browse);
    Value v = tk.runWindow();
    const int k = browse->lastKey;
    tk.deactWindow(true);
    if ((v.isLogical() && !v.logical()) || (k != key::Tab && k != key::ShiftTab)) break;
    inHeader = true;
  }
  code = outerCode;
  return saved;
}

}  // namespace qv::reference
