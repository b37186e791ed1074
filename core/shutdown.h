// The single way the run ends: H_END with its exit levels, the started flag
// and the fatal-exit door wired to it.
//
// Layer: core. Exit levels: 0 normal end, 1 fatal user-level condition
// (missing catalogue entry or file, broken index, refused connection),
// 2 wrong call sequence or invalid path, 3 run-time error (written to the
// error log). H_END runs once: a call made while it runs (from the
// operations log or an end hook) goes straight to the process end. In batch
// mode (ApelBat) it shows no window and waits for no key.
#pragma once

#include <string>
#include <vector>

#include "platform/formula/runtime.h"

namespace qv {

enum ExitLevel { kExitNormal = 0, kExitFatal = 1, kExitSequence = 2, kExitRunError = 3 };

// H_END(nLevel, cMessage, aLines): shows the reason, records it in the
// operations log (level > 0), restores the screen, echoes the reason and the
// call chain on the console and ends through the core's end hook. `lines`:
// an optional window title (first element) and the lines of the error window.
[[noreturn]] void h_End(Runtime& rt, int level = 0, const std::string* message = nullptr,
                        const std::vector<std::string>* lines = nullptr, bool titled = true);
[[noreturn]] void h_End(Runtime& rt, int level, const std::string& message);

// H_QOSKSTARTED([lSet]).
bool h_QoskStarted(Runtime& rt, bool set = false);

// Routes fatalExit() (exit_hook.h) of every layer to h_End on this runtime;
// nullptr gives the default exit back.
void installFatalExit(Runtime* rt);

}  // namespace qv
