// The fatal-exit door of the application core.
//
// Layer: core. Functions that meet an argument no caller should ever pass
// (a programming error in a formula or in our own code) end the run with an
// exit level and a text. They do it through one hook, so that the shutdown
// code can close tables and write the error log first, and so that tests can
// turn the exit into an exception. The default hook prints the text to
// stderr and exits with the level.
#pragma once

#include <string_view>

namespace qv {

using FatalExitHook = void (*)(int level, std::string_view text);

// Installs a hook; nullptr restores the default. Returns the previous hook.
FatalExitHook setFatalExitHook(FatalExitHook hook);

// Whether a hook other than the default is installed (the shutdown's): it
// shows the text itself and gives the terminal back after it.
bool fatalExitHooked();

// Ends the run through the hook. A hook may throw instead of exiting; when it
// returns, the default exit is taken.
[[noreturn]] void fatalExit(int level, std::string_view text);

}  // namespace qv
