// The ending signals of a run without a terminal (see stop_signals.h).
#include "platform/term/stop_signals.h"

#include <signal.h>

#include <atomic>

namespace qv::term {

namespace {

std::atomic<int> pending{0};

void keep(int sig) {
  pending.store(sig);
}

}  // namespace

void catchStopSignals() {
  struct sigaction sa {};
  sa.sa_handler = keep;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) ::sigaction(sig, &sa, nullptr);
}

int takeStopSignal() {
  return pending.exchange(0);
}

}  // namespace qv::term
