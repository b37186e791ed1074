// Form windows: drawing, the read loop, statuses and validation helpers.
//
// Layer: ui. See form.h. The read state (active field, enterable range,
// killed and updated flags) and the read settings (insert, exit at the
// edges, confirm, the format and calculator hooks) are one record in each
// toolkit's store; the read state is saved and restored around nested
// reads.
#include "ui/form/form.h"

#include <algorithm>

#include "core/columns/columns.h"
#include "core/windows_rules.h"
#include "platform/term/console_window.h"
#include "platform/term/keys.h"
#include "platform/value/numfmt.h"
#include "ui/toolkit/palette.h"
#include "ui/toolkit/texts.h"
#include "ui/toolkit/ui_runtime.h"
#include "ui/toolkit/window_states.h"

namespace qv::ui {
namespace {

struct FormState {
  std::vector<FormItem> items;
  FinishCheck check;
  int start = 1;
  bool absolute = false;
  int dr = 0, dc = 0;
};

struct ReadState {
  Get* active = nullptr;
  int first = 0, last = 0;
  bool killed = false;
  bool updated = false;
  int clickCol = -1;       // the screen column clicked to enter the next field
  bool f1OnEntry = false;  // a right click: F1 on the field entered
  std::vector<Get*> refreshing;
  std::string bottomRow;      // the message line as the read found it
  bool checkMessage = false;  // a check left its message there: it stays until the next key
};

struct Settings {
  bool insert = false, exitAtEdges = false, confirm = false;
  std::function<void()> format;
  std::function<void(Toolkit&, Get&)> calculator;
};

// The forms' state of a toolkit's run, in its store: the read in progress
// and the read settings.
struct FormRun {
  ReadState read;
  Settings settings;
};

ReadState& rs(Toolkit& tk) {
  return tk.ext<FormRun>().read;
}
Settings& settings(Toolkit& tk) {
  return tk.ext<FormRun>().settings;
}

// A form window's state (window_states.h).
std::shared_ptr<FormState> stateOf(const Window* w) {
  return kindState<FormState>(w);
}

// Slots 13 and 14 of a form: {index}; 0 when not set.
int slotIndex(const Value& slot) {
  if (!slot.isArray() || slot.arrayRef()->items.empty()) return 0;
  const Value& v = slot.arrayRef()->items[0];
  return v.isNum() ? static_cast<int>(v.num()) : 0;
}

Get* fieldAt(FormState& st, int i) {
  if (i < 1 || i > static_cast<int>(st.items.size())) return nullptr;
  auto* g = std::get_if<GetRef>(&st.items[static_cast<std::size_t>(i - 1)]);
  return g ? g->get() : nullptr;
}

int statusSlot(const Get& g) {
  if (g.cargo.blind) return kBlind;
  if (g.cargo.status == kGetLocked) return kLocked;
  if (g.cargo.status == kGetValid) return kUnselect;
  return kSelected;
}

void colour(Toolkit& tk, Get& g) {
  g.attr = tk.attrOf(statusSlot(g));
}

void drawLabel(Toolkit& tk, const Window& w, const SayItem& s) {
  Value v = s.text ? s.text() : Value();
  std::string t = s.picture.empty() && v.isText() ? v.str() : transform(v, s.picture);
  tk.term().sayAttr(w.clientRow + s.row, w.clientCol + s.col, t, tk.attrOf(kNormal));
}

void findRange(Toolkit& tk, FormState& st) {
  auto& r = rs(tk);
  r.first = r.last = 0;
  for (int i = 1; i <= static_cast<int>(st.items.size()); ++i) {
    Get* g = fieldAt(st, i);
    if (!g || g->cargo.status == kGetLocked) continue;
    if (!r.first) r.first = i;
    r.last = i;
  }
}

bool enterable(FormState& st, int i) {
  Get* g = fieldAt(st, i);
  return g && g->cargo.status != kGetLocked && (!g->preValidate || g->preValidate(*g));
}

// The finish check: the C++ check and the code block of slot 36, each when
// set, called with the window.
bool finishAgrees(Toolkit& tk, Window& w, FormState& st) {
  if (st.check && !st.check(tk, w)) return false;
  if (!w.finishCheck.isBlock()) return true;
  Runtime* rt = runtimeOf(tk);
  if (!rt) return true;
  Value v = rt->callBlock(w.finishCheck, {windowValue(w.shared_from_this())});
  return v.isLogical() && v.logical();
}

Value exitValue(Toolkit& tk, Window& w, int code) {
  Key k;
  if (tk.isExitKey(&w, code, &k) && k.action) {
    KeyCall call;
    call.window = &w;
    return k.action(tk, call);
  }
  return Value::logical(code != key::Esc);
}

// What the edit of one field asks for next.
enum class Move { Next, Prev, First, Last, Finish, Kill, Stay, Goto };
struct EditResult {
  Move move = Move::Next;
  Value value;  // the exit key's value for Finish and Kill
  int target = 0;
  bool typedOut = false;  // Next because the typing ran past the field's end
};

std::string messageRow(Toolkit& tk) {
  return tk.term().save(tk.maxRow(), 0, tk.maxRow(), tk.maxCol());
}

// The message line of a field entered: its error text when it is in error,
// else its help text (without a mouse), else the line the read found. Put
// off until the first key after a check's message, a field in error keeps
// the message shown (its own error text or the check's).
void showMessageLine(Toolkit& tk, const Get& g, bool afterKey = false) {
  if (g.cargo.status == kGetInError) {
    if (afterKey) return;
    if (g.cargo.error && !g.cargo.error->empty())
      tk.mesErr(*g.cargo.error);
    else
      tk.beepErr();
  } else if (!g.cargo.help.empty() && !tk.mPresent()) {
    tk.mesHlp(g.cargo.help);
  } else if (!rs(tk).bottomRow.empty()) {
    tk.term().restore(tk.maxRow(), 0, tk.maxRow(), tk.maxCol(), rs(tk).bottomRow);
  }
}

// Runs a check (a validation, the finish check) and notes whether it left a
// message on the message line: that message stays until the next key, so
// the field entered next shows its own line only after that key.
template <class F>
bool runCheck(Toolkit& tk, F&& check) {
  std::string before = messageRow(tk);
  bool ok = check();
  if (messageRow(tk) != before) rs(tk).checkMessage = true;
  return ok;
}

bool runKeyAction(Toolkit& tk, Window& w, Get& g, const Key& k) {
  g.assign();
  KeyCall call;
  call.window = &w;
  call.field = g.name();
  k.action(tk, call);
  g.updateBuffer();
  return rs(tk).killed;
}

// The enterable field of the form at a screen position; 0 none.
int fieldUnder(const Window& w, int row, int col) {
  auto st = stateOf(&w);
  if (!st) return 0;
  for (int i = 1; i <= static_cast<int>(st->items.size()); ++i) {
    Get* f = fieldAt(*st, i);
    if (f && f->row == row && col >= f->col && col < f->col + f->width() && enterable(*st, i))
      return i;
  }
  return 0;
}

// F1 in a form: the field's help callback (the buffer written to the
// variable first), the calculator for a numeric field without one, else a
// beep. True when the callback killed the read.
bool fieldF1(Toolkit& tk, Window& w, Get& g) {
  w.lastKey = key::F1;
  if (g.cargo.f1) {
    g.assign();
    g.cargo.f1(tk, g);
    g.updateBuffer();
    return rs(tk).killed;
  }
  if (g.type() == 'N' && settings(tk).calculator) {
    g.assign();
    settings(tk).calculator(tk, g);
    g.updateBuffer();
  } else {
    tk.beepKey();
  }
  return false;
}

// What a mouse event does to the edit of a field: the bottom-row buttons and
// the close box, clicks (right clicks add F1) on fields, and the drag of the
// form with the left button held elsewhere in it. Handled: done here (or
// ignored), the caller goes on reading keys; Pass: the caller treats the
// event as a key (a double click is an exit key); Done: the edit ends with
// *out.
enum class MouseAct { Handled, Pass, Done };
MouseAct formMouse(Toolkit& tk, Window& w, int index, Get& g, int k, EditResult* out) {
  auto& t = tk.term();
  bool click = k == key::LeftDown || k == key::LeftDouble;
  auto button = [&](const char* id) { return click && tk.mZone(&w, id); };
  auto done = [&](EditResult r) {
    *out = std::move(r);
    return MouseAct::Done;
  };
  if (button("X") || button("x")) {
    g.undo();
    rs(tk).killed = true;
    return done({Move::Kill, Value::logical(false)});
  }
  if (button("S")) return done({Move::Finish, exitValue(tk, w, key::Enter)});
  if (button("?")) {
    formKeyHelp(tk, w);
    return MouseAct::Handled;
  }
  if (button("h")) {
    if (fieldF1(tk, w, g)) return done({Move::Kill, Value::logical(false)});
    return MouseAct::Handled;
  }
  if (button("f")) {
    g.assign();
    tk.fx(&w);
    g.updateBuffer();
    if (rs(tk).killed) return done({Move::Kill, Value::logical(false)});
    return MouseAct::Handled;
  }
  if (button("P")) {  // "Lipire": the paste of Ctrl-V
    t.stuff(key::ctrl('V'));
    return MouseAct::Handled;
  }
  if (button("A")) return done({Move::First});
  if (button("u")) return done({Move::Prev});
  if (button("d")) return done({Move::Next});
  if (button("Z")) return done({Move::Last});
  if (k == key::LeftDown || k == key::RightDown) {
    int row = t.mouseRow(), col = t.mouseCol();
    int hit = fieldUnder(w, row, col);
    if (hit == index) {  // the same field: only the cursor moves
      g.setPos(col - g.col);
      if (k == key::RightDown && fieldF1(tk, w, g))
        return done({Move::Kill, Value::logical(false)});
      return MouseAct::Handled;
    }
    if (hit) {
      rs(tk).clickCol = col;
      rs(tk).f1OnEntry = k == key::RightDown;
      return done({Move::Goto, Value(), hit});
    }
    // Held down elsewhere in the window: the form is dragged, its fields
    // with it; the panes of a multi-window dialog stay where they are.
    if (k == key::LeftDown && t.leftHeld() && tk.mOverW(w) && !tk.inMultiWindow(&w)) {
      tk.moveWindow(w.shared_from_this(),
                    [](Window& win, int dr, int dc) { moveFormBy(win, dr, dc); });
      return MouseAct::Handled;
    }
    tk.beepKey();
    return MouseAct::Handled;
  }
  if (k == key::MouseMove && w.zones) tk.pMessMZone(*w.zones, &w);
  return k == key::LeftDouble ? MouseAct::Pass : MouseAct::Handled;
}

EditResult editField(Toolkit& tk, Window& w, int index, Get& g) {
  auto& t = tk.term();
  g.setFocus();
  if (rs(tk).clickCol >= 0) g.setPos(rs(tk).clickCol - g.col);
  rs(tk).clickCol = -1;
  bool pendingF1 = rs(tk).f1OnEntry;
  rs(tk).f1OnEntry = false;
  rs(tk).active = &g;
  // A check's message keeps the line until the next key.
  bool lineDue = rs(tk).checkMessage;
  if (!lineDue) showMessageLine(tk, g);
  auto redraw = [&] {
    g.display(t);
    g.placeCursor(t);
    t.setShape(settings(tk).insert ? 2 : 1);
  };
  redraw();
  for (;;) {
    int k = pendingF1 ? key::F1 : tk.xInkey(0);
    pendingF1 = false;
    w.lastKey = k;
    if (lineDue && k != key::MouseMove) {
      lineDue = rs(tk).checkMessage = false;
      showMessageLine(tk, g, true);
      g.placeCursor(t);
    }
    if (key::isMouse(k) && k != key::WheelForward && k != key::WheelBack) {
      EditResult r;
      MouseAct m = formMouse(tk, w, index, g, k, &r);
      if (m == MouseAct::Done) return r;
      if (m == MouseAct::Handled) {
        redraw();
        continue;
      }
    }
    Key fk;
    if ((tk.isFuncKey(&w, k, &fk) || tk.isGlobalKey(k, &fk)) && fk.action && k != key::F1) {
      if (runKeyAction(tk, w, g, fk)) return {Move::Kill, Value::logical(false)};
      redraw();
      continue;
    }
    bool isExit = tk.isExitKey(&w, k);
    switch (k) {
      case key::Enter:
        if (isExit && index == rs(tk).last) return {Move::Finish, exitValue(tk, w, k)};
        return {Move::Next};
      case key::Up:
      case key::CtrlLeft:
      case key::WheelForward:
        return {Move::Prev};
      case key::Down:
      case key::CtrlRight:
      case key::WheelBack:
        return {Move::Next};
      case key::Home:
        return {Move::First};
      case key::End:
        return {Move::Last};
      case key::Esc:
        if (!isExit) break;
        tk.mesWar(text::kEscAbandoned, 1.0);
        g.undo();
        rs(tk).killed = true;
        return {Move::Kill, Value::logical(false)};
      case key::ctrl('U'):
        g.undo();
        redraw();
        continue;
      case key::Ins:
        settings(tk).insert = !settings(tk).insert;
        t.setInsertMode(settings(tk).insert);
        redraw();
        continue;
      case key::Right:
        g.right();
        redraw();
        continue;
      case key::Left:
        g.left();
        redraw();
        continue;
      case key::Backspace:
        g.backspace();
        redraw();
        continue;
      case key::Del:
        g.del();
        redraw();
        continue;
      case key::ctrl('T'):
        g.delWordRight();
        redraw();
        continue;
      case key::CtrlY:
        g.clear();
        redraw();
        continue;
      case key::ctrl('V'): {
        // Paste: the clipboard's first line typed into the field (a
        // Windows console; elsewhere there is no clipboard and it beeps).
        if (isExit) break;
        const std::optional<std::string> clip = term::clipboardText();
        const std::optional<std::string> typed = clip ? pasteKeys(*clip, g.type()) : std::nullopt;
        if (!typed) tk.beepKey();
        for (unsigned char c : typed.value_or(std::string())) t.stuff(c);
        continue;
      }
      case key::F1:
        if (fieldF1(tk, w, g)) return {Move::Kill, Value::logical(false)};
        redraw();
        continue;
      default:
        break;
    }
    if (isExit) {
      if (k == key::Esc) continue;
      return {Move::Finish, exitValue(tk, w, k)};
    }
    int top = g.picture().allCodes ? 255 : 127;
    if (k >= 32 && k <= top) {
      if (g.type() == 'N' && (k == '.' || k == ',')) {
        g.toDecPos();
      } else {
        if (settings(tk).insert)
          g.insert(static_cast<unsigned char>(k));
        else
          g.overstrike(static_cast<unsigned char>(k));
        if (g.rejected()) tk.beepKey();
      }
      redraw();
      if (g.typeOut() && !settings(tk).confirm) {
        if (index != rs(tk).last) return {Move::Next, Value(), 0, true};
      }
      continue;
    }
    if (!key::isMouse(k)) tk.beepKey();
  }
}

}  // namespace

// ---- Settings and state --------------------------------------------------------

Get* getActive(Toolkit& tk) {
  return rs(tk).active;
}
void setActive(Toolkit& tk, Get* g) {
  rs(tk).active = g;
}
bool updated(Toolkit& tk) {
  return rs(tk).updated;
}
namespace {
bool setting(bool& s, std::optional<bool> on) {
  bool old = s;
  if (on) s = *on;
  return old;
}
}  // namespace
bool readExit(Toolkit& tk, std::optional<bool> on) {
  return setting(settings(tk).exitAtEdges, on);
}
bool readInsert(Toolkit& tk, std::optional<bool> on) {
  return setting(settings(tk).insert, on);
}
bool readConfirm(Toolkit& tk, std::optional<bool> on) {
  return setting(settings(tk).confirm, on);
}
void killRead(Toolkit& tk) {
  rs(tk).killed = true;
}
void setFormat(Toolkit& tk, std::function<void()> f) {
  settings(tk).format = std::move(f);
}
void setFormCalculator(Toolkit& tk, std::function<void(Toolkit&, Get&)> calc) {
  settings(tk).calculator = std::move(calc);
}

// The same for the toolkit in use; with none alive, nothing is set and the
// answers are the defaults.
Get* getActive() {
  Toolkit* tk = toolkitInUse();
  return tk ? getActive(*tk) : nullptr;
}
void setActive(Get* g) {
  if (Toolkit* tk = toolkitInUse()) setActive(*tk, g);
}
bool updated() {
  Toolkit* tk = toolkitInUse();
  return tk && updated(*tk);
}
bool readExit(std::optional<bool> on) {
  Toolkit* tk = toolkitInUse();
  return tk && readExit(*tk, on);
}
bool readInsert(std::optional<bool> on) {
  Toolkit* tk = toolkitInUse();
  return tk && readInsert(*tk, on);
}
bool readConfirm(std::optional<bool> on) {
  Toolkit* tk = toolkitInUse();
  return tk && readConfirm(*tk, on);
}
void killRead() {
  if (Toolkit* tk = toolkitInUse()) killRead(*tk);
}
void setFormat(std::function<void()> f) {
  if (Toolkit* tk = toolkitInUse()) setFormat(*tk, std::move(f));
}

// ---- Validation helpers -----------------------------------------------------------

bool hValid(bool condition, const std::string& message) {
  if (condition) return true;
  if (Get* g = getActive()) g->cargo.error = message;
  return false;
}

bool valDate(const Value& v) {
  return hValid(v.isDate() && v.date().day != 0, text::kBadDate);
}

namespace {
std::string boundText(const Value& v) {
  std::string s = v.isText() ? v.str() : v.isNum() ? strDefault(v) : transform(v, "");
  auto b = s.find_first_not_of(' ');
  auto e = s.find_last_not_of(' ');
  return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}
}  // namespace

bool valRange(const Value& low, const Value& high, const Value& v) {
  bool in;
  if (v.isNum())
    in = v.num() >= low.num() && v.num() <= high.num();
  else if (v.isDate())
    in = v.date().day >= low.date().day && v.date().day <= high.date().day;
  else
    in = v.str() >= low.str() && v.str() <= high.str();
  return hValid(
      in, "Eroare interval: " + boundText(low) + " - " + boundText(high) + ",  ESC - abandon");
}

bool valName(const Value& v) {
  return hValid(!v.empty(), text::kNoName);
}

// ---- Statuses ------------------------------------------------------------------

int setGetStatus(Toolkit& tk, Get* get, std::optional<int> status, bool noDisplay, bool force) {
  Get* g = get ? get : rs(tk).active;
  if (!g) return 0;
  int old = g->cargo.status;
  if (!status) return old;
  g->cargo.status = *status;
  if (old != *status || force) colour(tk, *g);
  if (!noDisplay) g->display(tk.term());
  if (auto w = tk.activeWindow())
    if (auto st = stateOf(w.get())) findRange(tk, *st);
  return old;
}

GetRef setNextGet(Toolkit& tk, const GetRef& get) {
  auto w = tk.activeWindow();
  if (!w) tk.fatal(2, text::kNoActive);
  auto st = stateOf(w.get());
  if (!st) return nullptr;
  int next = slotIndex(w->kindState);
  GetRef prev = next >= 1 && next <= static_cast<int>(st->items.size())
                    ? formGet(*w, fieldAt(*st, next))
                    : nullptr;
  for (std::size_t i = 0; i < st->items.size(); ++i)
    if (auto* g = std::get_if<GetRef>(&st->items[i]); g && *g == get)
      w->kindState = Value::array({Value::num(static_cast<double>(i + 1))});
  return prev;
}

// ---- Dependents -------------------------------------------------------------------

bool validateAsActive(Toolkit& tk, Get& g) {
  ToolkitInUse inUse(tk);
  struct KeepActive {
    Get*& active;
    Get* was = active;
    ~KeepActive() { active = was; }
  } keep{rs(tk).active};
  rs(tk).active = &g;
  return g.postValidate(g, true);
}

void refreshDependents(Toolkit& tk, Get& get, Get& origin, bool& valid) {
  ToolkitInUse inUse(tk);
  auto& chain = rs(tk).refreshing;
  if (std::find(chain.begin(), chain.end(), &get) != chain.end()) return;
  chain.push_back(&get);
  auto w = tk.activeWindow();
  for (const auto& dep : get.cargo.dependents) {
    Dependent d = dep ? dep() : Dependent{};
    if (d.label && w) {
      drawLabel(tk, *w, *d.label);
      continue;
    }
    if (!d.field) continue;
    Get& f = *d.field;
    if (f.cargo.computed) f.varPut(f.cargo.computed());
    f.display(tk.term());
    if (f.postValidate) {
      bool ok = validateAsActive(tk, f);
      if (!ok) {
        if (valid) origin.cargo.error = f.cargo.error;
        valid = false;
        if (f.cargo.status != kGetLocked) get.cargo.status = kGetInError;
      } else if (f.cargo.status != kGetLocked) {
        f.cargo.status = kGetValid;
      }
      colour(tk, f);
      f.display(tk.term());
    }
    refreshDependents(tk, f, origin, valid);
  }
  chain.pop_back();
}

bool refreshingDependents(Toolkit& tk) {
  return !rs(tk).refreshing.empty();
}

// ---- The form window ------------------------------------------------------------------

std::vector<FormItem>* formItems(Window& w) {
  auto st = stateOf(&w);
  return st ? &st->items : nullptr;
}

void setFinishCheck(Window& w, FinishCheck check) {
  if (auto st = stateOf(&w)) st->check = std::move(check);
}

GetRef formGet(Window& w, const Get* g) {
  auto st = stateOf(&w);
  if (!st || !g) return nullptr;
  for (auto& it : st->items)
    if (auto* f = std::get_if<GetRef>(&it); f && f->get() == g) return *f;
  return nullptr;
}

void moveFormBy(Window& w, int rows, int cols) {
  auto st = stateOf(&w);
  if (!st) return;
  for (auto& it : st->items)
    if (auto* g = std::get_if<GetRef>(&it)) (*g)->moveBy(rows, cols);
  st->dr += rows;
  st->dc += cols;
}

void formKeyHelp(Toolkit& tk, Window& w) {
  struct FormHelp;
  int& lastPage = lastHelpPage<FormHelp>(tk);
  auto page = [&](const char* title, std::vector<std::string> lines) {
    auto m = tk.newMessage("O", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                           std::string(title), Value::chr(col::HELP), std::move(lines));
    tk.setFuncKey(m.get(), Key{key::ShiftF1, "", nullptr});
    return m;
  };
  int fields = 0;
  if (auto* items = formItems(w))
    for (const auto& it : *items) fields += std::holds_alternative<GetRef>(it);
  std::vector<WindowRef> pages{tk.hlpExitKeys(w)};
  if (fields > 1)
    pages.push_back(
        page("Taste de navigare intre cimpuri",
             {"    \x18, Ctrl \x1B - Cimpul precedent", "    \x19, Ctrl \x1A - Cimpul urmator",
              "    Enter     - Cimpul urmator", "    Home      - Primul cimp din fereastra",
              "    End       - Ultimul cimp din fereastra"}));
  pages.push_back(page(
      "Taste de editare a unui cimp",
      {"NAVIGARE INTR-UN CIMP:", "    \x1B         - Un caracter la stinga",
       "    \x1A         - Un caracter la dreapta", "CHEI DE EDITARE:",
       "    Del       - Sterge caracterul curent", "    BackSpace - Sterge car.din fata cursorului",
       "    Ctrl T    - Sterge cuvintul urmator din cimp", "    Ctrl Y    - Sterge cimpul curent",
       "    Ctrl U    - Restaureaza valoarea initiala", "                a cimpului curent",
       "CHEI DE BASCULARE:", "    Ins       - Inserare (\xDC) / Suprascriere (_)"}));
  pages.push_back(tk.hlpFuncKeys(w));
  tk.pMessages(pages, lastPage);
}

WindowRef newGetWindow(Toolkit& tk, std::string flags, int top, int left, int bottom, int right,
                       std::optional<std::string> title, Value palette, std::vector<FormItem> items,
                       int start, FinishCheck check) {
  if (flags.find('g') == std::string::npos) flags += 'g';
  auto st = std::make_shared<FormState>();
  st->items = std::move(items);
  st->start = start;
  st->check = std::move(check);
  auto w = tk.newWindow(std::move(flags), top, left, bottom, right, std::move(title),
                        std::move(palette));
  setKindState(*w, st);
  w->kindInOut = Value::array({Value::num(start)});
  w->kindState = Value::array({Value::num(0)});
  w->postDraw = [st](Toolkit& tk, Window& win) {
    if (!st->absolute) {
      st->absolute = true;
      moveFormBy(win, win.clientRow, win.clientCol);
    } else if (st->dr != win.clientRow || st->dc != win.clientCol) {
      // Drawn again elsewhere (a resized screen): the fields follow.
      moveFormBy(win, win.clientRow - st->dr, win.clientCol - st->dc);
    }
    bool anyEnterable = false;
    for (auto& it : st->items) {
      if (auto* s = std::get_if<std::shared_ptr<SayItem>>(&it)) {
        drawLabel(tk, win, **s);
        continue;
      }
      Get& g = *std::get<GetRef>(it);
      colour(tk, g);
      if (g.cargo.computed) g.varPut(g.cargo.computed());
      g.display(tk.term());
      if (g.cargo.status != kGetLocked) anyEnterable = true;
    }
    if (!anyEnterable && !win.has('X') && !win.has('x')) win.flags += 'x';
    win.zones = std::vector<MouseZone>{};
    if (tk.mExit(win))
      win.zones->push_back(MouseZone{"X", win.top, win.right - 3, win.top, win.right - 1});
    std::vector<Toolkit::Button> buttons{{"?", "Help"}, {"h", "F1"}, {"f", "Fx"}, {"A", "|<"},
                                         {"u", "<"},    {"d", ">"},  {"Z", ">|"}};
    // On Windows the clipboard's paste has a button of its own.
    int major = 0, minor = 0;
    if (windowsVersion(tk.env().systemName(), &major, &minor)) buttons.push_back({"P", "Lipire"});
    buttons.push_back({"S", "Enter"});
    if (!win.has('x')) buttons.push_back({"x", "Esc"});
    tk.bld24MZones(*win.zones, buttons);
  };
  w->onDestroy = [st](Toolkit&, Window& win) {
    if (st->absolute) {
      moveFormBy(win, -st->dr, -st->dc);
      st->absolute = false;
      st->dr = st->dc = 0;
    }
  };
  w->run = [](Toolkit& tk, Window& win) { return readForm(tk, win); };
  auto yes = [](Toolkit&, const KeyCall&) { return Value::logical(true); };
  tk.setExitKey(w.get(), Key{key::Esc, text::kEscForm,
                             [](Toolkit&, const KeyCall&) { return Value::logical(false); }});
  tk.setExitKey(w.get(), Key{key::Enter, text::kEnterForm, yes});
  tk.setExitKey(w.get(), Key{key::ctrl('W'), text::kCtrlWForm, yes});
  tk.setExitKey(w.get(), Key{key::LeftDouble, text::kDblClickForm, yes});
  tk.setFuncKey(w.get(),
                Key{key::ShiftF1, ui::text::kShiftF1Help, [](Toolkit& t, const KeyCall& c) {
                      if (c.window) formKeyHelp(t, *c.window);
                      return Value();
                    }});
  tk.setFuncKey(w.get(), Key{key::F1, text::kF1Field, {}});
  return w;
}

// ---- The read loop ----------------------------------------------------------------------

namespace {

// A form with nothing to enter only waits for an exit key.
Value waitForExit(Toolkit& tk, Window& w) {
  for (;;) {
    int k = tk.inkey(0);
    bool click = k == key::LeftDown || k == key::LeftDouble;
    if (click && (tk.mZone(&w, "X") || tk.mZone(&w, "x"))) return Value::logical(false);
    if (click && tk.mZone(&w, "S")) return exitValue(tk, w, key::Enter);
    if (tk.isExitKey(&w, k)) return exitValue(tk, w, k);
    if (k == key::Enter || k == key::Esc) return Value::logical(k == key::Enter);
    if (key::isMouse(k) && k != key::LeftDown && k != key::RightDown) continue;
    tk.beepKey();
  }
}

// The read of a form with fields to enter: one field after another, in the
// direction of the last move, until a finish is accepted or the read is
// abandoned. Position 0 stands for the finish.
class FieldRead {
 public:
  FieldRead(Toolkit& tk, Window& w, FormState& st)
      : tk_(tk), w_(w), st_(st), r_(rs(tk)), n_(static_cast<int>(st.items.size())) {
    cur_ =
        std::clamp(slotIndex(w.kindInOut) ? slotIndex(w.kindInOut) : st.start, r_.first, r_.last);
  }

