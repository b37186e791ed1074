// The desk calculator: arithmetic, face, keys, moving and hand-back.
//
// Layer: ui. See calculator.h.
#include "ui/desk/calculator.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/columns/columns.h"
#include "platform/term/keys.h"
#include "platform/value/numfmt.h"
#include "ui/desk/tool_targets.h"
#include "ui/toolkit/texts.h"

namespace qv::ui {
namespace {

// Runs a four-function calculator with percent and memory as a popup window, and can pass its
// result on as typed keys. The window's loop turns clicks into key codes, deals with help, screen
// reading and exit keys itself, and gives the remaining keys to CalcEngine. Engine, position and
// number target live in one record per toolkit, so a half-typed sum survives closing and moving.
// Moving works by ending the window with true and its last key, after which calculator() opens a
// new one at the changed position.
constexpr int kHeight = 22, kWidth = 27;
constexpr char kPicture[] = "9999999999999.999999";

double round6(double v) {
  return roundDecimal(v, 6);
}

// Trailing zeros go first, then a bare point: "2.500000" becomes "2.5" and "10.000000" becomes
// "10", its own zero protected by the point. A tiny negative that rounds to "0" returns before the
// sign is added, so "-0" never appears.
std::string plain(double v) {
  std::string s = decimalText(v, 6);
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  if (s.empty() || s == "0") return "0";
  return v < 0 ? "-" + s : s;
}

// A negative top means the calculator has not been placed yet; calculator() then picks the upper
// right corner. The open flag guards against starting a second one from within the first.
struct CalcGlobal {
  CalcEngine engine;
  bool open = false;
  int top = -1, left = -1;
  NumberTarget target;
};
// The desk tool of a toolkit's run (its store).
CalcGlobal& global(Toolkit& tk) {
  return tk.ext<CalcGlobal>();
}

}  // namespace

// ---- Arithmetic ---------------------------------------------------------------

double CalcEngine::typedValue() const {
  // An unfinished "12." reads as 12, and no typed text counts as 0.
  return typed_.empty() ? 0 : std::strtod(typed_.c_str(), nullptr);
}

// Leaves the engine as if a result had just been computed: the next digit beeps until an operator
// is pressed or the state is cleared.
void CalcEngine::setAccumulator(double v) {
  acc_ = v;
  op_ = 0;
  typed_.clear();
}

// Works strictly from left to right, without precedence: 2 + 3 * 4 Enter gives 20, since pressing
// * first completes 2 + 3. Every path that returns Beep leaves the accumulator, operator, typed
// text and memory untouched.
CalcEngine::Result CalcEngine::key(int k) {
  if (k == ',') k = '.';
  if ((k >= '0' && k <= '9') || k == '.') {
    // A digit here would start a number with no operator to join it to the result. The point is
    // let through and starts a new number as "0.", which replaces the result at the next operator
    // or Enter.
    if (acc_ && op_ == 0 && typed_.empty() && k != '.') return Result::Beep;  // a result stands
    auto dot = typed_.find('.');
    if (k == '.') {
      if (dot != std::string::npos) return Result::Beep;
      typed_ += typed_.empty() ? "0." : ".";
      return Result::Ok;
    }
    // Allows ten characters before the point and six decimals after it. For "12.345678" the size
    // is 9 and the point is at 2, so 9 - 2 - 1 = 6 and a further digit is refused.
    if (dot == std::string::npos ? typed_.size() >= 10 : typed_.size() - dot - 1 >= 6)
      return Result::Beep;
    typed_ += static_cast<char>(k);
    return Result::Ok;
  }
  switch (k) {
    case key::Backspace:
      if (typed_.empty()) return Result::Beep;
      typed_.pop_back();
      return Result::Ok;
    case 'C':
    case 'c':
      acc_.reset();
      op_ = 0;
      typed_.clear();
      return Result::Ok;
    case 'W':
    case 'w':
      // The typed number has priority over the accumulator, and neither is changed. The P and S
      // cases choose their operand in the same way.
      memory_ = typed_.empty() ? acc_.value_or(0) : typedValue();
      return Result::Ok;
    case 'M':
    case 'm':
      // Recall replaces whatever was typed and also works while a result stands, where a digit
      // would beep. With zero in memory it types "0".
      typed_ = plain(memory_);
      return Result::Ok;
    case 'P':
    case 'p':
      memory_ += typed_.empty() ? acc_.value_or(0) : typedValue();
      return Result::Ok;
    case 'S':
    case 's':
      memory_ -= typed_.empty() ? acc_.value_or(0) : typedValue();
      return Result::Ok;
  }
  bool enter = k == key::Enter || k == '=';
  if (!enter && k != '+' && k != '-' && k != '*' && k != '/' && k != '%') return Result::Beep;
  Result r = Result::Ok;
  // Without a pending operator the typed number becomes the accumulator. If nothing was typed an
  // existing result stays, and a blank calculator gets 0.
  if (op_ == 0) {
    if (!typed_.empty() || !acc_) acc_ = round6(typedValue());
  } else if (!typed_.empty()) {
    // Reached only with a second operand. Pressing 5 + * therefore computes nothing and just
    // replaces the pending + by *.
    double a = acc_.value_or(0), b = typedValue();
    switch (op_) {
      case '+':
        a += b;
        break;
      case '-':
        a -= b;
        break;
      case '*':
        a *= b;
        break;
      case '%':
        // Takes b percent of a: 200 % 15 gives 30.
        a = a * b / 100;
        break;
      case '/':
        if (b == 0)
          r = Result::DivisionByZero;
        else
          a /= b;
        break;
    }
    // After a division by zero the accumulator keeps the dividend; the operator and typed text are
    // still updated below.
    if (r == Result::Ok) acc_ = round6(a);
  }
  // The key just pressed becomes the operator waiting for the next number, while Enter leaves none
  // waiting.
  op_ = enter ? 0 : static_cast<char>(k);
  typed_.clear();
  return r;
}

// ---- The window -----------------------------------------------------------------

namespace {

struct Face {
  const char* text;
  int row, col, key;  // row and column inside the window
};
// The codes are those the keyboard would send, so a click and a key press share one path. The
// memory labels differ from their letters: MS sends W, MR sends M, M+ sends P and M- sends S. R is
// handled by the window loop, not by the engine.
constexpr Face kFace[] = {
    {"    C    ", 6, 2, 'C'},
    {"MS ", 6, 12, 'W'},
    {"MR ", 6, 16, 'M'},
    {"M+ ", 6, 20, 'P'},
    {"M- ", 8, 20, 'S'},
    {" % ", 8, 2, '%'},
    {" / ", 8, 7, '/'},
    {" * ", 8, 12, '*'},
    {" - ", 8, 16, '-'},
    {" 7 ", 10, 2, '7'},
    {" 8 ", 10, 7, '8'},
    {" 9 ", 10, 12, '9'},
    {" + ", 10, 16, '+'},
    {" 4 ", 12, 2, '4'},
    {" 5 ", 12, 7, '5'},
    {" 6 ", 12, 12, '6'},
    {" 1 ", 14, 2, '1'},
    {" 2 ", 14, 7, '2'},
    {" 3 ", 14, 12, '3'},
    {" = ", 14, 16, key::Enter},
    {"    0    ", 16, 2, '0'},
    {" . ", 16, 12, '.'},
    {"R-Citire de pe ecran ", 18, 2, 'R'},
};

void drawFace(Toolkit& tk, Window& w) {
  auto& t = tk.term();
  const CalcEngine& e = global(tk).engine;
  t.beginUpdate();
  std::string accText = e.accumulator() ? transform(Value::num(*e.accumulator(), 20, 6), kPicture)
                                        : std::string(20, ' ');
  // Operator, space and 20 columns of number make 22. The picture has 13 digits, a point and 6
  // decimals, matching the blank text used when there is no accumulator.
  std::string top = std::string(1, e.pending() ? e.pending() : ' ') + " " + accText;
  std::string typed = e.typed();
  // Pads to 22 columns on the left, so "12.5" gets 18 spaces. The first column is given up to the
  // memory mark below; keyed-in numbers have at most 17 characters and so lose nothing.
  typed.insert(0, 22 - std::min<std::size_t>(typed.size(), 22), ' ');
  std::string mark = e.memory() != 0 ? "M" : " ";
  // The face starts under the title and its line, never over them.
  int top0 = w.clientRow - 1;
  t.box(top0 + 1, w.left + 1, top0 + 4, w.right - 1, "\xDA\xC4\xBF\xB3\xD9\xC4\xC0\xB3");
  t.sayAttr(top0 + 2, w.left + 2, top.substr(0, 22), tk.attrOf(kNormal));
  t.sayAttr(top0 + 3, w.left + 2, mark + typed.substr(1), tk.attrOf(kNormal));
  w.zones = std::vector<MouseZone>{};
  for (const auto& f : kFace) {
    int r = top0 + f.row, c = w.left + f.col;
    t.sayAttr(r, c, f.text, tk.attrOf(kSelected));
    // The zone spans exactly the label: the nine characters of C at column 2 cover left + 2 to
    // left + 10.
    w.zones->push_back(MouseZone{"M", r, c, r,
                                 c + static_cast<int>(std::string_view(f.text).size()) - 1,
                                 Value::num(f.key)});
  }
  t.endUpdate();
}

// "R": the digits around a clicked character of the screen.
// Slot 13: {accumulator or nothing, pending operation, typed number, memory}.
void syncState(Toolkit& tk, Window& w) {
  const CalcEngine& e = global(tk).engine;
  // This is a copy, so it goes stale when the engine changes; the loop refreshes it before waiting
  // for each key.
  w.kindInOut = Value::array({e.accumulator() ? Value::num(*e.accumulator()) : Value(),
                              Value::chr(e.pending() ? std::string(1, e.pending()) : ""),
                              Value::chr(e.typed()), Value::num(e.memory())});
}

// Has three outcomes: nothing after Esc, an empty string for a click off any number, otherwise the
// digits with at most one point. The caller stays silent for the first and beeps for the second.
// Keys other than Esc and a left press are ignored.
std::optional<std::string> readScreenNumber(Toolkit& tk) {
  tk.mesHlp("Click pe numarul care se citeste, Esc abandon ...");
  for (;;) {
    int k = tk.inkey(0);
    if (k == key::Esc) return std::nullopt;
    if (k != key::LeftDown) continue;
    int r = tk.term().mouseRow(), c = tk.term().mouseCol();
    auto isNum = [&](int col) {
      unsigned char ch = tk.term().cell(r, col).ch;
      return (ch >= '0' && ch <= '9') || ch == ',' || ch == '.';
    };
    if (!isNum(c)) return std::string();
    // Grows from the clicked column in both directions while the neighbours are digits, commas or
    // points, without passing the screen edges. A minus sign is not collected.
    int a = c, b = c;
    while (a > 0 && isNum(a - 1)) --a;
    while (b < tk.maxCol() && isNum(b + 1)) ++b;
    std::string raw;
    for (int i = a; i <= b; ++i) raw += static_cast<char>(tk.term().cell(r, i).ch);
    // With both signs the commas group thousands; a lone comma is the point.
    bool both = raw.find(',') != std::string::npos && raw.find('.') != std::string::npos;
    // "1,234.50" becomes "1234.50" and "12,5" becomes "12.5". A second point ends the number, so
    // "1.234.567" gives "1.234".
    std::string num;
    bool dot = false;
    for (char ch : raw) {
      if (ch == ',' && both) continue;
      if (ch == ',' || ch == '.') {
        if (dot) break;
        dot = true;
        num += '.';
      } else {
        num += ch;
      }
    }
    return num;
  }
}

}  // namespace

// Gives the live engine, not a copy: changes made through it show at the next redraw of an open
// calculator.
CalcEngine& calculatorEngine(Toolkit& tk) {
  return global(tk).engine;
}
// The target stays set for later calls; an empty one makes calculator() fall back to
// activeNumberTarget.
void setCalculatorTarget(Toolkit& tk, NumberTarget target) {
  global(tk).target = std::move(target);
}

// Shift-F1 and "Help": the exit keys, the operating keys, the moving keys
// when the calculator can be moved, and the function keys.
static void calculatorHelp(Toolkit& tk, Window& w) {
  auto page = [&](const char* title, std::vector<std::string> lines) {
    return tk.newMessage("", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                         std::string(title), Value::chr(col::HELP), std::move(lines));
  };
  std::vector<WindowRef> pages{
      tk.hlpExitKeys(w),
      page("Taste de operare ale calculatorului",
           {"INTRODUCERE NUMAR:", "  0..9       - cifre", "  .          - punctul zecimal",
            "OPERATII:", "  +          - adunare", "  -          - scadere",
            "  *          - inmultire", "  /          - impartire", "  %          - procent",
            "EFECTUARE OPERATIE:", "  Enter      - efectueaza operatia dintre acumulator si",
            "               numarul introdus; rezultatul in acumulator",
            "STERGERE:", "  BackSpace  - ultimul caracter introdus",
            "  C          - acumulatorul, operatia si numarul introdus"})};
  // Up stands for all eight moving keys, which newCalculator sets together.
  if (tk.isExitKey(&w, key::Up))
    pages.push_back(
        page("Taste pentru mutarea calculatorului",
             {"Up         - cu un rind mai sus", "Down       - cu un rind mai jos",
              "Left       - cu o coloana la stinga", "Right      - cu o coloana la dreapta",
              "Home       - in coltul stinga-sus", "End        - in coltul dreapta-jos",
              "PgUp       - la marginea de sus", "PgDn       - la marginea de jos"}));
  pages.push_back(tk.hlpFuncKeys(w));
  // Serves only as a template argument, so a declaration without a body is enough.
  struct CalculatorHelp;
  tk.pMessages(pages, lastHelpPage<CalculatorHelp>(tk));
}

WindowRef newCalculator(Toolkit& tk, std::string flags, std::optional<int> top,
                        std::optional<int> left, std::optional<std::string> title, Value palette,
                        bool handBack) {
  if (flags.find('c') == std::string::npos) flags += 'c';
  // By default the window sits at the top right: with maxCol 79 the left edge is 79 - 26 = 53 and
  // the right edge 79, as both bounds are inclusive.
  int t = top.value_or(0), l = left.value_or(std::max(tk.maxCol() - (kWidth - 1), 0));
  auto w = tk.newWindow(std::move(flags), t, l, t + kHeight - 1, l + kWidth - 1, std::move(title),
                        palette.isNil() ? Value::chr("CALCULATOR") : std::move(palette));
  w->cursorShape = 1;
  w->kindState = Value::array({Value::logical(handBack)});
  syncState(tk, *w);
  // False tells calculator() to stop. The moving keys and Enter return true, and the caller then
  // looks at lastKey.
  tk.setExitKey(w.get(), Key{key::Esc, text::kEscBack,
                             [](Toolkit&, const KeyCall&) { return Value::logical(false); }});
  for (int k :
       {key::Up, key::Down, key::Left, key::Right, key::Home, key::End, key::PgUp, key::PgDn})
    tk.setExitKey(w.get(),
                  Key{k, "", [](Toolkit&, const KeyCall&) { return Value::logical(true); }});
  tk.setFuncKey(w.get(), Key{key::ShiftF1, text::kShiftF1Help, [](Toolkit& t, const KeyCall& c) {
                               if (c.window) calculatorHelp(t, *c.window);
                               return Value();
                             }});
  // Without hand-back Enter is no exit key and reaches the engine as "=". With it, the loop
  // catches Enter before the exit keys are looked up, so that the sum is completed first.
  if (handBack)
    tk.setExitKey(w.get(), Key{key::Enter, "Enter      - Revenire cu numarul din acumulator",
                               [](Toolkit&, const KeyCall&) { return Value::logical(true); }});
  w->postDraw = [handBack](Toolkit& t, Window& win) {
    drawFace(t, win);
    std::vector<Toolkit::Button> b{{"?", "Help"}, {"f", "Fx"}};
    if (handBack) b.push_back({"S", "Enter"});
    b.push_back({"x", "Esc"});
    t.bld24MZones(*win.zones, b);
    win.bottomLine = std::string("Shift F1-ajutor, Esc-revenire");
  };
  w->run = [handBack](Toolkit& t, Window& win) -> Value {
    if (!win.has('K')) t.setVar("H_DOCOPEL", Value::chr("wcalc"));
    for (;;) {
      drawFace(t, win);
      syncState(t, win);
      int k = t.inkey(0);
      Toolkit::ZoneHit hit;
      bool click = k == key::LeftDown || k == key::LeftDouble;
      if (click && (t.mZone(&win, "X") || t.mZone(&win, "x"))) return Value::logical(false);
      if (click && t.mZone(&win, "?")) {
        calculatorHelp(t, win);
        continue;
      }
      if (click && t.mZone(&win, "f")) {
        t.fx(&win);
        continue;
      }
      if (click && t.mZone(&win, "S"))
        k = key::Enter;
      else if (click && t.mZone(&win, "M", &hit))
        k = static_cast<int>(hit.value.num());
      // A double click on a face key has already been turned into that key's code above. One that
      // is still LeftDouble here hit no such key and counts as Enter.
      if ((k == key::Enter || k == '=' || k == key::LeftDouble) && handBack) {
        // Completes a pending operation before leaving: 5 + 3 followed by Enter hands back 8, not
        // 5.
        global(t).engine.key(key::Enter);
        syncState(t, win);
        win.lastKey = key::Enter;
        return Value::logical(true);
      }
      if (k == 'R' || k == 'r') {
        auto n = readScreenNumber(t);
        // Esc gives no value and does nothing. A click off a number, or a number above
        // 10000000000, beeps and leaves the typed text alone.
        if (n && !n->empty() && std::strtod(n->c_str(), nullptr) <= 10000000000.0)
          global(t).engine.setTyped(*n);
        else if (n)
          t.beepKey();
        continue;
      }
      Key ek;
      // Checked before the engine, which would only beep at the moving keys. lastKey must be set
      // before returning, because calculator() chooses the move by it.
      if (t.isExitKey(&win, k, &ek)) {
        win.lastKey = k;
        return ek.action ? ek.action(t, KeyCall{&win, "", 0, ""}) : Value();
      }
      auto r = global(t).engine.key(k);
      if (r == CalcEngine::Result::Beep) t.beepKey();
      if (r == CalcEngine::Result::DivisionByZero) {
        t.beepKey();
        t.term().sayAttr(win.top + 3, win.left + 2, kDivisionByZero, t.attrOf(kError));
        // Shown for 2 s, or until the next key (which is then handled).
        if (int next = t.inkey(2.0)) t.term().stuff(next);
      }
    }
  };
  return w;
}

double calculator(Toolkit& tk, std::optional<double> value) {
  // A reference into the toolkit's store, so position and engine changes last beyond this call.
  CalcGlobal& g = global(tk);
  // F9 is a global key and may arrive while the calculator itself is waiting for one. The second
  // call only beeps and reports the current accumulator.
  if (g.open) {
    tk.beepKey();
    return g.engine.accumulator().value_or(0);
  }
  // Without a value the engine goes on from where it was left.
  if (value) g.engine.setAccumulator(*value);
  std::optional<std::function<std::string(double)>> format;
  // Settled once, before the first window opens, and kept through every reopening. If no formatter
  // results, the window is built without hand-back.
  format = g.target ? g.target(tk) : activeNumberTarget(tk);
  // Its bottom frame stays above the bottom line (MaxRow).
  int maxTop = std::max(tk.maxRow() - kHeight, 0),
      maxLeft = std::max(tk.maxCol() - (kWidth - 1), 0);
  if (g.top < 0) {
    g.top = 0;
    g.left = maxLeft;
  }
  g.open = true;
  // The destructor clears the flag on every way out, exceptions included; otherwise the calculator
  // would refuse to open again.
  struct Closing {
    CalcGlobal& g;
    ~Closing() { g.open = false; }
  } closing{g};
  for (;;) {
    auto w = newCalculator(tk, "O", g.top, g.left, std::string("Calculator"),
                           Value::chr("CALCULATOR"), format.has_value());
    Value v = tk.popupWindow(w);
    if (!v.logical()) break;
    int last = w->lastKey;
    if (last == key::Enter) {
      // Enter comes with true only when hand-back is on, so format holds a function here. The
      // control key must be stuffed before the digits, to reach the receiving field ahead of them.
      tk.term().stuff(key::CtrlY);
      tk.term().stuffText((*format)(g.engine.accumulator().value_or(0)));
      break;
    }
    // Moving keys: one row or column, or to the edges; the calculator reopens there.
    int t0 = g.top, l0 = g.left;
    switch (last) {
      case key::Up:
        g.top = std::max(g.top - 1, 0);
        break;
      case key::Down:
        // With maxRow 24 the limit is 24 - 22 = 2, which puts the last of the 22 rows at 23 and
        // keeps row 24 free.
        g.top = std::min(g.top + 1, maxTop);
        break;
      case key::Left:
        g.left = std::max(g.left - 1, 0);
        break;
      case key::Right:
        g.left = std::min(g.left + 1, maxLeft);
        break;
      case key::Home:
        g.top = 0, g.left = 0;
        break;
      case key::End:
        g.top = maxTop, g.left = maxLeft;
        break;
      case key::PgUp:
        g.top = 0;
        break;
      case key::PgDn:
        g.top = maxTop;
        break;
    }
    // An unchanged position means the window was already at that edge, for example Up at row 0.
    if (t0 == g.top && l0 == g.left) tk.beepKey();
  }
  // The accumulator is returned after Esc too, or 0 if there is none.
  return g.engine.accumulator().value_or(0);
}

// The returned number is dropped here; from the keyboard the result travels only as stuffed keys.
void installCalculatorKey(Toolkit& tk) {
  tk.setGlobalKey(Key{key::F9, "F9         - Calculator", [](Toolkit& t, const KeyCall&) {
                        calculator(t);
                        return Value();
                      }});
}

}  // namespace qv::ui
