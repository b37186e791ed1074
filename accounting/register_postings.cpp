// The posting run's functions for formulas (see register_postings.h).
#include "accounting/register_postings.h"

#include "accounting/cexp_entries.h"
#include "accounting/posting_run.h"
#include "accounting/posting_window.h"
#include "accounting/purge.h"
#include "accounting/purge_window.h"
#include "entity/entity_lists.h"
#include "entity/register_entity.h"

namespace qv::accounting {
namespace {

// Binds the posting run, its log and the purge to names that formulas can call. The bindings turn
// loosely typed arguments into C++ values, pass them to the accounting and entity functions that
// do the work, and wrap the answers in a Value. Text arguments go through one helper that makes
// anything but text an empty string, so a wrong type is handled like a missing argument.
// CEXP_MONITOR and CEXP_LOG both act on the PostingRun kept for the runtime.
std::string text(const Value& v) {
  return v.isText() ? v.str() : std::string();
}

template <const char* Alias>
Value filterFn(Runtime& rt, Args& a) {
  return Value::logical(documentAccepted(rt, Alias, text(a[0])));
}

// Named arrays, because a string literal can't be a template argument of filterFn.
constexpr char kTran[] = "tran";
constexpr char kFac[] = "fac";
constexpr char kInc[] = "inc";

}  // namespace

void registerPostingFunctions(Registry& reg) {
  // The month's entries: OP_CEXP, CEXP_ALL, CEXP_VIEW ... CEXP_RELUNLOCK.
  entity::registerEntity(reg, cexpEntity());
  reg.add(
      "CEXP_PRINT",
      [](Runtime& rt, Args& a) {
        // A layout of 1 or more in the argument wins; otherwise X_FLGECRAN decides, and 1 stands
        // in when that isn't a number. CEXP_PRINT(0) with X_FLGECRAN at 2 gives layout 2.
        int layout = a[0].isNum() ? static_cast<int>(a[0].num()) : 0;
        if (layout < 1) {
          const Value v = rt.getVar("X_FLGECRAN");
          layout = v.isNum() ? static_cast<int>(v.num()) : 1;
        }
        return Value::logical(entity::printOverBrowse(
            rt, "cexp", "CEXP_PRINT",
            [&rt, layout](table::Table& t) { return cexpListJob(rt, t, layout); }));
      },
      0, 1);
  reg.add(
      "REFR_VAL",
      [](Runtime& rt, Args&) {
        refreshValue(rt);
        return Value::logical(true);
      },
      0, 0);
  reg.add(
      "CEXP_VELTO", [](Runtime& rt, Args&) { return Value::logical(cexpVelto(rt)); }, 0, 0);
  reg.add("TRAN_FILTER", &filterFn<kTran>, 0, 1);
  reg.add("FAC_FILTER", &filterFn<kFac>, 0, 1);
  reg.add("INC_FILTER", &filterFn<kInc>, 0, 1);
  reg.add(
      "CEXP_MONITOR",
      [](Runtime& rt, Args& a) {
        PostingRun& run = postingRun(rt);
        // Without a monitor set the call does nothing and still returns nil.
        if (run.monitor) run.monitor(text(a[0]), a[1]);
        return Value();
      },
      0, 2);
  // A line of the running posting's log (nothing outside a run).
  reg.add(
      "CEXP_LOG",
      [](Runtime& rt, Args& a) {
        PostingRun& run = postingRun(rt);
        if (run.running) run.log.push_back(text(a[0]));
        return Value();
      },
      0, 1);
  reg.add(
      "LOG_VID",
      [](Runtime& rt, Args& a) {
        const std::string file = text(a[0]);
        // No file name, or one that isn't text, means the posting run's own log.
        return Value::logical(logEmpty(rt, file.empty() ? postingLogPath(rt) : file));
      },
      0, 1);
  // The purge of old documents (the utility edition's menu entry; until
  // then reached by name).
  reg.add(
      "DELVELTOM", [](Runtime& rt, Args&) { return Value::logical(delVeltoM(rt)); }, 0, 0);
  reg.add(
      "SETX", [](Runtime&, Args& a) { return Value::chr(setX(text(a[0]))); }, 1, 1);
  reg.add(
      "ISX", [](Runtime&, Args& a) { return Value::logical(isX(text(a[0]))); }, 1, 1);
  // Its inner steps, by name: each refuses outside the purge.
  for (const char* step : kPurgeSteps)
    reg.addCallable(step, [name = std::string(step)](Runtime& rt, Args&) {
      return Value::logical(refusePurgeStep(rt, name));
    });
}

}  // namespace qv::accounting