  Value run() {
    for (;;) {
      if (cur_ == 0) {
        if (finish()) break;
        continue;
      }
      Get* g = fieldAt(st_, cur_);
      if (!g || !enterable(st_, cur_)) {
        skip();
        continue;
      }
      skips_ = 0;
      refusedIdle_ = false;
      if (enter(*g)) break;
    }
    return result_;
  }

 private:
  // The finish: accepted when no enterable field is unfilled or in error and
  // the form's check agrees; else back to the first such field. True when
  // the read ends.
  bool finish() {
    if (r_.killed) return true;
    // The first enterable field that is unfilled or in error stops it.
    int bad = 0;
    for (int i = 1; i <= n_ && !bad; ++i) {
      Get* g = fieldAt(st_, i);
      if (g && (g->cargo.status == kGetUnfilled || g->cargo.status == kGetInError) &&
          enterable(st_, i))
        bad = i;
    }
    bool ok = !bad && runCheck(tk_, [&] { return finishAgrees(tk_, w_, st_); });
    if (ok) {
      result_ = finishValue_;
      return true;
    }
    if (refusedIdle_) {
      // Nothing could be entered since the last refusal: wait for a key
      // rather than spin; Esc abandons.
      int k = tk_.xInkey(0);
      if (k == key::Esc) {
        result_ = Value::logical(false);
        r_.killed = true;
        return true;
      }
    }
    if (bad) tk_.mesErr(text::kUnfilled, 1.0);
    refusedIdle_ = true;
    cur_ = bad ? bad : r_.first;
    dir_ = 1;
    skips_ = 0;
    return false;
  }

