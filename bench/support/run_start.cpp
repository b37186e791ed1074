// Starting a benchmark's run (see run_start.h).
#include "bench/support/run_start.h"

#include <memory>

#include "core/core_state.h"
#include "core/startup.h"

namespace qv::bench {

void startRun(Runtime& rt, const std::string& dataDir, const char* applCode) {
  // Owned by both hooks, which stay in the core state after this function returns.
  auto last = std::make_shared<std::string>();
  coreState(rt).console = [last](const std::string& l) {
    // Blank lines are skipped: after "X" and then "", the end still reports "X".
    if (!l.empty()) *last = l;
  };
  coreState(rt).endHook = [last](int) { throw RunEnded{*last}; };
  rt.declarePublic("H_APPLCODE", Value::chr(applCode));
  BeginRequest r;
  r.dataPath = dataDir;
  r.splash = false;
  // Comes last, since it may already call both hooks.
  h_Begin(rt, r);
}

}  // namespace qv::bench
