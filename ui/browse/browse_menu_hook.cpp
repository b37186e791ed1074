// The operations menu of browse windows (see browse_menu_hook.h).
#include "ui/browse/browse_menu_hook.h"

#include "platform/term/keys.h"

namespace qv::ui {

namespace {
BrowseMenuFn& hook() {
  static BrowseMenuFn fn;
  return fn;
}
}  // namespace

void setBrowseMenuHook(BrowseMenuFn fn) {
  hook() = std::move(fn);
}

const BrowseMenuFn& browseMenuHook() {
  return hook();
}

void addBrowseMenuKey(Toolkit& tk, Window& browse) {
  if (!hook()) return;
  tk.setFuncKey(&browse, Key{key::F10, kF10Operations, [](Toolkit& t, const KeyCall& c) {
                               if (c.window && hook()) hook()(t, *c.window);
                               return Value();
                             }});
}

}  // namespace qv::ui
