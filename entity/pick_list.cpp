// The pick list of an entity (HLP_<E>): a browse of the table from which
// Enter hands the chosen code back to the calling field through the
// keyboard (Ctrl-Y, the code, and Enter when asked).
//
// Layer: entity. See screens.h.
#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/tables.h"
#include "core/textutil.h"
#include "entity/command_hooks.h"
#include "entity/record/buffer.h"
#include "entity/screen_parts.h"
#include "entity/screens.h"
#include "platform/term/keys.h"
#include "ui/bindings/native_block.h"
#include "ui/browse/browse.h"
#include "ui/form/form.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::entity {
namespace {

constexpr char kAltView[] = "Alt V      - Vizualizare";
constexpr char kAltEdit[] = "Alt M      - Modificare";
constexpr char kAltAdd[] = "Alt A      - Adaugare";
constexpr char kAltCopy[] = "Alt C      - Copiere";

std::string keyText(const char* base, const EntityDef& def) {
  return def.noun.empty() ? std::string(base) : std::string(base) + " " + def.noun;
}

}  // namespace

// The value the caller's field or browse column holds now: where the list
// starts.
std::string pickStartValue(ui::Toolkit& tk, bool* fromField) {
  bool ignored = false;
  // A caller with no interest in the answer may pass null, and the writes below go to the local
  // flag.
  if (!fromField) fromField = &ignored;
  *fromField = false;
  // An active field wins over a browse, even when its value is blank.
  if (ui::Get* g = ui::getActive()) {
    *fromField = true;
    return g->bufferValue().str();
  }
  ui::WindowRef w = tk.activeWindow();
  // A browse column counts only if the window's last key was F1 or RightDown. Otherwise the list
  // has no start value.
  if (w && (w->lastKey == key::F1 || w->lastKey == key::RightDown)) {
    if (auto* cols = ui::browseColumns(*w)) {
      ui::BrowseInfo info = ui::browseInfo(*w);
      int c = info.activeColumn;
      if (c >= 1 && c <= static_cast<int>(cols->size()) &&
          (*cols)[static_cast<std::size_t>(c - 1)].data)
        return (*cols)[static_cast<std::size_t>(c - 1)].data().str();
    }
  }
  return "";
}

