// The table screen: a browse joined with a menu bar of operations. Keys the
// bar does not use go to the browse, and keys the browse does not use (Left,
// Right, Enter on a command) go back to the bar.
//
// Layer: ui, over browse and the menu bars.
// Guarantees: the screen ends on an exit key of the bar (or a false value)
// or an exit key of the browse other than Enter; both windows and the
// background are destroyed and the window active before is active again.
//
// Contents: fileMenu (H_FILEMENU).
#pragma once

#include "ui/toolkit/toolkit.h"

namespace qv::ui {

// H_FILEMENU: the bar's value; the caller reads the chosen command from the
// bar and calls again while its action does not answer false.
Value fileMenu(Toolkit& tk, const WindowRef& browse, const WindowRef& bar,
               const WindowRef& back = nullptr);

}  // namespace qv::ui