  // An item that cannot be entered: on to the next in the direction, turning
  // at the edges (or finishing there, as the settings say).
  void skip() {
    if (++skips_ > 2 * n_) {  // nothing left to enter in either direction
      cur_ = 0;
      return;
    }
    int nx = cur_ + dir_;
    if (nx > n_) {
      if (settings(tk_).exitAtEdges || tk_.isExitKey(&w_, key::Enter)) {
        cur_ = 0;
        return;
      }
      dir_ = -1;
      nx = n_;
    } else if (nx < 1) {
      if (settings(tk_).exitAtEdges) {
        cur_ = 0;
        return;
      }
      dir_ = 1;
      nx = 1;
    }
    cur_ = nx;
  }

  // The field's check once it is left: its status and colour follow it.
  bool check(Get& g, bool changed) {
    bool valid = runCheck(tk_, [&] {
      bool ok = true;
      if (g.postValidate) {
        g.cargo.error.reset();
        ok = g.postValidate(g, changed);
      }
      if (changed) refreshDependents(tk_, g, g, ok);
      return ok;
    });
    if (valid) {
      if (g.cargo.status != kGetLocked) g.cargo.status = kGetValid;
    } else {
      g.cargo.status = kGetInError;
    }
    colour(tk_, g);
    g.display(tk_.term());
    return valid;
  }

