// The window constructors of menus, option boxes, list windows, memo
// editors and text viewers as formulas and scripts call them, with window
// handles as values.
//
// Layer: ui. Records that the constructors take are arrays in slot order:
// BCmd {text, action or list of PCmd, spare, on-highlight}, PCmd {text,
// action, spare, shortcut}, LColumn {heading or width, data block, picture,
// offset}. Code blocks are called with the window they act for (a list
// column's block with the row number).
#include "ui/bindings/register_windows.h"

#include "ui/bindings/formula_args.h"
#include "ui/bindings/window_args.h"
#include "ui/browse/browse.h"
#include "ui/desk/calculator.h"
#include "ui/desk/calendar.h"
#include "ui/list/listwin.h"
#include "ui/memo/ascii_help.h"
#include "ui/memo/memoedit.h"
#include "ui/menu/menu.h"
#include "ui/toolkit/optionbox.h"
#include "ui/toolkit/ui_runtime.h"
#include "ui/viewer/textview.h"

namespace qv::ui {
namespace {

using namespace args;

// The first number of {n, ...} or n itself.
std::optional<int> startOf(const Value& v, std::size_t i = 0) {
  // A plain number stands for element 0 alone. With {2, 4}, index 1 gives 4; with 2, index 1 gives
  // nothing and the caller's default applies.
  return v.isArray() ? optInt(at(v, i)) : (i == 0 ? optInt(v) : std::nullopt);
}

// Anything but a block gives an empty action, so an item may be text alone, such as a separator
// line.
MenuAction menuAction(Runtime& rt, const Value& block) {
  if (!block.isBlock()) return {};
  Runtime* r = &rt;
  // The block is captured by value and the runtime by pointer, so the runtime must outlive the
  // menu. shared_from_this() needs a window already owned by a shared_ptr; for one that is not, it
  // throws.
  return [r, block](Toolkit&, Window& w) {
    return r->callBlock(block, {windowValue(w.shared_from_this())});
  };
}

std::vector<PCmd> pcmdsOf(Runtime& rt, const Value& v) {
  std::vector<PCmd> out;
  for (const auto& p : itemsOf(v)) {
    // An item without a shortcut gets 0. {'Adunare', block, NIL, 65} becomes an item that the key
    // A (65) runs.
    PCmd c = newPCmd(at(p, 0).str(), menuAction(rt, at(p, 1)), optInt(at(p, 3)).value_or(0));
    c.spare = at(p, 2);
    out.push_back(std::move(c));
  }
  return out;
}

std::vector<BCmd> bcmdsOf(Runtime& rt, const Value& v) {
  std::vector<BCmd> out;
  for (const auto& b : itemsOf(v)) {
    Value action = at(b, 1);
    // The type of slot 1 decides the kind of command: an array is read as pull-down items, while a
    // block becomes a direct action. The on-highlight block comes from slot 3 in both cases.
    BCmd c = action.isArray()
                 ? newBCmd(at(b, 0).str(), pcmdsOf(rt, action), menuAction(rt, at(b, 3)))
                 : newBCmd(at(b, 0).str(), menuAction(rt, action), menuAction(rt, at(b, 3)));
    c.spare = at(b, 2);
    out.push_back(std::move(c));
  }
  return out;
}

std::vector<LColumn> lcolumnsOf(Runtime& rt, const Value& v) {
  std::vector<LColumn> out;
  Runtime* r = &rt;
  for (const auto& c : itemsOf(v)) {
    Value block = at(c, 1);
    // data is set on both branches, so a column without a block shows empty text and the caller
    // never meets an empty function. The row number goes to the block unchanged.
    std::function<Value(int)> data;
    if (block.isBlock())
      data = [r, block](int row) { return r->callBlock(block, {Value::num(row)}); };
    else
      data = [](int) { return Value::chr(""); };
    out.push_back(newLColumn(at(c, 0), std::move(data), at(c, 2).str()));
  }
  return out;
}

std::vector<std::string> textsOf(const Value& v) {
  std::vector<std::string> out;
  for (const auto& s : itemsOf(v)) out.push_back(s.str());
  return out;
}

// The run loop (slot 31) of a window of the kind `flag`: w, or the active
// window; nothing (and a beep) for another kind.
Value runKind(Runtime& rt, Args& a, char flag) {
  Toolkit* tk = uiOf(rt);
  if (!tk) return noUi(rt, "RUN");
  Window* w = windowArg(*tk, a[0]);
  // The tests run from left to right: a null window is ruled out before its flags are read, and an
  // empty run hook before it is called. A script can empty that hook by writing NIL to slot 31.
  if (!w || !w->has(flag) || !w->run) {
    tk->beepKey();
    return Value();
  }
  return w->run(*tk, *w);
}

// The browse a table screen's bar heads, as the bar loop sees it.
BarBrowse barBrowseOf(const WindowRef& b) {
  // One column with a match is enough to set filterColumns, since the loop ORs them together. A
  // null window, or one without browse columns, leaves the link's filterColumns at its default.
  BarBrowse link;
  link.browse = b;
  if (b)
    if (auto* cols = browseColumns(*b))
      for (const auto& c : *cols) link.filterColumns = link.filterColumns || bool(c.match);
  return link;
}

// Runs a list-window move on w (or the active window); a missing window
// beeps.
template <void (*Move)(Toolkit&, Window&)>
Value listMove(Runtime& rt, Args& a) {
  // The move is a template parameter, so each instance is a plain function whose address the
  // registry can take. The move acts on the window in place, and the formula gets nothing back.
  Toolkit* tk = uiOf(rt);
  if (!tk) return noUi(rt, "HL_");
  Window* w = windowArg(*tk, a[0]);
  if (!w || !w->has('l')) {
    tk->beepKey();
    return Value();
  }
  Move(*tk, *w);
  return Value();
}

}  // namespace

// The window constructors share one argument layout, so an argument that a kind does not use still
// holds its place: the title stays at a[5] where one is taken, even though a menu bar never reads
// a[3]. For most kinds a[7] carries the contents and a[8] the starting state, which scripts later
// find in slots 12 and 13. The calendar takes its state from a[7] instead.
void registerWindowFunctions(Registry& reg) {
  // ---- Menu records, bars, pull-downs, buttons -----------------------------
  reg.add(
      "H_NEWBCMD",
      +[](Runtime&, Args& a) -> Value {
        // Slot order here must match what bcmdsOf() reads. The array has four elements even when
        // fewer arguments are given. The unary plus turns the lambda into a plain function
        // pointer.
        return Value::array({a[0], a[1], a[2], a[3]});
      },
      0, 4);
  reg.add(
      "H_NEWPCMD",
      +[](Runtime&, Args& a) -> Value {
        return Value::array({a[0], a[1], a[2], a[3]});
      },
      0, 4);
  // a[8] is {item, second number} and defaults to 1 and 0. A plain 3 starts on item 3 with 0 as
  // the second number.
  QV_TOOLKIT_FUNCTION("H_NEWMENUBAR", {
    return windowValue(newMenuBar(tk, a[0].str(), optInt(a[1]), optInt(a[2]), optInt(a[4]),
                                  optText(a[5]), a[6], bcmdsOf(rt, a[7]),
                                  startOf(a[8], 0).value_or(1), startOf(a[8], 1).value_or(0)));
  });
  QV_TOOLKIT_FUNCTION("H_NEWPULLDOWN", {
    return windowValue(newPullDown(tk, a[0].str(), optInt(a[1]), optInt(a[2]), optInt(a[3]),
                                   optInt(a[4]), optText(a[5]), a[6], pcmdsOf(rt, a[7]),
                                   startOf(a[8]).value_or(1)));
  });
  QV_TOOLKIT_FUNCTION("H_NEWBUTTON", {
    return windowValue(newButton(tk, a[0].str(), optInt(a[1]), optInt(a[2]), optInt(a[3]),
                                 optInt(a[4]), optText(a[5]), a[6], pcmdsOf(rt, a[7]),
                                 startOf(a[8]).value_or(1)));
  });
  // Unlike the run functions, this does not fall back to the active window: an argument that names
  // no window is passed on as a null reference.
  QV_TOOLKIT_FUNCTION("H_PULLDOWNWINDOW",
                      { return pullDownWindow(tk, windowOf(a[0]), windowOf(a[1])); });
  QV_TOOLKIT_FUNCTION("H_HLPMENU", {
    if (Window* w = windowArg(tk, a[0])) hlpMenu(tk, *w);
    return Value();
  });

  // ---- Option boxes ------------------------------------------------------------
  QV_TOOLKIT_FUNCTION("H_NEWOPTIONS", {
    return windowValue(newOptions(tk, a[0].str(), optInt(a[1]), optInt(a[2]), optText(a[5]), a[6],
                                  textsOf(at(a[7], 0)), textsOf(at(a[7], 1)),
                                  startOf(a[8]).value_or(1)));
  });

  // ---- List windows ------------------------------------------------------------
  reg.add(
      "H_NEWLCOLUMN",
      +[](Runtime&, Args& a) -> Value {
        // The fourth slot, the offset, starts at 0 and cannot be given by the caller, as the
        // function takes at most three arguments.
        return Value::array({a[0], a[1], a[2], Value::num(0)});
      },
      0, 3);
  // The state array is {highlight, second number, row count}, but newListWindow() takes the count
  // first: {1, 0, 3} is passed on as 3, 1, 0. Elements that are left out count as 0.
  QV_TOOLKIT_FUNCTION("H_NEWLISTWINDOW", {
    Value s13 = a[8];
    return windowValue(newListWindow(tk, a[0].str(), optInt(a[1]), optInt(a[2]), optInt(a[3]),
                                     optText(a[5]), a[6], lcolumnsOf(rt, a[7]),
                                     optInt(at(s13, 2)).value_or(0), optInt(at(s13, 0)).value_or(0),
                                     optInt(at(s13, 1)).value_or(0)));
  });
  // With no argument these moves act on the active window, and they beep if it is not a list.
  reg.add("HL_REFRALL", &listMove<&hlRefrAll>, 0, 1);
  reg.add("HL_UP", &listMove<&hlUp>, 0, 1);
  reg.add("HL_DOWN", &listMove<&hlDown>, 0, 1);
  reg.add("HL_HOME", &listMove<&hlHome>, 0, 1);
  reg.add("HL_END", &listMove<&hlEnd>, 0, 1);
  reg.add("HL_PGUP", &listMove<&hlPgUp>, 0, 1);
  reg.add("HL_PGDN", &listMove<&hlPgDn>, 0, 1);
  reg.add("H_LWINHELP", &listMove<&lWinHelp>, 0, 1);

  // ---- Memo editor and text viewer -----------------------------------------------
  QV_TOOLKIT_FUNCTION("H_NEWMEMO", {
    MemoSettings s;
    const Value& set = a[8];
    if (auto m = at(set, 0); m.isText() && !m.str().empty()) s.mode = m.str()[0];
    if (auto t = optInt(at(set, 1)); t && *t > 0) s.tabSize = *t;
    if (at(set, 2).isLogical()) s.wrap = at(set, 2).logical();
    if (at(set, 3).isLogical()) s.insert = at(set, 3).logical();
    if (auto w = optInt(at(set, 4)); w && *w > 0) s.lineWidth = *w;
    if (auto p = optInt(at(set, 5)); p && *p > 0) s.pageLength = *p;
    std::string text = a[7].isArray() ? at(a[7], 0).str() : a[7].str();
    return windowValue(newMemo(tk, a[0].str(), optInt(a[1]), optInt(a[2]), optInt(a[3]),
                               optInt(a[4]), optText(a[5]), a[6], std::move(text), s));
  });
  QV_TOOLKIT_FUNCTION("H_NEWTEXTWINDOW", {
    ViewSettings s;
    const Value& set = a[8];
    if (auto t = optInt(at(set, 1)); t && *t > 0) s.tabSize = *t;
    if (at(set, 2).isLogical()) s.wrap = at(set, 2).logical();
    if (auto p = optInt(at(set, 4)); p && *p > 0) s.pageLength = *p;
    s.lineWidth = optInt(at(set, 5));
    s.cursorRow = optInt(at(set, 6)).value_or(0);
    s.cursorCol = optInt(at(set, 7)).value_or(0);
    s.firstLine = std::max(optInt(at(set, 8)).value_or(1), 1);
    s.colOffset = optInt(at(set, 9)).value_or(0);
    std::string source = a[7].isArray() ? at(a[7], 0).str() : a[7].str();
    return windowValue(newTextWindow(tk, a[0].str(), optInt(a[1]), optInt(a[2]), optInt(a[3]),
                                     optInt(a[4]), optText(a[5]), a[6], std::move(source), s));
  });

  // ---- Run loops of the kinds (slot 31), for scripts that drive a window -----------
  QV_TOOLKIT_FUNCTION("RUNMENUBAR", {
    Window* w = windowArg(tk, a[0]);
    if (!w || !w->has('b')) {
      // Reached when neither the argument nor, in its absence, the active window is a menu bar.
      tk.beepKey();
      return Value();
    }
    WindowRef browse = windowOf(a[1]);
    if (!browse) return w->run ? w->run(tk, *w) : Value();
    return runMenuBar(tk, *w, barBrowseOf(browse));
  });
  // The flag letter ties each name to one kind of window, so a list given to RUNMEMO beeps instead
  // of entering a loop meant for other data.
  reg.add(
      "RUNPULLDOWN", +[](Runtime& rt, Args& a) { return runKind(rt, a, 'p'); }, 0, 1);
  reg.add(
      "RUNLISTWINDOW", +[](Runtime& rt, Args& a) { return runKind(rt, a, 'l'); }, 0, 1);
  reg.add(
      "RUNMEMO", +[](Runtime& rt, Args& a) { return runKind(rt, a, 'e'); }, 0, 1);
  reg.add(
      "RUNFVIEW", +[](Runtime& rt, Args& a) { return runKind(rt, a, 'v'); }, 0, 1);

  // ---- Calculator and calendar windows -----------------------------------------------
  QV_TOOLKIT_FUNCTION("H_NEWCALCULATOR", {
    // aState {accumulator, operation, typed number, memory} sets the one engine.
    const Value& st = a[8];
    if (st.isArray()) {
      // The engine is shared by the toolkit's calculators, so these writes outlast the window and
      // replace what an earlier one left. An element of another type leaves its part alone: {NIL,
      // '', '', 0} keeps the accumulator, clears the pending operation and the typed number, and
      // zeroes the memory.
      CalcEngine& e = calculatorEngine(tk);
      if (at(st, 0).isNum()) e.setAccumulator(at(st, 0).num());
      if (at(st, 1).isText()) {
        std::string op = at(st, 1).str();
        // The length is tested before op[0] is read. '*' is kept, while '', '+-' and 'x' become 0,
        // which means no operation pending.
        e.setPending(op.size() == 1 &&
                             std::string_view("+-*/%").find(op[0]) != std::string_view::npos
                         ? op[0]
                         : 0);
      }
      if (at(st, 2).isText()) e.setTyped(at(st, 2).str());
      if (at(st, 3).isNum()) e.setMemory(at(st, 3).num());
    }
    return windowValue(
        newCalculator(tk, a[0].str(), optInt(a[1]), optInt(a[2]), optText(a[5]), a[6], false));
  });
  // An element that is not a date is passed on as a default Date.
  QV_TOOLKIT_FUNCTION("H_NEWCALENDAR", {
    const Value& st = a[7];
    Date today = at(st, 0).isDate() ? at(st, 0).date() : Date{};
    Date selected = at(st, 1).isDate() ? at(st, 1).date() : Date{};
    return windowValue(
        newCalendar(tk, a[0].str(), optInt(a[1]), optInt(a[2]), a[6], today, selected));
  });
  QV_TOOLKIT_FUNCTION("H_ASCII_HELP", {
    asciiHelp(tk);
    return Value();
  });

  // ---- Calendar help of a date filter ----------------------------------------------
  QV_TOOLKIT_FUNCTION("H_HCALENDAR", {
    std::string filter = a[2].isDate() ? std::string() : a[2].str();
    auto d = hCalendar(tk, optInt(a[0]), optInt(a[1]), filter, a[3].str());
    return d ? Value::date(*d) : Value();
  });
}

}  // namespace qv::ui
