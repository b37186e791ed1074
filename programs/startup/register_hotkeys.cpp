// Formula bindings of the hot keys' windows (see register_hotkeys.h).
#include "programs/startup/register_hotkeys.h"

namespace qv::operations {

void registerHotKeyFunctions(HotKeyHost& h) {
  HotKeyHost* p = &h;
  h.rt->registry().addCallable("X_GETINFO", [p](Runtime&, Args&) {
    xGetInfo(*p);
    return Value();
  });
  h.rt->registry().addCallable("XNOTITE", [p](Runtime&, Args&) {
    xNotite(*p);
    return Value();
  });
}

}  // namespace qv::operations
