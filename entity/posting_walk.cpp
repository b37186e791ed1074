// The shared pieces of the posting steps. See posting_walk.h.
//
// Layer: entity.
#include "entity/posting_walk.h"

#include "entity/record/run_tables.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::entity {

void postingMonitor(Runtime& rt, const std::string& what, const Value& value) {
  (void)rundata::callOptional(rt, "CEXP_MONITOR", {Value::chr(what), value});
}

void postingNote(Runtime& rt, const std::string& line) {
  (void)rundata::callOptional(rt, "CEXP_LOG", {Value::chr(line)});
}

bool postingEscPressed(Runtime& rt) {
  ui::Toolkit* tk = ui::uiOf(rt);
  if (!tk || !tk->term().keysWaiting()) return false;
  return tk->inkey(0.001) == 27;
}

bool postingAccepts(Runtime& rt, const char* filter, const char* mode) {
  std::optional<Value> v = rundata::callOptional(rt, filter, {Value::chr(mode)});
  return !v || !v->isLogical() || v->logical();
}

}  // namespace qv::entity
