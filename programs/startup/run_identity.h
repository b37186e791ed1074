// What every edition's run tells about itself and the small pieces of its
// start-up they all share: the console's start and end lines, the program
// version, the clock and today's date, a memory variable declared or reset.
//
// Layer: programs.
#pragma once

#include <string>

#include "platform/formula/runtime.h"
#include "platform/value/date.h"
#include "programs/startup/edition.h"

namespace qv::operations {

// The console start line "<product> <version> inceput : hh:mm:ss".
std::string startLine(const EditionHooks& ed);
// The console end line "<product> <version> sfirsit : hh:mm:ss".
std::string endLine(const EditionHooks& ed);

// The program version (slot 3 of H_APPLIDNT).
std::string programVersion();
// H_APPLIDNT: {maker, product, program version, year range, product served}.
Value applIdentity(const EditionHooks& ed);

// The time of day "hh:mm:ss" and today's date, from the system clock.
std::string clockText();
Date todayDate();

// Declares the public variable, or sets it when it exists.
void declareVar(Runtime& rt, const char* name, Value v = Value());

}  // namespace qv::operations
