// The operations-log records of a package run (see package_log.h).
#include "scripts/packages/package_log.h"

#include "core/oplog.h"
#include "core/register_records.h"

namespace qv::packages {

namespace {

OpContext context() {
  OpContext ctx;
  ctx.oper = 'O';
  return ctx;
}

}  // namespace

// The log is unlocked whether or not the record was written; false covers both a refused lock and
// a failed write.
bool logOpening(Runtime& rt, const std::string& text) {
  OpLog& log = runLog(rt);
  OpContext ctx = context();
  if (!log.lock(ctx)) return false;
  bool ok = log.log('<', ctx, false, text);
  log.unlock();
  return ok;
}

void logClosing(Runtime& rt) {
  OpLog& log = runLog(rt);
  OpContext ctx = context();
  if (!log.lock(ctx, true)) return;
  log.log('>', ctx);
  log.unlock();
}

// True means that the opening record was written; a closing record skipped for want of the lock is
// not reported.
bool logPair(Runtime& rt, const std::string& text) {
  if (!logOpening(rt, text)) return false;
  logClosing(rt);
  return true;
}

}  // namespace qv::packages