  // Where the edit's move leads.
  int targetOf(const EditResult& e) {
    switch (e.move) {
      case Move::Next:
        dir_ = 1;
        return cur_ + 1;
      case Move::Prev:
        dir_ = -1;
        return cur_ - 1;
      case Move::First:
        dir_ = 1;
        return r_.first;
      case Move::Last:
        dir_ = -1;
        return r_.last;
      case Move::Finish:
        finishValue_ = e.value;
        return 0;
      case Move::Goto:
        return e.target;
      default:
        return cur_;
    }
  }

  // A refused value: true when the move confirmed it (the field stays, with
  // its message); a field merely passed shows its message for a moment.
  bool keepsRefused(Get& g, const EditResult& e, int target, bool changed) {
    // A value typed to the field's end is confirmed as with Enter: a
    // refused one keeps the field.
    bool confirming = e.move == Move::Finish || target == cur_ || e.typedOut ||
                      (e.move == Move::Next && w_.lastKey == key::Enter);
    if (confirming) {
      if (g.cargo.error && !g.cargo.error->empty())
        tk_.mesErr(*g.cargo.error);
      else
        tk_.beepErr();
      rs(tk_).checkMessage = true;  // shown once: the field keeps it until the next key
      return true;
    }
    if (changed && g.cargo.error && !g.cargo.error->empty()) tk_.mesErr(*g.cargo.error, 1.0);
    return false;
  }

