// Registration of the window constructors of menus, option boxes, list
// windows, memo editors and viewers (H_NEWMENUBAR ... H_NEWTEXTWINDOW).
//
// Layer: ui. Called from registerToolFunctions().
#pragma once

#include "platform/formula/registry.h"

namespace qv::ui {
void registerWindowFunctions(Registry& reg);
}
