// The posting run's window "CONTARE AUTOMATA" (CEXP_VELTO): the criteria
// with their defaults and checks, the progress lines of the run, and the
// log shown (or handed to the user command "RUND" when it holds errors)
// when the run ends.
//
// Layer: accounting (screens), over posting_run.h.
//
// Guarantees:
//  1. A log that holds errors is never left unseen: without a usable
//     "RUND" command it is shown in the viewer like any other log.
//
// Contents: postingDefaults, postingInputError, cexpVelto, showPostingLog.
#pragma once

#include <string>

#include "accounting/posting_run.h"
#include "platform/formula/runtime.h"

namespace qv::accounting {

// The window's defaults: the working month, no prefixes; the lock answer
// "D" when the month's last day is not archived and the month is the
// permanent one.
PostingCriteria postingDefaults(Runtime& rt);
// The checks of an accepted window, in order: "" when it may run.
std::string postingInputError(const PostingCriteria& c);
inline constexpr const char* kStartAfterEnd = "Data inceput perioada > data sfirsit perioada !";
inline constexpr const char* kNoJournal = "Jurnal necompletat !";
inline constexpr const char* kNoType = "Tip document necompletat !";

// CEXP_VELTO: the window, the run, the log. False when abandoned.
bool cexpVelto(Runtime& rt);
// The end of a run: the log with errors to "RUND" (X_1 = its name), else
// (or without "RUND") in the viewer, when it holds more than its header.
void showPostingLog(Runtime& rt, const PostingOutcome& out);

}  // namespace qv::accounting
