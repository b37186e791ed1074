// The Windows console seen from formulas and from the start of a run: the
// set-up H_BEGIN makes (title, Close item) and the console operations
// SETCONSOLETITLE, DELCLOSEMENU, H_READCONSOLESIZE, GETCONSOLEFONT,
// SETCONSOLEFONT.
//
// Layer: core, over platform/term's console window (which does nothing
// where there is no Windows console: there the set-up changes nothing and
// the operations answer NIL).
//
// Guarantees:
//   1. The set-up runs only on a Windows system of version 5.1 or later
//      (windows_rules.h); the title needs the application identity
//      H_APPLIDNT, the Close item goes only for H_CLOSEMENU = "OFF".
//   2. The screen's size is the visible console window's: the console's
//      screen takes it when it opens (platform/term), so the set-up does not
//      set it again.
//
// Contents: consoleSetUp, registerConsoleFunctions.
#pragma once

#include <optional>
#include <string>

#include "platform/formula/runtime.h"

namespace qv {

class Registry;

// dataPath: the data directory given on the command line, if any.
void consoleSetUp(Runtime& rt, const std::optional<std::string>& dataPath);

void registerConsoleFunctions(Registry& reg);

}  // namespace qv
