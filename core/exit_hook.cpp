// The fatal-exit door (see exit_hook.h).
#include "core/exit_hook.h"

#include <cstdio>
#include <cstdlib>

namespace qv {
namespace {

// Keeps one process-wide hook pointer that is never null, since clearing it puts defaultExit()
// back; fatalExit() can therefore call it unchecked, then runs defaultExit() itself in case the
// hook returned.
void defaultExit(int level, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
  std::exit(level);
}

FatalExitHook g_hook = &defaultExit;

}  // namespace

FatalExitHook setFatalExitHook(FatalExitHook hook) {
  FatalExitHook old = g_hook;
  g_hook = hook ? hook : &defaultExit;
  return old;
}

bool fatalExitHooked() {
  return g_hook != &defaultExit;
}

void fatalExit(int level, std::string_view text) {
  g_hook(level, text);
  defaultExit(level, text);
  std::abort();  // not reached
}

}  // namespace qv