bool hlpEntity(Runtime& rt, const EntityDef& def, int top, std::optional<int> left,
               std::optional<int> bottom, bool enter, const std::string& prefix, const Value& arg,
               const Value& select) {
  ui::Toolkit* tkp = toolkitOf(rt);
  if (!tkp) return false;
  // A list called where its table is not open opens it for its run.
  Value opened = Value::array();
  // Declared before the area scope and the frame, so it is destroyed after them on every return:
  // the table closes once both have been undone. An empty list means the table was already open
  // and is left so.
  struct Opened {
    Runtime& rt;
    Value& list;
    ~Opened() {
      if (!list.arrayRef()->items.empty()) {
        int caller = coreState(rt).areas.current();
        h_CloseAlias(rt, nullptr, list.arrayRef().get());
        coreState(rt).areas.select(caller);
      }
    }
  } closer{rt, opened};
  if (!entityTable(rt, def)) {
    // Opening may change the current area, so the caller's is selected again before the result is
    // tested.
    int caller = coreState(rt).areas.current();
    bool ok = h_UseAlias(rt, {def.alias}, opened.arrayRef().get());
    coreState(rt).areas.select(caller);
    if (!ok) return false;
  }
  table::Table* t = entityTable(rt, def);
  if (!t) return false;
  ui::Toolkit& tk = *tkp;
  AreaScope area(rt, entityArea(rt, def));
  Runtime::Frame frame(rt, "HLP_" + def.upper());
  rt.declarePrivate("X_FLGECRAN", Value::num(1));
  // The block holds the definition by reference. It is declared private in this frame, for the F10
  // menu to use while the list runs.
  rt.declarePrivate("X_OPBLOCK", ui::nativeBlock(
                                     [&def](Runtime& r, std::vector<Value>& a) {
                                       return Value::logical(opEntity(r, def, ui::argOf(a, 0).str(),
                                                                      ui::argOf(a, 1).str()));
                                     },
                                     "{|o,a| OP_" + def.upper() + "(o,a)}"));
  // The table's record is remembered so that the run can put it back at the end. 0 stands for the
  // end of the table.
  const std::uint32_t record = t->eof() ? 0 : t->recNo();
  bool fromField = false;
  std::string start = pickStartValue(tk, &fromField);
  // The search uses the code without the prefix: with prefix "F", a field holding "F0001" starts
  // the list at "0001".
  if (!prefix.empty() && start.compare(0, prefix.size(), prefix) == 0)
    start.erase(0, prefix.size());
  if (!trimBlanks(start).empty()) {
    int order = t->order();
    // The search needs the key order, but the list keeps the order it was called with. The record
    // found is therefore carried across the change by its number. A soft search that runs off the
    // end gives 0, and no move follows.
    if (def.keyOrder <= t->orderCount()) (void)t->setOrder(def.keyOrder);
    (void)t->seek(Value::chr(trimBlanks(start)), table::SeekMode::Soft);
    std::uint32_t at = t->eof() ? 0 : t->recNo();
    (void)t->setOrder(order);
    if (at) (void)t->goTo(at);
  }
  // Runs after the search, so the definition has the last word on where the list starts.
  if (def.pickPosition) def.pickPosition(rt, *t, start);
  std::vector<ui::FColumn> cols;
  if (def.pickColumnsOf) {
    for (const BrowseColumn& c : def.pickColumnsOf(rt, *t, arg, left.value_or(0)))
      cols.push_back(browseColumn(rt, *t, c));
  } else {
    std::vector<BrowseColumn> all = columnsOf(def, *t);
    std::vector<int> wanted = def.pickColumns;
    // With no columns named, the first two of the table are shown, or fewer when it has fewer.
    if (wanted.empty())
      for (int i = 0; i < std::min<int>(2, static_cast<int>(all.size())); ++i) wanted.push_back(i);
    // Positions count from 0 and those outside the table's columns are dropped: {0, 7} over five
    // columns shows one.
    for (int i : wanted)
      if (i >= 0 && i < static_cast<int>(all.size()))
        cols.push_back(browseColumn(rt, *t, all[static_cast<std::size_t>(i)]));
  }
  const int startColumn = def.pickStartColumn ? def.pickStartColumn(rt, *t) : 1;
  auto w =
      ui::newFileWindow(tk, "O", top, left, bottom, std::nullopt,
                        def.pickTitleOf ? def.pickTitleOf(rt) : titleOf(rt, def.alias, def.title),
                        Value::chr(col::HELP), std::move(cols), *t, startColumn, 4);
  // The key actions hold this plain pointer, so they are valid only while the window reference
  // above lives, which is until this function returns.
  ui::Window* bw = w.get();
  // True from Enter and false from Esc become the result of the popup, and the choice at the end
  // is taken only on true.
  tk.setExitKey(
      bw, ui::Key{key::Enter, ui::text::kEnterBrowse, [](ui::Toolkit& k, const ui::KeyCall& c) {
                    if (c.window) ui::hfRefrCurrent(k, *c.window);
                    return Value::logical(true);
                  }});
  tk.setExitKey(bw, ui::Key{key::Esc, ui::text::kEscBrowse, [](ui::Toolkit&, const ui::KeyCall&) {
                              return Value::logical(false);
                            }});
  // An operation on the list's record; the list then stands on the record reached.
  auto operation = [&rt, &def, t, bw](const char* op, const char* arg) {
    return [&rt, &def, t, bw, op, arg](ui::Toolkit& k, const ui::KeyCall&) {
      // The record comes from the browse, since the table itself may stand elsewhere.
      std::uint32_t rec = ui::browseInfo(*bw).record;
      // Only a plain addition ("A" with "r") can start without a record. A copy ("A" with "o"), a
      // view or an edit on an empty list just beeps.
      if (std::string(op) != "A" || std::string(arg) == "o") {
        if (!rec) {
          k.beepErr();
          return Value();
        }
        (void)t->goTo(rec);
      }
      (void)opEntity(rt, def, op, arg);
      // At the end of the table the list falls back to the record it stood on. If that is 0 too,
      // as after an addition abandoned in an empty list, the whole list is refreshed.
      std::uint32_t reached = t->eof() ? rec : t->recNo();
      if (reached)
        ui::hfRefrPos(k, *bw, reached);
      else
        ui::hfRefrAll(k, *bw);
      return Value();
    };
  };
  installBrowseKeys(rt, def, tk, *bw, true);
  for (const BrowseKey& k : def.pickKeys)
    tk.setFuncKey(
        bw, ui::Key{k.key, k.help, [&rt, bw, run = k.run](ui::Toolkit& kt, const ui::KeyCall&) {
                      // A key's function that returns false is answered with the error beep.
                      if (!run(rt, *bw)) kt.beepErr();
                      return Value();
                    }});
  if (!def.pickPlain)
    tk.setFuncKey(bw, ui::Key{key::alt('V'), keyText(kAltView, def), operation("V", "")});
  // The keys that change records are offered only when the list was called from a field, not from
  // a browse column. Each also needs its letter in the definition: "MA" gives Alt M and Alt A
  // without Alt C.
  if (fromField && !def.pickPlain) {
    auto offers = [&def](char k) { return def.pickRecordKeys.find(k) != std::string::npos; };
    if (offers('M'))
      tk.setFuncKey(bw, ui::Key{key::alt('M'), keyText(kAltEdit, def), operation("E", "")});
    if (offers('A'))
      tk.setFuncKey(bw, ui::Key{key::alt('A'), keyText(kAltAdd, def), operation("A", "r")});
    if (offers('C'))
      tk.setFuncKey(bw,
                    ui::Key{key::alt('C'),
                            def.pickCopyText.empty() ? keyText(kAltCopy, def) : def.pickCopyText,
                            operation("A", "o")});
    for (const BrowseKey& k : def.pickFieldKeys)
      tk.setFuncKey(
          bw, ui::Key{k.key, k.help, [&rt, bw, run = k.run](ui::Toolkit& kt, const ui::KeyCall&) {
                        if (!run(rt, *bw)) kt.beepErr();
                        return Value();
                      }});
  }
  // The generic operations menu, run through X_OPBLOCK.
  if (!def.pickPlain)
    tk.setFuncKey(
        bw, ui::Key{key::F10, def.pickF10, [&rt, fromField](ui::Toolkit&, const ui::KeyCall&) {
                      operationsMenu(rt, fromField ? "VEro" : "V");
                      return Value();
                    }});
  Value ran = tk.popupWindow(w);
  // Runs after Esc as well as after Enter, and before the chosen record is read.
  if (def.pickClosed) def.pickClosed(rt, *w);
  std::uint32_t chosen = ui::browseInfo(*w).record;
  bool handed = false;
  int keyPos = t->fieldPos(def.keyField);
  // The choice needs Enter, a record, a key field in the table and a successful move to the
  // record. If one is lacking, nothing is handed back and the result is false.
  if (ran.isLogical() && ran.logical() && chosen && keyPos && t->goTo(chosen).ok()) {
    std::string code = t->get(keyPos).str();
    // Only trailing blanks are cut. For a code of blanks alone the search finds nothing, and its
    // result plus one wraps to 0, which empties the code.
    code.erase(code.find_last_not_of(' ') + 1);
    if (def.pickResult) code = def.pickResult(rt, code);
    // A definition with its own step for the chosen code takes over completely: nothing is typed
    // into the field, and the caller's block is not run.
    if (def.pickChosen) {
      def.pickChosen(rt, code);
    } else if (select.isBlock()) {
      // The caller's callback decides what is typed, from the code chosen.
      std::vector<Value> args{Value::chr(code)};
      ui::handBack(tk, rt.callBlock(select, args).str(), false);
    } else {
      // Enter is typed after the code only if the caller asked for it and the confirm setting is
      // on.
      const bool withEnter = enter && ui::readConfirm();
      ui::handBack(tk, withEnter ? code : prefix + code, withEnter);
    }
    handed = true;
  }
  (void)t->goTo(record);
  return handed;
}

}  // namespace qv::entity
