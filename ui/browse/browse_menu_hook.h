// The operations menu (F10) of browse windows: a layer above the toolkit
// (the user commands) installs the menu on its runtime; every browse made
// afterwards by that runtime's toolkit offers it on F10.
//
// Layer: ui. Without an installed menu a browse has no F10 key.
#pragma once

#include <functional>

#include "ui/toolkit/toolkit.h"

namespace qv {
class Runtime;
}

namespace qv::ui {

using BrowseMenuFn = std::function<void(Toolkit&, Window& browse)>;
// Installs (or, with an empty function, removes) the menu.
void setBrowseMenuHook(Runtime& rt, BrowseMenuFn fn);
const BrowseMenuFn& browseMenuHook(Runtime& rt);
// Gives a browse window its F10 key when a menu is installed.
void addBrowseMenuKey(Toolkit& tk, Window& browse);

inline constexpr char kF10Operations[] = "F10        - Operatii";

}  // namespace qv::ui
