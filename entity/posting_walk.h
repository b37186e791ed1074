// The small pieces every posting step of a document kind shares (receipts'
// TRAN_CONTARE, invoices' FAC_CONTARE, the register's INC_CONTARE): the
// posting run's monitor and log reached by registry name, the Esc that stops
// the step, the step's document filter, and the document type's posting
// sections run over one cache.
//
// Layer: entity (over the toolkit attached to the run for the Esc key).
//
// Contents: postingMonitor, postingNote, postingEscPressed, postingAccepts,
//           PostingSections.
#pragma once

#include <string>
#include <vector>

#include "platform/formula/runtime.h"

namespace qv::entity {

// CEXP_MONITOR(what, value) when the posting run offers it.
void postingMonitor(Runtime& rt, const std::string& what, const Value& value);
// A line of the run's log (CEXP_LOG, when the posting run offers it).
void postingNote(Runtime& rt, const std::string& line);
// Whether a key waiting is Esc (the key is taken).
bool postingEscPressed(Runtime& rt);
// The step's filter (say TRAN_FILTER) with a mode; true when it is not
// registered or does not answer false.
bool postingAccepts(Runtime& rt, const char* filter, const char* mode);

// The posting sections of the document types a step meets, read once per
// step (the cache of TDOC_CNTEXISTS and TDOC_CNTPROCESS).
class PostingSections {
 public:
  explicit PostingSections(Runtime& rt) : rt_(rt) {}
  // Whether the type (journal + type + model) has the block ("#INCEPUT",
  // "#RIND", "#SFIRSIT").
  bool hasBlock(const std::string& key, const char* block);
  // The block run with X_SUBOP and CEXP_CENTRU (the cost centre) set.
  void run(const std::string& key, const char* block, const char* subop, const std::string& centre);

 protected:
  Runtime& rt_;

 private:
  Value cache_ = Value::array(std::vector<Value>{});
};

}  // namespace qv::entity
