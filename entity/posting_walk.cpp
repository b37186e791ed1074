// The shared pieces of the posting steps. See posting_walk.h.
//
// Layer: entity.
#include "entity/posting_walk.h"

#include "core/by_name.h"
#include "entity/record/run_tables.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::entity {

void postingMonitor(Runtime& rt, const std::string& what, const Value& value) {
  (void)callByName(rt, "CEXP_MONITOR", {Value::chr(what), value});
}

void postingNote(Runtime& rt, const std::string& line) {
  (void)callByName(rt, "CEXP_LOG", {Value::chr(line)});
}

bool postingEscPressed(Runtime& rt) {
  // A run with no toolkit attached has no keyboard to ask, so it answers false before the terminal
  // is touched.
  ui::Toolkit* tk = ui::uiOf(rt);
  if (!tk || !tk->term().keysWaiting()) return false;
  // The key is consumed even when it is not 27, so a key typed ahead during the step is lost.
  return tk->inkey(0.001) == 27;
}

bool postingAccepts(Runtime& rt, const char* filter, const char* mode) {
  std::optional<Value> v = callByName(rt, filter, {Value::chr(mode)});
  // A filter that is not registered, or that answers something other than a logical, counts as
  // acceptance; it takes a logical false to refuse.
  return !v || !v->isLogical() || v->logical();
}

bool PostingSections::hasBlock(const std::string& key, const char* block) {
  return callByNameRequired(rt_, "TDOC_CNTEXISTS", {Value::chr(key), Value::chr(block), cache_})
      .logical();
}

void PostingSections::run(const std::string& key, const char* block, const char* subop,
                          const std::string& centre) {
  // Both variables are set before the block is called so that it can read them, and they keep
  // these values after the call returns.
  rt_.setVar("X_SUBOP", Value::chr(subop));
  rt_.setVar("CEXP_CENTRU", Value::chr(centre));
  (void)callByNameRequired(rt_, "TDOC_CNTPROCESS", {Value::chr(key), Value::chr(block), cache_});
}

}  // namespace qv::entity
