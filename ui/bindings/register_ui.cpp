// The toolkit's functions as formulas and scripts call them: windows and
// palettes, keys and mouse zones, messages, queries and batch mode.
//
// Layer: ui. Each function finds the toolkit attached to the runtime
// (attachUi); before that it raises a user error. Arguments follow the
// functions' own conventions: a missing window means the active one, "@var"
// arguments receive secondary results.
#include "ui/bindings/register_ui.h"

#include <algorithm>

#include "platform/term/keys.h"
#include "ui/bindings/formula_args.h"
#include "ui/bindings/register_supptouch.h"
#include "ui/bindings/register_tools.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::ui {
namespace {

using args::noUi;
using args::optInt;
using args::optText;

// Registers the toolkit's functions under the names formulas and scripts use, and passes the same
// registry on to the tool and touch registrations. A typical body turns its Value arguments into
// windows, keys or optional numbers, makes one Toolkit call and wraps the answer. Script blocks
// become C++ callbacks that hold a copy of the block and a plain pointer to the Runtime, so the
// runtime must outlive whatever window, key or hook stores them. Secondary results go back through
// setRef, in several functions only on success.
std::optional<double> optWait(const Value& v) {
  if (!v.isNum()) return std::nullopt;
  return v.num();
}
Value num(double d) {
  return Value::num(d);
}
Value boolean(bool b) {
  return Value::logical(b);
}

// Gives an empty action when the value is not a block, so the key then carries none. Otherwise the
// block receives the routine, line and field of the place where the key was pressed, and its
// result is returned to the toolkit.
KeyAction blockAction(Runtime& rt, const Value& block) {
  if (!block.isBlock()) return nullptr;
  Runtime* r = &rt;
  return [r, block](Toolkit&, const KeyCall& c) {
    return r->callBlock(block, {Value::chr(c.routine), Value::num(c.line), Value::chr(c.field)});
  };
}

// Adds one entry per array item, whatever the item is, so positions in the result match positions
// in the script's array. A value that is not an array gives an empty list.
std::vector<WindowRef> windowsOf(const Value& v) {
  std::vector<WindowRef> out;
  if (v.isArray())
    for (const auto& item : v.arrayRef()->items) out.push_back(windowOf(item));
  return out;
}

// The shared reference is dropped on return, so the pointer is good only while the script's value
// or the toolkit still holds the window. It is null when no window was passed and none is active,
// which callers that need a reference must test.
Window* windowOrActive(Toolkit& tk, const Value& v) {
  WindowRef w = windowOf(v);
  return w ? w.get() : tk.activeWindow().get();
}

// The toolkit receives only a C++ function, from which the script's block cannot be recovered, so
// H_SETBAT keeps the block here for H_GETBAT to return. It is cleared when batch mode or the stop
// flag changes, or when batch is set to false, and a new block is then stored. Setting true while
// batch is already on, with no block and the stop flag unchanged, keeps the old one.
struct BatchBlock {
  Value block;
};

}  // namespace

