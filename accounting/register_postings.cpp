// The posting run's functions for formulas (see register_postings.h).
#include "accounting/register_postings.h"

#include "accounting/posting_run.h"
#include "accounting/posting_window.h"
#include "accounting/purge.h"
#include "accounting/purge_window.h"

namespace qv::accounting {
namespace {

std::string text(const Value& v) {
  return v.isText() ? v.str() : std::string();
}

template <const char* Alias>
Value filterFn(Runtime& rt, Args& a) {
  return Value::logical(documentAccepted(rt, Alias, text(a[0])));
}

constexpr char kTran[] = "tran";
constexpr char kFac[] = "fac";
constexpr char kInc[] = "inc";

}  // namespace

void registerPostingFunctions(Registry& reg) {
  reg.add(
      "CEXP_VELTO", [](Runtime& rt, Args&) { return Value::logical(cexpVelto(rt)); }, 0, 0);
  reg.add("TRAN_FILTER", &filterFn<kTran>, 0, 1);
  reg.add("FAC_FILTER", &filterFn<kFac>, 0, 1);
  reg.add("INC_FILTER", &filterFn<kInc>, 0, 1);
  reg.add(
      "CEXP_MONITOR",
      [](Runtime& rt, Args& a) {
        PostingRun& run = postingRun(rt);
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
}

}  // namespace qv::accounting
