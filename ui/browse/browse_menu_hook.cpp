// The operations menu of browse windows (see browse_menu_hook.h).
#include "ui/browse/browse_menu_hook.h"

#include "platform/term/keys.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::ui {

namespace {
// The installed menu, an extension of the runtime.
struct BrowseMenu {
  BrowseMenuFn fn;
};
// Null covers a toolkit without a runtime, no installed menu and an empty function, so callers
// need one test.
const BrowseMenuFn* hookOf(const Toolkit& tk) {
  BrowseMenu* m = runtimeOf(tk) ? runtimeOf(tk)->findExt<BrowseMenu>() : nullptr;
  return m && m->fn ? &m->fn : nullptr;
}
}  // namespace

void setBrowseMenuHook(Runtime& rt, BrowseMenuFn fn) {
  rt.ext<BrowseMenu>().fn = std::move(fn);
}

// The result may be empty after a removal; test it before calling.
const BrowseMenuFn& browseMenuHook(Runtime& rt) {
  return rt.ext<BrowseMenu>().fn;
}

void addBrowseMenuKey(Toolkit& tk, Window& browse) {
  if (!hookOf(tk)) return;
  tk.setFuncKey(&browse, Key{key::F10, kF10Operations, [](Toolkit& t, const KeyCall& c) {
                               // Looked up again at each press, so a menu replaced or removed
                               // after the window got its key takes effect; once removed, F10 does
                               // nothing.
                               if (const BrowseMenuFn* fn = hookOf(t); c.window && fn)
                                 (*fn)(t, *c.window);
                               return Value();
                             }});
}

}  // namespace qv::ui