  // One field edited, left and checked, then the next position. True when
  // the read ends.
  bool enter(Get& g) {
    EditResult e = editField(tk_, w_, cur_, g);
    // Leaving the field.
    bool changed = g.changed();
    g.assign();
    g.killFocus();
    if (changed) r_.updated = true;
    if (e.move == Move::Kill || r_.killed) {
      r_.killed = true;
      colour(tk_, g);
      g.display(tk_.term());
      result_ = e.move == Move::Kill ? e.value : Value::logical(false);
      return true;
    }
    bool valid = check(g, changed);
    if (r_.killed) {  // a check ended the read (CLEAR GETS): no further field
      result_ = Value::logical(false);
      return true;
    }
    int target = targetOf(e);
    if (!valid && keepsRefused(g, e, target, changed)) return false;  // the same field again
    if (int next = slotIndex(w_.kindState); next > 0) {
      target = std::min(next, n_);
      w_.kindState = Value::array({Value::num(0)});
    }
    if (target > n_) {
      target = settings(tk_).exitAtEdges ? 0 : cur_;
      if (target == cur_) dir_ = -1;
    } else if (target < 1 && e.move != Move::Finish) {
      target = settings(tk_).exitAtEdges ? 0 : r_.first;
    }
    cur_ = target;
    return false;
  }

