// The toolkit's functions as formulas and scripts call them.
//
// Layer: ui. registerUiFunctions() registers the H_ functions of windows,
// palettes, keys, mouse zones and messages, and through the registrations
// beside it (register_forms.h, register_supptouch.h, register_tools.h) those
// of every window kind. Called once by each program at start; the toolkit is
// attached to the runtime with attachUi() (ui_runtime.h).
#pragma once

#include "platform/formula/registry.h"

namespace qv::ui {

void registerUiFunctions(Registry& reg);

}  // namespace qv::ui
