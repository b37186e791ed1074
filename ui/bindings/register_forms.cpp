// Registration of the form and browse functions.
//
// Layer: ui. See register_forms.h. Validation helpers without a value take
// the active field's value, as post-validation callbacks call them.
#include "ui/bindings/register_forms.h"
#include "ui/bindings/formula_args.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/term/keys.h"

#include "core/core_state.h"
#include "platform/value/text.h"
#include "ui/browse/browse.h"
#include "ui/browse/filemenu.h"
#include "ui/browse/tablebrowse.h"
#include "ui/form/fieldtools.h"
#include "ui/form/form.h"
#include "ui/pickers/filemanager.h"
#include "ui/pickers/pickers.h"
#include "ui/toolkit/ui_runtime.h"
#include "ui/touch/touch.h"
#include "ui/viewer/formathelp.h"

namespace qv::ui {
namespace {

// The value given, else the active field's of the run's toolkit.
Value activeValue(Runtime& rt, const std::optional<Value>& v) {
  // A value passed in wins; only an absent optional falls back to the active field. With no
  // toolkit, or no field active, the result is an empty Value, so the validators below must accept
  // one.
  if (v) return *v;
  Toolkit* tk = uiOf(rt);
  Get* g = tk ? getActive(*tk) : nullptr;
  return g ? g->bufferValue() : Value();
}

bool hValidFn(bool condition, std::string message) {
  return hValid(condition, message);
}
bool hValDate(Runtime& rt, std::optional<Value> v) {
  return valDate(activeValue(rt, v));
}
// Has no value parameter: the nullopt makes activeValue always read the active field, and only the
// bounds come from the caller.
bool hValRange(Runtime& rt, Value low, Value high) {
  return valRange(low, high, activeValue(rt, std::nullopt));
}
bool hValName(Runtime& rt, std::optional<Value> v) {
  return valName(activeValue(rt, v));
}
Value identity(Value v) {
  return v;
}
// The read state and settings of the run's toolkit; without a screen
// there is no read: nothing is set and the answers are the defaults.
bool updatedFn(Runtime& rt) {
  // The null test comes first and short-circuits, so updated() is never handed a missing toolkit
  // and the answer without a screen is false. The two functions below rely on the same order.
  Toolkit* tk = uiOf(rt);
  return tk && updated(*tk);
}
// An absent `on` travels on as nullopt, which keeps it distinct from an explicit .F.
bool readExitFn(Runtime& rt, std::optional<bool> on) {
  Toolkit* tk = uiOf(rt);
  return tk && readExit(*tk, on);
}
bool readInsertFn(Runtime& rt, std::optional<bool> on) {
  Toolkit* tk = uiOf(rt);
  return tk && readInsert(*tk, on);
}
void killReadFn(Runtime& rt) {
  if (Toolkit* tk = uiOf(rt)) killRead(*tk);
}
std::string nextStrFn(std::string c) {
  return nextStr(c);
}

// The matcher is a template argument, so each instantiation is a plain function whose address can
// be registered, with nothing captured. F must have exactly this value-and-filter signature.
template <bool (*F)(const Value&, const std::string&)>
bool match(Value v, std::string f) {
  return F(v, f);
}

using args::optInt;
using args::optText;
using args::textOf;

// ---- File chooser and directory table ---------------------------------------

std::string alignExtFn(std::string name) {
  return alignExt(name);
}
// Without a screen the answer is an empty text, not an error, so callers get the same type either
// way. Position arguments that are not numbers fall back to 3 and 2; the third stays optional.
Value fileManFn(Runtime& rt, Args& a) {
  Toolkit* tk = uiOf(rt);
  if (!tk) return Value::chr("");
  return Value::chr(
      fileMan(*tk, optInt(a[0]).value_or(3), optInt(a[1]).value_or(2), optInt(a[2]), textOf(a[3])));
}
Value newFileManFn(Runtime& rt, Args& a) {
  Toolkit* tk = uiOf(rt);
  if (!tk) return Value();
  std::string mask;
  bool marks = false;
  // The options sit at fixed places in an array that may be short: the mask is the fourth item,
  // the marks switch the sixth. An array of four items therefore sets a mask and leaves marks
  // false; each size test must stay ahead of its index.
  if (a[8].isArray()) {
    const auto& it = a[8].arrayRef()->items;
    if (it.size() > 3) mask = textOf(it[3]);
    marks = it.size() > 5 && it[5].isLogical() && it[5].logical();
  }
  return windowValue(newFileMan(*tk, textOf(a[0]), optInt(a[1]).value_or(3),
                                optInt(a[2]).value_or(2), optInt(a[3]), optInt(a[4]), a[6], mask,
                                marks));
}
Value rescanFileManFn(Runtime& rt, Args& a) {
  Toolkit* tk = uiOf(rt);
  if (WindowRef w = windowOf(a[0]); tk && w) rescanFileMan(*tk, *w);
  return Value();
}
Value dirDbfFn(Runtime& rt, Args& a) {
  // Three states: .T., .F. and not given. Anything but a logical leaves it unset.
  std::optional<bool> byDate;
  if (a[3].isLogical()) byDate = a[3].logical();
  std::function<bool(const FileEntry&)> filter;
  if (a[5].isBlock()) {
    // The lambda keeps its own copy of the block and does not touch `a`. It holds the runtime by
    // reference, so it must not outlive it.
    Value block = a[5];
    filter = [&rt, block](const FileEntry& e) {
      // The block receives one argument, an array {name, size, date, time, attributes}, not five
      // separate ones. Formulas index into it, so the order is part of the contract.
      std::vector<Value> args{
          Value::array({Value::chr(e.name), Value::num(double(e.size)), Value::date(e.date),
                        Value::chr(e.time), Value::chr(e.attr)})};
      Value r = rt.callBlock(block, args);
      // An answer that is not a logical counts as false.
      return r.isLogical() && r.logical();
    };
  }
  return Value::logical(dirDbf(rt, optInt(a[0]).value_or(0), textOf(a[1]),
                               a[2].isLogical() && a[2].logical(), byDate, textOf(a[4]), filter));
}

// ---- Printer and paper pickers ------------------------------------------------

template <const char* Alias>
Value vfCodeFn(Runtime& rt, Args& a) {
  // Both references are written whether or not the code was found; callers must go by the returned
  // logical.
  CodeFound f = vfCode(rt, Alias, textOf(a[0]));
  a.setRef(1, Value::chr(f.name));
  a.setRef(2, Value::num(f.nbUpd));
  return Value::logical(f.found);
}
// The F1 field's value: the active browse column's or form field's value
// when the active window's last key was F1.
std::optional<std::string> f1Value(Toolkit& tk) {
  WindowRef w = tk.activeWindow();
  if (!w || w->lastKey != key::F1) return std::nullopt;
  Value v;
  if (w->has('f')) {
    auto* cols = browseColumns(*w);
    // activeColumn counts from 1, so column 1 reads element 0. Out of that range v stays empty and
    // the result is nullopt, as it is for a value that is not text.
    int act = browseInfo(*w).activeColumn;
    if (cols && act >= 1 && act <= static_cast<int>(cols->size()))
      v = (*cols)[static_cast<std::size_t>(act - 1)].data();
  } else if (Get* g = getActive(tk)) {
    v = g->bufferValue();
  }
  return v.isText() ? std::optional<std::string>(v.str()) : std::nullopt;
}
template <const char* Alias>
Value hlpCodeFn(Runtime& rt, Args& a) {
  Toolkit* tk = uiOf(rt);
  if (!tk) return Value::logical(false);
  // Only an explicit .F. turns this off; NIL or any other type means true.
  bool enter = !a[3].isLogical() || a[3].logical();
  return Value::logical(hlpCode(rt, *tk, Alias, optInt(a[0]).value_or(3), optInt(a[1]),
                                optInt(a[2]), enter, f1Value(*tk)));
}
// Named arrays because a string literal cannot be a template argument.
constexpr char kPrts[] = "prts";
constexpr char kPaps[] = "paps";

// ---- Generic table browse -------------------------------------------------------

Value fBrowseFn(Runtime& rt, Args& a) {
  Toolkit* tk = uiOf(rt);
  if (!tk) return Value::logical(false);
  return Value::logical(fBrowse(rt, *tk, textOf(a[0]), optInt(a[1]).value_or(2), optInt(a[2]),
                                optInt(a[3]), optText(a[5]), a[6], a[7]));
}
Value dbfBrowseFn(Runtime& rt, Args& a) {
  Toolkit* tk = uiOf(rt);
  if (!tk) return Value::logical(false);
  return Value::logical(
      dbfBrowse(rt, *tk, optInt(a[0]).value_or(2), optInt(a[1]), optInt(a[2]), a[3]));
}

// ---- Field tools ---------------------------------------------------------------

Value codeNameFn(Runtime& rt, Args& a) {
  if (!a[0].isArray() || !a[1].isArray()) return Value();
  Value lookup = a[3];
  // When the lookup is not a block, each code looked up yields an empty Value.
  return codeName(*a[0].arrayRef(), *a[1].arrayRef(), a[2], [&rt, lookup](const Value& code) {
    return lookup.isBlock() ? rt.callBlock(lookup, {code}) : Value();
  });
}

Value getParamFn(Runtime& rt, Args& a) {
  Toolkit* tk = uiOf(rt);
  if (!tk) return Value::logical(false);
  auto bad = [&](const char* what) {
    tk->fatal(1, std::string("parametru ") + what + ", functia: h_GParam()");
  };
  if (!a[1].isNil() && !a[1].isText()) bad("titlu");
  if (!a[2].isNil() && !a[2].isText()) bad("titlu cimp");
  std::string help = textOf(a[3]), valid = textOf(a[4]);
  // Both formulas are compiled before the dialog runs, so a broken one is reported at once and not
  // at the first keypress that needs it. Blank formulas skip the check and leave their callback
  // unset.
  if (!isBlank(help) && !rt.compile(help)) bad("formula ajutor");
  if (!isBlank(valid) && !rt.compile(valid)) bad("formula validare");
  ParamDialog d;
  d.title = textOf(a[1]);
  d.label = textOf(a[2]);
  d.picture = textOf(a[5]);
  d.top = optInt(a[6]);
  d.left = optInt(a[7]);
  if (!isBlank(valid))
    d.valid = [&rt, valid](const Value& v) {
      // The formula takes no arguments: it sees the candidate value through the variable SPARAM,
      // which must be set before the evaluation.
      rt.setVar("SPARAM", v);
      Value r = rt.eval(valid);
      return r.isLogical() && r.logical();
    };
  if (!isBlank(help))
    d.help = [&rt, help](Toolkit&, Get& g) {
      rt.setVar("SPARAM", g.bufferValue());
      rt.eval(help);
    };
  // The dialog works on a copy. SPARAM receives the copy whatever the outcome, replacing what the
  // callbacks left there, but the caller's own variable changes only when the dialog returns true.
  Value v = a[0];
  bool ok = getParam(*tk, v, d);
  rt.setVar("SPARAM", v);
  if (ok) a.setRef(0, v);
  return Value::logical(ok);
}

Value valSnrFn(Runtime&, Args& a) {
  std::string m = valSnr(textOf(a[0]), optInt(a[1]).value_or(15), optInt(a[2]).value_or(0),
                         a[3].isLogical() && a[3].logical(), a[4].isLogical() && a[4].logical());
  // An empty message means valid. It is written back even then, so a message from an earlier call
  // does not linger.
  a.setRef(5, Value::chr(m));
  return Value::logical(m.empty());
}

Value helpFormatFn(Runtime& rt, Args& a) {
  Toolkit* tk = uiOf(rt);
  std::string mode = textOf(a[0]);
  // The emptiness test also guards mode[0] below. Only the first letter counts, in either case:
  // "abc" gives 'A'.
  if (!tk || mode.empty()) return Value();
  std::string dir;
  // There is no early exit, so with several live "lst" entries the last one wins; with none, dir
  // stays empty.
  for (const auto& e : coreState(rt).registry)
    if (!e.removed && e.alias == "lst") dir = e.dir;
  helpFormat(*tk, dir, upperAscii(mode[0]));
  return Value();
}

Value fileMenuFn(Runtime& rt, Args& a) {
  Toolkit* tk = uiOf(rt);
  WindowRef browse = windowOf(a[0]), bar = windowOf(a[1]);
  // The browse and the bar are required; the third window is passed on as windowOf returns it.
  if (!tk || !browse || !bar) return Value::logical(false);
  return fileMenu(*tk, browse, bar, windowOf(a[2]));
}

}  // namespace

// The two numbers are the fewest and most arguments. The bodies index up to the larger one less
// one, as HT_VALSNR with 6 uses a[5], so raise it when a body reads a further argument.
void registerFormFunctions(Registry& reg) {
  reg.add("H_FILEMENU", &fileMenuFn, 2, 3);
  reg.add("H_CODENAME", &codeNameFn, 3, 4);
  reg.add("H_GETPARAM", &getParamFn, 1, 8);
  reg.add("HT_VALSNR", &valSnrFn, 1, 6);
  // Rewrites a file of the lists directory: a script's decision.
  reg.add("H_HELPFORMAT", &helpFormatFn, 0, 1).scriptsOnly();
  reg.add("H_ALIGNEXT", &alignExtFn);
  reg.add("H_FILEMAN", &fileManFn, 0, 4);
  reg.add("H_NEWFILEMAN", &newFileManFn, 0, 9);
  reg.add("H_RESCANFMAN", &rescanFileManFn, 1, 1);
  // Creates and erases tables: a script's decision.
  reg.add("H_DIRDBF", &dirDbfFn, 2, 6).scriptsOnly();
  reg.add("VF_PRTS", &vfCodeFn<kPrts>, 1, 3);
  reg.add("VF_PAPS", &vfCodeFn<kPaps>, 1, 3);
  reg.add("HLP_PRTS", &hlpCodeFn<kPrts>, 0, 4);
  reg.add("HLP_PAPS", &hlpCodeFn<kPaps>, 0, 4);
  reg.add("H_FBROWSE", &fBrowseFn, 0, 8);
  reg.add("H_DBFBROWSE", &dbfBrowseFn, 0, 4);
  reg.add("H_VALID", &hValidFn);
  reg.add("H_VALDATE", &hValDate);
  reg.add("H_VALRANGE", &hValRange);
  reg.add("H_VALNAME", &hValName);
  reg.add("H__", &identity);
  reg.add("UPDATED", &updatedFn);
  reg.add("READEXIT", &readExitFn);
  reg.add("READINSERT", &readInsertFn);
  reg.add("__KILLREAD", &killReadFn);
  reg.add("H_NEXTSTR", &nextStrFn);
  // H_FCAR is absent from this group because it also takes a key and an order;
  // registerBrowseFunctions adds it with its own body.
  reg.add("H_FDOT", &match<hFdot>);
  reg.add("H_FDATE", &match<hFdate>);
  reg.add("H_FNUM", &match<hFnum>);
  reg.add("H_FEQNE", &match<hFeqne>);
  reg.add("H_FNAME", &match<hFname>);
  // These two calls chain the remaining groups, so registering the form functions also brings in
  // the HF_ and pick list functions.
  registerFormWindowFunctions(reg);
  registerBrowseFunctions(reg);
}

}  // namespace qv::ui