  Toolkit& tk_;
  Window& w_;
  FormState& st_;
  ReadState& r_;
  const int n_;
  int cur_ = 0;
  int dir_ = 1;
  Value finishValue_ = Value::logical(true);
  Value result_ = Value::logical(false);
  int skips_ = 0;             // consecutive skipped items
  bool refusedIdle_ = false;  // a finish was refused and no field could be entered since
};

}  // namespace

Value readForm(Toolkit& tk, Window& w) {
  ToolkitInUse inUse(tk);  // the field callbacks' readers reach this run
  auto st = stateOf(&w);
  auto& t = tk.term();
  if (!w.has('K')) tk.setVar("H_DOCOPEL", Value::chr("wget"));
  if (settings(tk).format) settings(tk).format();
  if (!st || st->items.empty()) {
    t.setPos(tk.maxRow() - 1, 0);
    return Value::logical(false);
  }
  ReadState outer = rs(tk);
  rs(tk).killed = rs(tk).updated = false;
  rs(tk).refreshing.clear();
  rs(tk).bottomRow = messageRow(tk);
  rs(tk).checkMessage = false;
  findRange(tk, *st);
  if (!rs(tk).first) {
    Value result = waitForExit(tk, w);
    rs(tk) = outer;
    t.setPos(tk.maxRow() - 1, 0);
    return result;
  }
  Value result = FieldRead(tk, w, *st).run();
  bool changedAny = rs(tk).updated;
  rs(tk) = outer;
  rs(tk).updated = changedAny;  // UPDATED() answers for the read just ended
  t.setPos(tk.maxRow() - 1, 0);
  return result;
}

}  // namespace qv::ui
