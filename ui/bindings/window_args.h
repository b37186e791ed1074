// Window arguments of the window functions called from formulas: the window
// an argument names (or the active one), the browse it names, and slot 13
// of a browse as formulas read it after a move or a run.
//
// Layer: ui. Shared by the registration files of the browse and form
// functions; formula_args.h reads the other arguments.
#pragma once

#include <string>

#include "platform/formula/runtime.h"
#include "platform/value/value.h"
#include "ui/bindings/formula_args.h"
#include "ui/toolkit/toolkit.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::ui::args {

// The window object v, or the active window when v is none; null without either.
Window* windowArg(Toolkit& tk, const Value& v);
// The same, when it is a browse (flag f, made by newFileWindow); else null
// after a beep.
Window* browseArg(Toolkit& tk, const Value& v);
// Slot 13 {alias, active column, highlight row (0: nothing shown), order}
// and the typed filters back into slot 6 of the column records of slot 12.
// Without an alias the one slot 13 holds is kept.
void syncBrowse(Window& w, const std::string& alias);
void syncBrowse(Window& w);

// The call shape of the HF_ functions: f(toolkit, browse) on the browse at
// argument `windowAt`, then slot 13 brought up to date; nothing (after a
// beep) without a toolkit or a browse.
template <class F>
Value onBrowse(Runtime& rt, Args& a, std::size_t windowAt, const char* name, F&& f) {
  Toolkit* tk = uiOf(rt);
  if (!tk) return noUi(rt, name);
  Window* w = browseArg(*tk, a[windowAt]);
  if (!w) return Value();
  Value r = f(*tk, *w);
  syncBrowse(*w);
  return r;
}

}  // namespace qv::ui::args
