// The account pick list (see account_pick.h).
#include "accounting/account_pick.h"

#include <algorithm>

#include "accounting/account_view.h"
#include "accounting/qkald_chart.h"
#include "accounting/qkald_state.h"
#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/tables.h"
#include "entity/record/buffer.h"
#include "platform/term/keys.h"
#include "platform/value/text.h"
#include "scripts/optools/menu.h"
#include "ui/bindings/native_block.h"
#include "ui/browse/browse.h"
#include "ui/browse/filterhelp.h"
#include "ui/form/form.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::accounting {
namespace {

constexpr char kAltView[] = "Alt V      - Vizualizare cont";
constexpr char kF10Pick[] = "F10        - Meniu de operatii";

struct Pair {
  // npos in either member means no pair; pairOf fills both members or neither.
  std::size_t open = std::string::npos, close = std::string::npos;
  bool found() const { return open != std::string::npos && close != std::string::npos; }
};

// The pair of quote q around the cursor: the last q at or before it and
// the first after it. A cursor standing on a quote that closes one (an odd
// number of q before it: the user has typed the code and both quotes) takes
// that quote as the closing one.
Pair pairOf(const std::string& text, std::size_t cursor, char q) {
  Pair p;
  if (text.empty()) return p;
  // A cursor past the end counts as standing on the last character, so text[cursor] below stays in
  // range; the empty text has already returned.
  cursor = std::min(cursor, text.size() - 1);
  // Counts the quotes strictly before the cursor; an odd count means one is still open there. In
  // SFD("4111") with the cursor at 9, the one quote before it, at 4, makes the quote at 9 the
  // closing one.
  const auto before = std::count(text.begin(), text.begin() + static_cast<long>(cursor), q);
  if (text[cursor] == q && before % 2 == 1) {
    // The odd count proves there is a quote before the cursor, so cursor is at least 1 and the
    // subtraction cannot wrap round.
    p.open = text.rfind(q, cursor - 1);
    p.close = cursor;
    return p;
  }
  // The search includes the cursor's own position, so a cursor on an opening quote takes that
  // quote, and the closing one is looked for from the next character on.
  std::size_t open = text.rfind(q, cursor);
  if (open == std::string::npos) return p;
  std::size_t close = text.find(q, cursor + 1);
  if (close == std::string::npos) return p;
  p.open = open;
  p.close = close;
  return p;
}

// Where the list starts: only after F1, the caller's field (the quoted text
// around the cursor in a text field) or its browse column at the current row.
std::string startValue(ui::Toolkit& tk) {
  ui::WindowRef w = tk.activeWindow();
  // After another key the start is empty, and hlpCont then does no seek.
  if (!w || (w->lastKey != key::F1 && w->lastKey != key::RightDown)) return "";
  // An active form field is asked before the browse: when there is one, its value is the answer
  // even if it is empty, and the columns are not looked at.
  if (ui::Get* g = ui::getActive()) {
    if (g->type() == 'C')
      if (auto quoted = quotedStart(g->buffer(), g->pos())) return *quoted;
    // Reached when the field is not text or has no quote pair around the cursor. The whole buffer
    // then serves as the code, and a value that is not text gives an empty start.
    Value v = g->bufferValue();
    return v.isChar() ? rtrimBlanks(v.str()) : std::string();
  }
  if (auto* cols = ui::browseColumns(*w)) {
    ui::BrowseInfo info = ui::browseInfo(*w);
    // The active column is counted from 1, hence the range check and the c - 1 below. A column
    // without a data function is passed over.
    const int c = info.activeColumn;
    if (info.record && c >= 1 && c <= static_cast<int>(cols->size()) &&
        (*cols)[static_cast<std::size_t>(c - 1)].data) {
      Value v = (*cols)[static_cast<std::size_t>(c - 1)].data();
      return v.isChar() ? rtrimBlanks(v.str()) : std::string();
    }
  }
  return "";
}

// F1 of a column calling a list of the toolkit by registry name.
std::function<void(ui::Toolkit&, ui::FColumn&)> byName(Runtime& rt, const char* name,
                                                       std::vector<Value> args) {
  // The lambda keeps the name pointer itself, not a copy of the text, so name must outlive the
  // column; the callers here pass literals. The registry is asked at each key press, not when the
  // column is built.
  return [&rt, name, args](ui::Toolkit& tk, ui::FColumn&) {
    if (!rt.registry().find(name)) {
      tk.beepErr();
      return;
    }
    std::vector<Value> a = args;
    (void)rt.callFunction(name, a);
  };
}

Value item(const char* text, const char* value) {
  return Value::array({Value::chr(text), Value::chr(value)});
}

std::vector<ui::FColumn> columns(Runtime& rt, table::Table& t, bool units) {
  // Each reader looks its field up once and keeps the position with a reference to the table, so
  // the table must stay open as long as the columns are in use. Position 0 means the chart has no
  // such field, and the column shows an empty text.
  auto at = [&t](const char* name) {
    const int pos = t.fieldPos(name);
    return [&t, pos] { return pos ? t.get(pos) : Value::chr(""); };
  };
  std::vector<ui::FColumn> cols;
  ui::FColumn code = ui::newFColumn("   Cont    ", at(col::CONT), std::string(kAccountWidth, '!'),
                                    "", ui::MatchFn(ui::hFcar), "", 1);
  code.f1 = ui::hHcode;
  cols.push_back(code);
  if (units) {
    ui::FColumn um = ui::newFColumn("UM ", at(col::UM), "", "", ui::MatchFn(ui::hFcar));
    um.f1 = ui::hHcode;
    cols.push_back(um);
  }
  ui::FColumn title = ui::newFColumn("                    Titlu cont                    ",
                                     at("TITLU"), "", "", ui::MatchFn(ui::hFname));
  title.f1 = ui::hHname;
  cols.push_back(title);
  ui::FColumn fn = ui::newFColumn("Fct", at(col::FUNCTIA), "", "", ui::MatchFn(ui::hFname));
  fn.f1 = byName(rt, "H_HLIST",
                 {Value(), Value(), Value(), Value::chr("FUNCTIA CONTULUI"),
                  Value::array({item(" A  - cont de activ", "A"), item(" P  - cont de pasiv", "P"),
                                item(" B  - cont bifunctional", "B"),
                                item("\" \" - cont nedefinit (grup)", " ")}),
                  Value()});
  cols.push_back(fn);
  // A chart without this field shows "N" in every row.
  const int open = t.fieldPos(col::DESCH);
  ui::FColumn desch = ui::newFColumn(
      "D", [&t, open] { return Value::chr(open && t.get(open).logical() ? "D" : "N"); }, "", "",
      ui::MatchFn(ui::hFcar));
  desch.f1 = byName(rt, "H_HLOGIC", {Value(), Value(), Value(), Value::chr("Cont deschis ?")});
  cols.push_back(desch);
  return cols;
}

// Keeps the run's note of the list running for the account view's paging.
struct ListRunning {
  QkaldRun& q;
  ui::Window* before;
  // The earlier note is kept and put back, not cleared, so a list opened while another runs gives
  // the outer one its place again.
  ListRunning(QkaldRun& run, ui::Window* w) : q(run), before(run.pickList) { q.pickList = w; }
  ~ListRunning() { q.pickList = before; }
};

}  // namespace

