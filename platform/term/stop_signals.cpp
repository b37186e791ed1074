// The ending signals of a run without a terminal (see stop_signals.h).
// On Windows the console's control events stand for them: Ctrl-C and
// Ctrl-Break for SIGINT, the close box for SIGHUP, the end of the session
// for SIGTERM.
#include "platform/term/stop_signals.h"

#ifdef _WIN32
#include <windows.h>
#endif
#include <signal.h>

#include <atomic>

namespace qv::term {

namespace {

std::atomic<int> pending{0};

#ifdef _WIN32
constexpr int kHangUp = 1;  // SIGHUP's number, which Windows lacks

BOOL WINAPI keepEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      pending.store(SIGINT);
      return TRUE;
    case CTRL_CLOSE_EVENT:
      // The system ends the process when this returns: the program gets a
      // few seconds to end in order first.
      pending.store(kHangUp);
      ::Sleep(4000);
      return TRUE;
    default:
      pending.store(SIGTERM);
      return TRUE;
  }
}
#else
void keep(int sig) {
  pending.store(sig);
}
#endif

}  // namespace

void catchStopSignals() {
#ifdef _WIN32
  ::SetConsoleCtrlHandler(keepEvent, TRUE);
#else
  struct sigaction sa {};
  sa.sa_handler = keep;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) ::sigaction(sig, &sa, nullptr);
#endif
}

int takeStopSignal() {
  return pending.exchange(0);
}

}  // namespace qv::term
