// The pick lists of the code dictionary: the terms of one rubric
// (HELP_DICT, OP_DICT "H") and the rubrics (HLP_DICTR).
//
// Layer: reference. See dictionary.h.
#include <set>

#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/textutil.h"
#include "entity/screen_parts.h"
#include "entity/screens.h"
#include "platform/term/keys.h"
#include "reference/dictionary/dictionary.h"
#include "reference/entity_parts.h"
#include "reference/table_scope.h"
#include "scripts/optools/menu.h"
#include "ui/bindings/native_block.h"
#include "ui/browse/browse.h"
#include "ui/browse/filter_match.h"
#include "ui/form/form.h"

namespace qv::reference {
namespace {

constexpr char kEnter[] = "Enter      - Revenire cu selectie";
constexpr char kEsc[] = "Esc        - Revenire fara selectie";
constexpr char kF10[] = "F10        - Meniu de operatii";

// Built on first use and kept for the rest of the run, so the reference handed to opEntity stays
// valid. Its functions look the table up when called, which lets one definition serve each opening
// of dict.
const entity::EntityDef& terms() {
  static const entity::EntityRef d = dictionaryEntity();
  return *d;
}

// A missing slot and one that is not a number both give nullopt, which lets helpDict fall back to
// its default position through value_or.
std::optional<int> slotInt(const std::vector<Value>& r, std::size_t i) {
  return i < r.size() && r[i].isNum() ? std::optional<int>(static_cast<int>(r[i].num()))
                                      : std::nullopt;
}

// Short records are allowed: a slot past the end reads as an empty Value, so the optional tail can
// be left out.
Value slot(const std::vector<Value>& r, std::size_t i) {
  return i < r.size() ? r[i] : Value();
}

// The value of the calling field when F1 called the list, "" otherwise.
std::string callerValue(ui::Toolkit& tk) {
  // A field being edited comes first. Otherwise the active window must have F1 as its last key and
  // be a browse, and the value is that of its current column.
  if (ui::Get* g = ui::getActive()) return g->bufferValue().str();
  ui::WindowRef w = tk.activeWindow();
  if (w && w->lastKey == key::F1)
    if (auto* cols = ui::browseColumns(*w)) {
      int c = ui::browseInfo(*w).activeColumn;
      // activeColumn counts from 1 and the vector from 0, hence the range test and the
      // subtraction.
      if (c >= 1 && c <= static_cast<int>(cols->size()) &&
          (*cols)[static_cast<std::size_t>(c - 1)].data)
        return (*cols)[static_cast<std::size_t>(c - 1)].data().str();
    }
  return "";
}

// Drops the 12 characters of rubric that termKey puts in front, leaving the term cut to its LUNG.
std::string significant(table::Table& t) {
  return termKey(t).substr(12);
}

}  // namespace

// Works on the row where dict stands, so the caller must position the table first, as the F10 key
// of helpDict does with goTo.
bool f10Op(Runtime& rt, const std::string& op, const std::string& arg) {
  ui::Toolkit* tk = entity::toolkitOf(rt);
  auto& areas = coreState(rt).areas;
  table::Table* t = areas.table(areas.areaOf("dict"));
  if (!t || t->eof()) {
    if (tk) tk->beepErr();
    return false;
  }
  // Only edit and delete are held back here; view and add go straight to the template even when
  // the row is reserved. Without a toolkit the refusal is silent.
  if ((op == "E" || op == "D") && t->get(t->fieldPos(col::REZ)).logical()) {
    if (tk) tk->mesErr(rtrimBlanks(t->get(t->fieldPos(col::RUB)).str()) + text::kReservedF10, 0);
    return false;
  }
  return entity::opEntity(rt, terms(), op, arg);
}

bool helpDict(Runtime& rt, const Value& recValue) {
  ui::Toolkit* tk = entity::toolkitOf(rt);
  if (!tk || !recValue.isArray()) return false;
  // Slots 0 to 2 give the position, 3 the callback, 4 the rubric, 5 a suffix for the starting
  // value and 6 the Ctrl-Y flag.
  const std::vector<Value> rec = recValue.arrayRef()->items;
  std::string rubric = slot(rec, 4).str().substr(0, 12);
  // Padded to the key's 12 characters, because it is compared below with the stored RUB and used
  // as the column's filter.
  rubric.resize(12, ' ');
  const Value callback = slot(rec, 3);
  const bool withCallback = callback.isBlock();
  const bool ctrlY = slot(rec, 6).isLogical() && slot(rec, 6).logical();
  TableScope ts(rt, "dict", 1);
  table::Table* t = ts.table();
  if (!t) return false;
  // The F10 menu's operations run through X_F10OP.
  Runtime::Frame frame(rt, "HELP_DICT");
  // Declared inside the frame opened just above, so the frame must come first for the block to
  // belong to this list and not to its caller.
  rt.declarePrivate("X_OPBLOCK", ui::nativeBlock(
                                     [](Runtime& r, std::vector<Value>& a) {
                                       return Value::logical(
                                           f10Op(r, ui::argOf(a, 0).str(), ui::argOf(a, 1).str()));
                                     },
                                     "{|o,a| X_F10OP(o,a)}"));
  // Where the list starts: the caller's value (with the suffix) in the rubric.
  std::string start = rubric + callerValue(*tk) + slot(rec, 5).str();
  (void)t->seek(Value::chr(rtrimBlanks(start)), table::SeekMode::Soft);
  // A starting value beyond the last term lands in the next rubric or at the end of the table; the
  // list then starts at the rubric's own first row.
  if (t->eof() || t->get(t->fieldPos(col::RUB)).str() != rubric)
    (void)t->seek(Value::chr(rubric), table::SeekMode::Soft);
  // 30 serves a rubric without rows. Otherwise the width comes from the row reached, raised to at
  // least 1 so that the column does not vanish.
  int lung = 30;
  if (!t->eof() && t->get(t->fieldPos(col::RUB)).str() == rubric)
    lung = std::max(1, static_cast<int>(t->get(t->fieldPos(col::LUNG)).num()));

  std::vector<ui::FColumn> cols;
  // This column is not displayed; it carries the rubric as its filter, which is what holds the
  // list to one rubric.
  cols.push_back(ui::newFColumn(
      col::RUB, [t] { return t->get(t->fieldPos(col::RUB)); }, "", "N", ui::MatchFn(ui::hFcar),
      rubric, 1));
  std::string heading = rtrimBlanks(rubric);
  // The heading sets the column's width, so it is padded to the term's length but not cut: "TVA"
  // becomes "TVA  " at LUNG 5 and stays "TVA" at LUNG 2.
  heading.resize(static_cast<std::size_t>(std::max<int>(lung, static_cast<int>(heading.size()))),
                 ' ');
  cols.push_back(ui::newFColumn(
      heading, [t] { return Value::chr(significant(*t)); }, "@!", "", ui::MatchFn(ui::hFcar)));
  // With maxCol 79, a heading of 5 leaves 62 and is capped at 40, and a heading of 30 leaves 37.
  // The floor of 8 below is the length of "Denumire", so that the word is not cut.
  int nameWidth = std::min(40, tk->maxCol() - static_cast<int>(heading.size()) - 12);
  std::string nameHeading = "Denumire";
  nameHeading.resize(static_cast<std::size_t>(std::max(8, nameWidth)), ' ');
  cols.push_back(ui::newFColumn(
      nameHeading, [t] { return t->get(t->fieldPos(col::DEN)); }, "", "", ui::MatchFn(ui::hFname)));
  cols.push_back(ui::newFColumn("Ord", [t] { return t->get(t->fieldPos(col::ORD)); }));
  int width = 0;
  // One column of space is counted after each visible heading. Headings of 5, 40 and 3 give 6 + 41
  // + 4 = 51, and with maxCol 79 the left edge is (79 - 51 - 1) / 2 = 13. The sum must be taken
  // before cols is moved into the window.
  for (const ui::FColumn& c : cols)
    if (!c.has('N')) width += static_cast<int>(c.heading.size()) + 1;
  int top = slotInt(rec, 0).value_or(5);
  int bottom = slotInt(rec, 2).value_or(tk->maxRow() - 2);
  int left = slotInt(rec, 1).value_or(std::max(0, (tk->maxCol() - width - 1) / 2));
  auto w = ui::newFileWindow(*tk, "O", top, left, bottom, std::nullopt, rtrimBlanks(rubric),
                             Value::chr(col::HELP), std::move(cols), *t, 2, 4);
  // The key handlers hold this plain pointer. It stays good while they can run, since w keeps the
  // window until after popupWindow has returned.
  ui::Window* bw = w.get();
  // Without a callback there is nothing to hand a choice to: no selection keys are set here, the
  // list serves for looking and record operations, and the function returns false.
  if (withCallback) {
    tk->setExitKey(bw, ui::Key{key::Enter, kEnter, [](ui::Toolkit& k, const ui::KeyCall& c) {
                                 if (c.window) ui::hfRefrCurrent(k, *c.window);
                                 return Value::logical(true);
                               }});
    tk->setExitKey(bw, ui::Key{key::Esc, kEsc, [](ui::Toolkit&, const ui::KeyCall&) {
                                 return Value::logical(false);
                               }});
  }
  // The record operations, each refused on a reserved term as the list says.
  auto operation = [&rt, t, bw](const char* op, const char* arg, const char* reserved) {
    // op, arg and reserved are captured as pointers, which is sound for the string literals passed
    // below; a temporary string's text would be gone by the time the key is pressed.
    return [&rt, t, bw, op, arg, reserved](ui::Toolkit& k, const ui::KeyCall&) {
      // Record 0 means the browse stands on no row, as in an empty list, so there is nothing to
      // operate on.
      std::uint32_t at = ui::browseInfo(*bw).record;
      if (!at) {
        k.beepErr();
        return Value();
      }
      (void)t->goTo(at);
      // reserved is null for view, add and copy, which skips the test; edit and delete pass the
      // ending of their refusal.
      if (reserved && t->get(t->fieldPos(col::REZ)).logical()) {
        k.mesErr(rtrimBlanks(significant(*t)) + " rezervat." + reserved, 0);
        return Value();
      }
      (void)entity::opEntity(rt, terms(), op, arg);
      // The operation may leave the table on another row, for instance a new one. The browse
      // follows it there, or goes back to the starting record when the table is at its end.
      std::uint32_t reached = t->eof() ? at : t->recNo();
      ui::hfRefrPos(k, *bw, reached);
      return Value();
    };
  };
  tk->setFuncKey(
      bw, ui::Key{key::alt('V'), "Alt V      - Vizualizare termen", operation("V", "", nullptr)});
  tk->setFuncKey(bw, ui::Key{key::alt('M'), "Alt M      - Modificare  termen",
                             operation("E", "", " Modificare interzisa !")});
  tk->setFuncKey(
      bw, ui::Key{key::alt('A'), "Alt A      - Adaugare termen", operation("A", "r", nullptr)});
  tk->setFuncKey(
      bw, ui::Key{key::alt('C'), "Alt C      - Copiere termen", operation("A", "o", nullptr)});
  tk->setFuncKey(bw, ui::Key{key::alt('S'), "Alt S      - Stergere    termen",
                             operation("D", "", " Stergere interzisa !")});
  // F10: view, edit and delete (X_F10OP refuses the reserved terms).
  tk->setFuncKey(bw, ui::Key{key::F10, kF10, [&rt, bw, t](ui::Toolkit& k, const ui::KeyCall&) {
                               // The browse's own record is used, and the table moved to it,
                               // because f10Op judges the row where dict stands.
                               std::uint32_t at = ui::browseInfo(*bw).record;
                               if (!at) {
                                 k.beepErr();
                                 return Value();
                               }
                               (void)t->goTo(at);
                               (void)scripts::xF10(rt, "VED");
                               return Value();
                             }});
  Value ran = tk->popupWindow(w);
  std::uint32_t chosen = ui::browseInfo(*w).record;
  // goTo comes last in the test and has an effect: it puts the table on the chosen row, which
  // significant() reads next.
  if (!withCallback || !ran.isLogical() || !ran.logical() || !chosen || !t->goTo(chosen).ok())
    return false;
  std::vector<Value> args{Value::chr(significant(*t))};
  Value result = rt.callBlock(callback, args);
  // Ctrl-Y is queued ahead of the text so that it clears the field before the new value is typed;
  // queued after, it would act on the value just entered.
  if (ctrlY) tk->term().stuff(key::CtrlY);
  tk->term().stuffText(result.str());
  return true;
}

bool hlpDictr(Runtime& rt, std::optional<int> top, std::optional<int> left,
              std::optional<int> bottom, bool enter, const Value& filter) {
  ui::Toolkit* tk = entity::toolkitOf(rt);
  if (!tk) return false;
  TableScope ts(rt, "dict", 1);
  table::Table* t = ts.table();
  if (!t) return false;
  // The first row of each rubric that passes the caller's filter.
  std::set<std::uint32_t> firsts;
  // Starts empty, which differs from a stored rubric padded with blanks, so the first live row is
  // considered.
  std::string last;
  const int rub = t->fieldPos(col::RUB);
  for ((void)t->goTop(); !t->eof(); (void)t->skip(1)) {
    if (t->deleted() || t->get(rub).str() == last) continue;
    // The block gets no arguments and judges the row where the table stands. An answer that is not
    // logical counts as a refusal.
    if (filter.isBlock()) {
      std::vector<Value> none;
      Value ok = rt.callBlock(filter, none);
      if (!ok.isLogical() || !ok.logical()) continue;
    }
    // Set only for a row that passed. When the filter refuses a rubric's first row, its later rows
    // are still tried, and the first accepted one stands for the rubric.
    last = t->get(rub).str();
    firsts.insert(t->recNo());
  }
  // Kept before the list's own filter replaces it, text included, so that both can be put back
  // when the window closes.
  std::function<bool()> kept = t->filter();
  std::string keptText = t->filterText();
  t->setFilter([t, firsts] { return firsts.count(t->recNo()) > 0; }, "RUBRICI");
  (void)t->goTop();
  std::vector<ui::FColumn> cols{
      ui::newFColumn(
          "   Rubrica  ", [t, rub] { return t->get(rub); }, "", "", ui::MatchFn(ui::hFcar), "", 1),
      ui::newFColumn(
          "Latime", [t] { return t->get(t->fieldPos(col::LUNG)); }, "999999"),
      ui::newFColumn("Cod/Text", [t] {
        // Both words are padded to 8 characters, the length of the heading.
        return Value::chr(t->get(t->fieldPos(col::UPPER)).logical() ? "Cod     " : "Text    ");
      })};
  auto w = ui::newFileWindow(*tk, "O", top.value_or(5), left, bottom, std::nullopt, "Rubrici",
                             Value::chr(col::HELP), std::move(cols), *t, 1, 4);
  ui::Window* bw = w.get();
  tk->setExitKey(bw, ui::Key{key::Enter, kEnter, [](ui::Toolkit& k, const ui::KeyCall& c) {
                               if (c.window) ui::hfRefrCurrent(k, *c.window);
                               return Value::logical(true);
                             }});
  tk->setExitKey(bw, ui::Key{key::Esc, kEsc, [](ui::Toolkit&, const ui::KeyCall&) {
                               return Value::logical(false);
                             }});
  tk->setFuncKey(bw, ui::Key{key::alt('V'), "Alt V      - Vizualizare termeni",
                             [&rt, t, bw](ui::Toolkit& k, const ui::KeyCall&) {
                               std::uint32_t at = ui::browseInfo(*bw).record;
                               if (!at || !t->goTo(at).ok()) {
                                 k.beepErr();
                                 return Value();
                               }
                               // Slots 0 to 3 are left empty, so helpDict takes its default
                               // position and has no callback: the terms are shown for viewing and
                               // no text is typed.
                               Value r = Value::array({Value(), Value(), Value(), Value(),
                                                       t->get(t->fieldPos(col::RUB))});
                               (void)helpDict(rt, r);
                               return Value();
                             }});
  Value ran = tk->popupWindow(w);
  std::uint32_t chosen = ui::browseInfo(*w).record;
  bool handed = false;
  if (ran.isLogical() && ran.logical() && chosen && t->goTo(chosen).ok()) {
    // The rubric is read while the table still stands on the chosen row, ahead of the filter's
    // return below. readConfirm is consulted only when the caller asked for Enter.
    ui::handBack(*tk, t->get(rub).str(), enter && ui::readConfirm());
    handed = true;
  }
  // Reached after a choice and after Esc alike. An empty function means there was no filter
  // before, so the list's own is cleared instead of being replaced.
  if (kept)
    t->setFilter(kept, keptText);
  else
    t->clearFilter();
  return handed;
}

}  // namespace qv::reference
