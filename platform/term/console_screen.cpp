// The screen of an interactive run (see console_screen.h).
#include "platform/term/console_screen.h"

#ifdef _WIN32
#include "platform/term/win_console_backend.h"
#else
#include "platform/term/ncurses_backend.h"
#endif

namespace qv::term {

std::unique_ptr<Backend> openConsoleScreen(std::string* why) {
#ifdef _WIN32
  return WinConsoleBackend::open(why);
#else
  return NcursesBackend::open(NcursesOptions{}, why);
#endif
}

}  // namespace qv::term