// The function bodies use tk, rt and a, which QV_TOOLKIT_FUNCTION supplies. A body that needs no
// toolkit is added with reg.add directly.
void registerUiFunctions(Registry& reg) {
  // ---- Palettes -------------------------------------------------------------
  QV_TOOLKIT_FUNCTION("H_LOADCOLORS", {
    tk.loadColors(a[0].str(), a[1].str());
    return Value();
  });
  QV_TOOLKIT_FUNCTION("H_SETPALETTE", { return num(tk.setPalette(optInt(a[0]))); });
  QV_TOOLKIT_FUNCTION("H_PALETTENUMBER", { return num(tk.paletteNumber(a[0])); });
  QV_TOOLKIT_FUNCTION("H_SETCOLOR", { return num(tk.setColor(optInt(a[0]))); });
  QV_TOOLKIT_FUNCTION("H_SCRISUNICODE", { return boolean(tk.scrIsUnicode()); });

  // ---- Window life cycle ------------------------------------------------------
  QV_TOOLKIT_FUNCTION("H_NEWWINDOW", {
    RunHook run;
    if (a[9].isBlock()) {
      Runtime* r = &rt;
      // The hook can run long after this call has ended, so it captures its own copy of the block
      // instead of referring to the argument list.
      Value block = a[9];
      // shared_from_this lets the script hold the window like any other reference. It requires
      // that the window is already owned by a shared pointer.
      run = [r, block](Toolkit&, Window& w) {
        return r->callBlock(block, {windowValue(w.shared_from_this())});
      };
    }
    auto w = tk.newWindow(a[0].str(), static_cast<int>(a[1].num()), static_cast<int>(a[2].num()),
                          static_cast<int>(a[3].num()), static_cast<int>(a[4].num()), optText(a[5]),
                          a[6], a[7], a[8], std::move(run));
    return windowValue(w);
  });
  QV_TOOLKIT_FUNCTION("H_CREATEWINDOW", {
    tk.createWindow(windowOf(a[0]));
    return Value();
  });
  // Nil asks for the active window and changes nothing. Any other argument activates, and the
  // result is then Nil.
  QV_TOOLKIT_FUNCTION("H_ACTWINDOW", {
    if (a[0].isNil()) return windowValue(tk.activeWindow());
    tk.actWindow(windowOf(a[0]));
    return Value();
  });
  QV_TOOLKIT_FUNCTION("H_RUNWINDOW", { return tk.runWindow(); });
  QV_TOOLKIT_FUNCTION("H_DEACTWINDOW",
                      { return windowValue(tk.deactWindow(a[0].logical(), a[1].logical())); });
  QV_TOOLKIT_FUNCTION("H_DESTROYWINDOW", {
    tk.destroyWindow(windowOf(a[0]));
    return Value();
  });
  QV_TOOLKIT_FUNCTION("H_POPUPWINDOW", { return tk.popupWindow(windowOf(a[0]), windowOf(a[1])); });
  QV_TOOLKIT_FUNCTION("H_EXECWINDOW", { return tk.execWindow(windowOf(a[0])); });
  QV_TOOLKIT_FUNCTION("H_BEGWINDOW", {
    tk.begWindow(windowOf(a[0]), windowOf(a[1]));
    return Value();
  });
  QV_TOOLKIT_FUNCTION("H_ENDWINDOW", {
    tk.endWindow(windowOf(a[0]), windowOf(a[1]));
    return Value();
  });
  // The hook gets the pane number first and the value second, and stays empty when the fourth
  // argument is no block. A missing start pane becomes 1.
  QV_TOOLKIT_FUNCTION("H_MULTIWINDOW", {
    Toolkit::AfterHook after;
    if (a[3].isBlock()) {
      Runtime* r = &rt;
      Value block = a[3];
      after = [r, block](int pane, const Value& v) { return r->callBlock(block, {num(pane), v}); };
    }
    return tk.multiWindow(windowsOf(a[0]), windowOf(a[1]), optInt(a[2]).value_or(1), after);
  });
  QV_TOOLKIT_FUNCTION("H_INMULTIWINDOWL",
                      { return boolean(tk.inMultiWindow(windowOf(a[0]).get())); });

  // ---- Geometry -------------------------------------------------------------------
  QV_TOOLKIT_FUNCTION("H_ROW", { return num(tk.row()); });
  QV_TOOLKIT_FUNCTION("H_COL", { return num(tk.col()); });
  QV_TOOLKIT_FUNCTION("H_SETPOS", {
    tk.setPos(optInt(a[0]), optInt(a[1]));
    return Value();
  });
  QV_TOOLKIT_FUNCTION("H_MAXROW", { return num(tk.maxRowW()); });
  QV_TOOLKIT_FUNCTION("H_MAXCOL", { return num(tk.maxColW()); });
  // Coordinates are cut to whole numbers toward zero, here and in the five functions below: 3.9
  // becomes 3.
  QV_TOOLKIT_FUNCTION("H_SCREENROW", { return num(tk.screenRow(static_cast<int>(a[0].num()))); });
  QV_TOOLKIT_FUNCTION("H_SCREENCOL", { return num(tk.screenCol(static_cast<int>(a[0].num()))); });
  QV_TOOLKIT_FUNCTION("H_WTOP", { return num(tk.wTop(static_cast<int>(a[0].num()))); });
  QV_TOOLKIT_FUNCTION("H_WBOTTOM", { return num(tk.wBottom(static_cast<int>(a[0].num()))); });
  QV_TOOLKIT_FUNCTION("H_WLEFT", { return num(tk.wLeft(static_cast<int>(a[0].num()))); });
  QV_TOOLKIT_FUNCTION("H_WRIGHT", { return num(tk.wRight(static_cast<int>(a[0].num()))); });
  QV_TOOLKIT_FUNCTION("H_SCREENOUT", {
    std::string text;
    if (a[0].isText() && !a[1].isText()) {
      // Text without a picture is shown exactly as passed and skips TRANSFORM.
      text = a[0].str();
    } else if (rt.registry().find("TRANSFORM")) {
      // Other values are formatted by TRANSFORM, with an empty picture when none was given: 12.5
      // alone is sent as 12.5 and "". Text that comes with a picture also takes this path. The
      // local vector hides the args namespace inside this branch.
      std::vector<Value> args{a[0], a[1].isText() ? a[1] : Value::chr("")};
      text = rt.callFunction("TRANSFORM", args).str();
    } else {
      // Without a registered TRANSFORM the picture is ignored and the value's plain text form is
      // shown.
      text = a[0].str();
    }
    tk.screenOut(text);
    return Value();
  });
  // Only a number sets the shape, and 0 counts as one. Any other argument just reports the
  // terminal's present shape.
  QV_TOOLKIT_FUNCTION("H_SETCURSOR", {
    return num(a[0].isNum() ? tk.setCursor(static_cast<int>(a[0].num())) : tk.term().shape());
  });
  QV_TOOLKIT_FUNCTION("H_MOVEWINDOW", {
    std::function<void(Window&, int, int)> moved;
    if (a[1].isBlock()) {
      Runtime* r = &rt;
      Value block = a[1];
      // The block is told the window and the row and column distances. Its result is discarded, so
      // it cannot veto a move.
      moved = [r, block](Window& w, int dr, int dc) {
        r->callBlock(block, {windowValue(w.shared_from_this()), num(dr), num(dc)});
      };
    }
    return boolean(tk.moveWindow(windowOf(a[0]), moved));
  });
  QV_TOOLKIT_FUNCTION("H_BOXSD", { return boolean(tk.boxSD()); });
  // The fill is the first byte of the eighth argument or, if that is an array, of its first item.
  // Thus "ab" fills with a, while an empty string, an empty array or a value of another type
  // leaves a blank.
  QV_TOOLKIT_FUNCTION("H_NEWSCREEN", {
    char fill = ' ';
    if (a[7].isText() && !a[7].str().empty())
      fill = a[7].str()[0];
    else if (a[7].isArray() && !a[7].arrayRef()->items.empty() &&
             a[7].arrayRef()->items[0].isText() && !a[7].arrayRef()->items[0].str().empty())
      fill = a[7].arrayRef()->items[0].str()[0];
    return windowValue(
        tk.newScreen(a[0].str(), optInt(a[1]), optInt(a[3]), a[5].str(), a[6], fill));
  });

  // ---- Keys -------------------------------------------------------------------------
  QV_TOOLKIT_FUNCTION("H_INKEY", { return num(tk.inkey(a[0].num(), a[1].str())); });
  QV_TOOLKIT_FUNCTION("X_INKEY", { return num(tk.xInkey(a[0].num(), a[1].str())); });
  // The argument is in seconds and hbInkey is given milliseconds, so 0.5 becomes 500. Zero and
  // negative values both become -1, while a tiny positive wait such as 0.0004 is cut to 0 and
  // stays distinct from them.
  QV_TOOLKIT_FUNCTION("HB_INKEY", {
    return num(tk.hbInkey(a[0].num() > 0 ? static_cast<long>(a[0].num() * 1000) : -1));
  });
  QV_TOOLKIT_FUNCTION("INKEYNM", { return num(tk.inkeyNm(a[0].num())); });
  // The held state is set before it is read, so the result already reflects the argument.
  QV_TOOLKIT_FUNCTION("H_MLEFTDOWN", {
    if (a[0].isLogical()) tk.term().setLeftHeld(a[0].logical());
    return boolean(tk.mLeftDown());
  });
  QV_TOOLKIT_FUNCTION("H_WATCHKEY", { return boolean(tk.watchKey(a[0].str())); });
  // This test and H_NEWKEY below work on plain values, so they can be called before a toolkit is
  // attached.
  reg.add(
      "H_MEVENT", +[](Runtime&, Args& a) -> Value {
        return boolean(key::isMouseEvent(static_cast<int>(a[0].num())));
      });
  reg.add(
      "H_NEWKEY", +[](Runtime& rt, Args& a) -> Value {
        // A key is code, help text and action in that order. Without a block the action is empty.
        return keyValue(Key{static_cast<int>(a[0].num()), a[1].str(), blockAction(rt, a[2])});
      });
  // A missing window is handed on as null here and in the next three functions. Unlike
  // windowOrActive, nothing replaces it with the active one.
  QV_TOOLKIT_FUNCTION("H_SETEXITKEY", {
    WindowRef w = windowOf(a[0]);
    return keyValue(tk.setExitKey(w.get(), keyOf(a[1])));
  });
  QV_TOOLKIT_FUNCTION("H_SETFUNCKEY", {
    WindowRef w = windowOf(a[0]);
    return keyValue(tk.setFuncKey(w.get(), keyOf(a[1])));
  });
  QV_TOOLKIT_FUNCTION("H_ISEXITKEY", {
    Key k;
    bool found = tk.isExitKey(windowOf(a[0]).get(), static_cast<int>(a[1].num()), &k);
    if (found) a.setRef(2, keyValue(k));
    return boolean(found);
  });
  QV_TOOLKIT_FUNCTION("H_ISFUNCKEY", {
    Key k;
    bool found = tk.isFuncKey(windowOf(a[0]).get(), static_cast<int>(a[1].num()), &k);
    if (found) a.setRef(2, keyValue(k));
    return boolean(found);
  });
  QV_TOOLKIT_FUNCTION("H_SETGLOBALKEY", { return keyValue(tk.setGlobalKey(keyOf(a[0]))); });
  QV_TOOLKIT_FUNCTION("H_ISGLOBALKEY", {
    Key k;
    bool found = tk.isGlobalKey(static_cast<int>(a[0].num()), &k);
    if (found) a.setRef(1, keyValue(k));
    return boolean(found);
  });
  QV_TOOLKIT_FUNCTION("H_SWICHGLOBALKEYS",
                      { return boolean(tk.switchGlobalKeys(a[0].logical())); });
  QV_TOOLKIT_FUNCTION("H_FX", { return boolean(tk.fx(windowOrActive(tk, a[0]))); });
  // hlpExitKeys takes a reference, so the pointer is tested first and Nil is returned when there
  // is no window at all.
  QV_TOOLKIT_FUNCTION("H_HLPEXITKEYS", {
    Window* w = windowOrActive(tk, a[0]);
    return w ? windowValue(tk.hlpExitKeys(*w)) : Value();
  });
  QV_TOOLKIT_FUNCTION("H_HLPFUNCKEYS", {
    Window* w = windowOrActive(tk, a[0]);
    return w ? windowValue(tk.hlpFuncKeys(*w)) : Value();
  });

  // ---- Mouse -------------------------------------------------------------------------
  QV_TOOLKIT_FUNCTION("H_MPRESENT", {
    return boolean(
        tk.mPresent(a[0].isLogical() ? std::optional<bool>(a[0].logical()) : std::nullopt));
  });
  QV_TOOLKIT_FUNCTION("H_MSTART", {
    tk.mStart();
    return Value();
  });
  // On a hit the third argument receives the zone's value, the next four its top, left, bottom and
  // right, and the eighth its index. On a miss none of them is touched.
  QV_TOOLKIT_FUNCTION("H_MZONE", {
    Toolkit::ZoneHit hit;
    bool found = tk.mZone(windowOrActive(tk, a[0]), a[1].str(), &hit);
    if (found) {
      a.setRef(2, hit.value);
      a.setRef(3, num(hit.top));
      a.setRef(4, num(hit.left));
      a.setRef(5, num(hit.bottom));
      a.setRef(6, num(hit.right));
      a.setRef(7, num(hit.index));
    }
    return boolean(found);
  });
  // Only a real logical is passed on as the new state. Nil or another type stays nullopt, which
  // keeps it distinct from false.
  QV_TOOLKIT_FUNCTION("H_MSETACTIVE", {
    std::optional<bool> active;
    if (a[1].isLogical()) active = a[1].logical();
    return boolean(tk.mSetActive(windowOrActive(tk, a[0]), active, optInt(a[2])));
  });
  QV_TOOLKIT_FUNCTION("H_MOVERW", {
    Window* w = windowOrActive(tk, a[0]);
    return boolean(w && tk.mOverW(*w));
  });
  // The count is tested, not the value, so a call without arguments differs from one that passes
  // Nil: the latter hands over an empty pane list.
  QV_TOOLKIT_FUNCTION("H_MMWIN", {
    if (a.count() == 0) return num(tk.mmWin());
    auto panes = windowsOf(a[0]);
    return num(tk.mmWin(&panes, windowOf(a[1]).get()));
  });
  QV_TOOLKIT_FUNCTION("H_MEXIT", {
    Window* w = windowOrActive(tk, a[0]);
    return boolean(w && tk.mExit(*w));
  });
  // Turns {id, text, active} entries into buttons, lets the toolkit lay out their zones and
  // appends these to the array in the first argument. Entries already there stay, and the same
  // value is returned.
  QV_TOOLKIT_FUNCTION("H_BLD24MZONES", {
    std::vector<Toolkit::Button> buttons;
    if (a[1].isArray())
      for (const auto& b : a[1].arrayRef()->items) {
        // An entry that is not an array is skipped, so button positions can differ from positions
        // in the script's list.
        if (!b.isArray()) continue;
        const auto& s = b.arrayRef()->items;
        Toolkit::Button btn;
        btn.id = s.size() > 0 ? s[0].str() : "";
        btn.text = s.size() > 1 ? s[1].str() : "";
        // A button is active unless its third item says otherwise: {"A", "Text"} and a Nil third
        // item both give true, false gives false. The size test must come first, since it guards
        // the access to s[2].
        btn.active = s.size() < 3 || s[2].isNil() || s[2].logical();
        buttons.push_back(std::move(btn));
      }
    std::vector<MouseZone> zones;
    tk.bld24MZones(zones, buttons);
    if (a[0].isArray())
      for (const auto& z : zones) a[0].arrayRef()->items.push_back(zoneValue(z));
    return a[0];
  });
  QV_TOOLKIT_FUNCTION("H_ROW24MZONES", { return num(tk.row24MZones()); });
  QV_TOOLKIT_FUNCTION("H_PMESSMZONE", {
    tk.pMessMZone(zonesOf(a[0]));
    return Value();
  });

  // ---- Messages ----------------------------------------------------------------------
  QV_TOOLKIT_FUNCTION("H_MESERR", { return Value::chr(tk.mesErr(a[0].str(), optWait(a[1]))); });
  // The wait is optional, as in the error and help messages: with no number the toolkit gets
  // nullopt, which is not the same as a wait of 0.
  QV_TOOLKIT_FUNCTION("H_MESWAR", { return Value::chr(tk.mesWar(a[0].str(), optWait(a[1]))); });
  QV_TOOLKIT_FUNCTION("H_MESHLP", { return Value::chr(tk.mesHlp(a[0].str(), optWait(a[1]))); });
  QV_TOOLKIT_FUNCTION("H_MESQRY", {
    Value* ref = a.ref(2);
    std::string answer = ref ? ref->str() : a[2].str();
    bool ok = tk.mesQry(a[0].str(), a[1].str(), answer);
    if (ok) a.setRef(2, Value::chr(answer));
    return boolean(ok);
  });
  QV_TOOLKIT_FUNCTION("H_BEEPKEY", {
    tk.beepKey(a[0].logical());
    return Value();
  });
  QV_TOOLKIT_FUNCTION("H_BEEPWAR", {
    tk.beepWar(a[0].logical());
    return Value();
  });
  QV_TOOLKIT_FUNCTION("H_BEEPERR", {
    tk.beepErr(a[0].logical());
    return Value();
  });

  // ---- Batch -------------------------------------------------------------------------
  QV_TOOLKIT_FUNCTION("H_SETBAT", {
    if (a.count() == 0) return boolean(tk.batch());
    std::optional<bool> on, stop;
    if (a[0].isLogical()) on = a[0].logical();
    if (a[1].isLogical()) stop = a[1].logical();
    std::function<void(const std::string&)> cb;
    auto& saved = rt.ext<BatchBlock>();
    if (a[2].isBlock()) {
      // The callback is built before setBat, because the toolkit takes it together with the two
      // flags. Its block gets the message text as its one argument, and the result is dropped.
      Runtime* r = &rt;
      Value block = a[2];
      cb = [r, block](const std::string& s) { r->callBlock(block, {Value::chr(s)}); };
    }
    bool prevOn = tk.batch(), prevStop = tk.batchStop();
    bool prev = tk.setBat(on, stop, cb);
    if ((on && *on != prevOn) || (stop && *stop != prevStop) || (on && !*on)) saved.block = Value();
    if (a[2].isBlock()) saved.block = a[2];
    return boolean(prev);
  });
  // The main result is the batch flag. The second argument receives the stop flag and the third
  // the block kept by H_SETBAT, or Nil when none is kept.
  QV_TOOLKIT_FUNCTION("H_GETBAT", {
    a.setRef(1, boolean(tk.batchStop()));
    a.setRef(2, rt.ext<BatchBlock>().block);
    return boolean(tk.batch());
  });
  // An empty list is returned as Nil, not as an empty array, so scripts must test before they
  // loop. Otherwise the strings are copied into a new array, and changes a script makes there do
  // not reach the toolkit's list.
  QV_TOOLKIT_FUNCTION("H_MESBAT", {
    const auto& list = tk.mesBat(a[0].str());
    if (list.empty()) return Value();
    std::vector<Value> items;
    for (const auto& s : list) items.push_back(Value::chr(s));
    return Value::array(std::move(items));
  });
  QV_TOOLKIT_FUNCTION("H_ERRBAT", { return num(tk.errBat()); });

  // ---- Message windows ---------------------------------------------------------------
  QV_TOOLKIT_FUNCTION("H_NEWMESSAGE", {
    std::vector<std::string> lines;
    if (a[7].isArray())
      for (const auto& l : a[7].arrayRef()->items) lines.push_back(l.str());
    return windowValue(tk.newMessage(a[0].str(), optInt(a[1]), optInt(a[2]), optInt(a[3]),
                                     optInt(a[4]), optText(a[5]), a[6], std::move(lines)));
  });
  QV_TOOLKIT_FUNCTION("H_MESSAGES", {
    int start = optInt(a.ref(1) ? *a.ref(1) : a[1]).value_or(1);
    int r = tk.messages(windowsOf(a[0]), start);
    a.setRef(1, num(start));
    return num(r);
  });
  // Takes and returns its start position in the same way as H_MESSAGES.
  QV_TOOLKIT_FUNCTION("H_PMESSAGES", {
    int start = optInt(a.ref(1) ? *a.ref(1) : a[1]).value_or(1);
    int r = tk.pMessages(windowsOf(a[0]), start);
    a.setRef(1, num(start));
    return num(r);
  });
  QV_TOOLKIT_FUNCTION("H_UTVERVORLAXE", { return boolean(tk.utVerVorlaxe()); });
  // This call also registers the window functions, through registerWindowFunctions, so they need
  // no call of their own here.
  registerToolFunctions(reg);  // menus, memos, viewer, text files, calculator, calendar
  // Supplementary fields and touch windows.
  registerSuppTouchFunctions(reg);
}

}  // namespace qv::ui