std::optional<std::string> quotedStart(const std::string& text, int cursor) {
  // A negative cursor is taken as 0 before the conversion, which would otherwise turn it into a
  // huge position.
  const std::size_t at = static_cast<std::size_t>(std::max(cursor, 0));
  Pair best = pairOf(text, at, '"');
  Pair single = pairOf(text, at, '\'');
  // In X("a '401' b") with the cursor at 7, the double pair is 2 and 12 and the single pair 5 and
  // 9. The single one lies inside, so the answer is 401.
  if (!best.found() || (single.found() && single.open > best.open && single.close < best.close))
    best = single;
  if (!best.found()) return std::nullopt;
  // Both quotes are left out: open 4 and close 9 give four characters from position 5. Two quotes
  // side by side give an empty text, which is not the same as nullopt.
  return text.substr(best.open + 1, best.close - best.open - 1);
}

// Opens the chart, places it by startValue, runs the browse and, if Enter ended it, goes to the
// chosen record and types from there. The exits after the guard object below is made all restore
// the caller's work area.
bool hlpCont(Runtime& rt, int top, std::optional<int> left, std::optional<int> bottom,
             std::optional<bool> enter) {
  chartGuard(rt, "HLP_CONT");
  ui::Toolkit* tkp = ui::uiOf(rt);
  if (!tkp) return false;
  ui::Toolkit& tk = *tkp;
  // Read before any window of the list is made.
  const bool fromField = ui::getActive() != nullptr;
  const std::string start = startValue(tk);
  table::WorkAreas& areas = coreState(rt).areas;
  const int caller = areas.current();
  Value saved = Value::array();
  // Made before the chart is opened, so a failed opening is undone too. Locals are destroyed in
  // reverse order: the window, whose columns refer to the table, goes first, then the alias is
  // closed and the caller's area selected last.
  struct Back {
    Runtime& rt;
    Value& saved;
    int caller;
    ~Back() {
      h_CloseAlias(rt, nullptr, saved.arrayRef().get());
      coreState(rt).areas.select(caller);
    }
  } back{rt, saved, caller};
  if (!h_UseAlias(rt, {"cont"}, saved.arrayRef().get(), "SR")) return false;
  table::Table* t = areas.table(areas.areaOf("cont"));
  if (!t) return false;
  QkaldRun& q = qkaldRun(rt);
  // Both the product's flag and the field are needed; the reading of the unit after the list
  // relies on this to have a valid field position.
  const bool units = q.flagX && t->fieldPos(col::UM) != 0;
  if (t->orderCount() >= 1) (void)t->setOrder(1);
  if (!start.empty()) {
    (void)t->seek(Value::chr(start), table::SeekMode::Soft);
    // A soft seek stops at the next higher code when the exact one is missing. A start beyond the
    // last code runs off the end, and the list then begins at the top.
    if (t->eof()) (void)t->goTop();
  }
  Runtime::Frame frame(rt, "HLP_CONT");
  // This block calls opCont without a list, so the view finds the running one through the note
  // that ListRunning sets below. The variable is private to the frame and goes with it.
  rt.declarePrivate("X_OPBLOCK",
                    ui::nativeBlock(
                        [](Runtime& r, std::vector<Value>& a) {
                          return Value::logical(opCont(r, ui::argOf(a, 0).str(), ui::argOf(a, 1)));
                        },
                        "{|o,a| OP_CONT(o,a)}"));
  auto w = ui::newFileWindow(tk, "O", top, left, bottom, std::nullopt,
                             entity::titleOf(rt, "cont", "Plan de conturi"), Value::chr(col::HELP),
                             columns(rt, *t, units), *t, 1, 4);
  ui::Window* list = w.get();
  ListRunning running(q, list);
  // The value an exit key returns decides what follows the list: true from Enter leads on to the
  // typing, false from Esc makes hlpCont answer false.
  tk.setExitKey(
      list, ui::Key{key::Enter, ui::text::kEnterBrowse, [](ui::Toolkit& k, const ui::KeyCall& c) {
                      if (c.window) ui::hfRefrCurrent(k, *c.window);
                      return Value::logical(true);
                    }});
  tk.setExitKey(list, ui::Key{key::Esc, ui::text::kEscBrowse, [](ui::Toolkit&, const ui::KeyCall&) {
                                return Value::logical(false);
                              }});
  tk.setFuncKey(
      list, ui::Key{key::alt('V'), kAltView, [&rt, t, list](ui::Toolkit& k, const ui::KeyCall&) {
                      // Record 0 means the list has no current row. Otherwise the table is moved
                      // to the row first, because the view reads the account from the table's
                      // position.
                      std::uint32_t rec = ui::browseInfo(*list).record;
                      if (!rec) {
                        k.beepErr();
                        return Value();
                      }
                      (void)t->goTo(rec);
                      (void)opCont(rt, "V", Value(), list);
                      // The record is asked for again, since paging in the view may have moved the
                      // list to another account.
                      ui::hfRefrPos(k, *list, ui::browseInfo(*list).record);
                      return Value();
                    }});
  tk.setFuncKey(list,
                ui::Key{key::F10, kF10Pick, [&rt, t, list](ui::Toolkit& k, const ui::KeyCall&) {
                          // With an empty list the menu still runs; the table is just not moved.
                          if (std::uint32_t rec = ui::browseInfo(*list).record) (void)t->goTo(rec);
                          (void)scripts::xF10(rt, "V");
                          ui::hfRefrPos(k, *list, ui::browseInfo(*list).record);
                          return Value();
                        }});
  Value ran = tk.popupWindow(w);
  const std::uint32_t chosen = ui::browseInfo(*w).record;
  // An empty list leaves chosen at 0, and the row may no longer be reachable. Both answer false
  // before a key is typed.
  if (!ran.isLogical() || !ran.logical() || !chosen || !t->goTo(chosen).ok()) return false;
  const int codePos = t->fieldPos(col::CONT);
  const std::string code = codePos ? padAccount(t->get(codePos).str()) : std::string();
  const std::string unit = units ? rtrimBlanks(t->get(t->fieldPos(col::UM)).str()) : std::string();
  if (!enter) {
    // A formula being written: the code at the cursor, nothing cleared.
    tk.term().stuffText(rtrimBlanks(code));
  } else if (!*enter) {
    ui::handBack(tk, rtrimBlanks(code), false);
  } else {
    // The whole code fills its field, which moves on by itself unless
    // CONFIRM asks for Enter; likewise a unit as wide as its field.
    ui::handBack(tk, code, ui::readConfirm());
    // Called from a browse column there is no next field to fill, so the unit is typed for a form
    // alone. A unit shorter than kUnitWidth does not fill its field and needs Enter to move on.
    if (fromField && !unit.empty())
      ui::handBack(tk, unit, ui::readConfirm() || unit.size() < kUnitWidth);
  }
  return true;
}

}  // namespace qv::accounting
