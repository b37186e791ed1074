// Window arguments of the window functions. Layer: ui. See window_args.h.
#include "ui/bindings/window_args.h"

#include "ui/bindings/formula_args.h"
#include "ui/browse/browse.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::ui::args {

// Resolves window arguments to pointers and copies a browse's live state into the arrays that
// formulas read. The pointers are borrowed: the local reference is gone on return, so the argument
// or the toolkit must keep the window alive.
Window* windowArg(Toolkit& tk, const Value& v) {
  WindowRef w = windowOf(v);
  return w ? w.get() : tk.activeWindow().get();
}

Window* browseArg(Toolkit& tk, const Value& v) {
  Window* w = windowArg(tk, v);
  if (!w || !w->has('f') || !browseColumns(*w)) {
    tk.beepKey();
    return nullptr;
  }
  return w;
}

void syncBrowse(Window& w, const std::string& alias) {
  BrowseInfo b = browseInfo(w);
  w.kindInOut =
      Value::array({alias.empty() ? Value() : Value::chr(alias), Value::num(b.activeColumn),
                    Value::num(b.record ? b.highlight : 0), Value::num(b.order)});
  auto* cols = browseColumns(w);
  const auto& recs = itemsOf(w.kindData);
  if (!cols) return;
  // Stops at the shorter list and skips records without a sixth element, as the filter is written
  // in place at index 5.
  for (std::size_t i = 0; i < cols->size() && i < recs.size(); ++i)
    if (recs[i].isArray() && recs[i].arrayRef()->items.size() > 5)
      recs[i].arrayRef()->items[5] = Value::chr((*cols)[i].filter);
}

void syncBrowse(Window& w) {
  syncBrowse(w, textOf(at(w.kindInOut, 0)));
}

}  // namespace qv::ui::args
