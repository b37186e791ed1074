// The operations log of a run (see run_log.h).
#include "programs/startup/run_log.h"

#include "core/core_state.h"
#include "core/journal_binding.h"
#include "core/register_records.h"
#include "core/shutdown.h"
#include "core/startup_failure.h"
#include "core/tables.h"

namespace qv::operations {
namespace {

// The access gate of a writable log: the run is writable but the log not.
bool logWritable(Runtime& rt) {
  CoreState& s = coreState(rt);
  int n = slotOf(rt, "hlog");
  if (s.accessMode == "R") return true;
  return s.registry[static_cast<std::size_t>(n - 1)].access == "W";
}

OpContext runContext() {
  OpContext c;
  c.oper = '<';
  return c;
}

// The operations log cannot be opened, locked or written: the run says
// which file, what is wrong and what to do.
[[noreturn]] void stopOnLog(Runtime& rt, const OpLog& log) {
  Status why = log.lastError();
  if (why.ok()) why = Status(StatusCode::IoError, "");
  std::string file = tablePath(rt, "hlog");
  endWithExplanation(rt, 1, "Lista evenimente nu poate fi folosita (" + file + ")",
                     fileFailureLines("Lista evenimente", file, why));
}

}  // namespace

std::string tablePath(Runtime& rt, const char* alias) {
  int n = slotOf(rt, alias);
  if (n <= 0) return "";
  return coreState(rt).registry[static_cast<std::size_t>(n - 1)].file + ".DBF";
}

std::unique_ptr<OpLog> openRunLog(Runtime& rt, const std::string& startText) {
  if (slotOf(rt, "hlog") <= 0) h_End(rt, 1, kNoOpLog);
  // Whether this workstation may write the log: a read-only run (a data
  // directory it may only read) then logs nothing and only consults.
  h_GetAccesMode(rt, {slotOf(rt, "hlog")});
  if (!logWritable(rt)) h_End(rt, 1, kOpLogReadOnly);
  auto log = std::make_unique<OpLog>(opLogConfigFor(rt));
  log->state(true, viewPrintLogged(rt));
  useRunLog(rt, *log);  // formulas write through the run's own log
  installFatalLog(rt, *log);
  OpContext ctx = runContext();
  if (!log->lock(ctx)) stopOnLog(rt, *log);
  bool ok = log->log('<', ctx, std::nullopt, startText);
  log->unlock();
  if (!ok) stopOnLog(rt, *log);
  return log;
}

void closeRunLog(Runtime& rt, OpLog& log) {
  OpContext ctx = runContext();
  ctx.oper = '>';  // the end record carries the run's end, as X_OPER now says
  if (log.lock(ctx)) {
    rt.setVar("X_OPER", Value::chr(">"));
    log.log('<', ctx);
    log.unlock();
  }
  log.close();
  // The run's end is told: a stop that follows (a batch that failed ends
  // with level 1) writes no fatal record after it.
  coreState(rt).logFatal = nullptr;
}

}  // namespace qv::operations
