// The small pieces every posting step of a document kind shares (receipts'
// TRAN_CONTARE, invoices' FAC_CONTARE): the posting run's monitor and log
// reached by registry name, the Esc that stops the step, and the step's
// document filter.
//
// Layer: entity (over the toolkit attached to the run for the Esc key).
//
// Contents: postingMonitor, postingNote, postingEscPressed, postingAccepts.
#pragma once

#include <string>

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

}  // namespace qv::entity
