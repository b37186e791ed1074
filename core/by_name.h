// The one way to call a function by its registry name: another subsystem's
// look-up, an edition's hook, a user command's entry point. No library then
// depends on the one above it, and a program that does not link a subsystem
// simply finds its names absent.
//
// Layer: core, over the formula registry.
// Guarantees:
//   1. A function the run has not registered is never called: callByName
//      answers "not there" (nullopt), callByNameTrue false.
//   2. callByNameRequired is for the run's own functions: one not registered
//      answers as a formula calling it would (the registry's error, through
//      the error handler).
//   3. Every call runs with the run's settings in use and passes its
//      arguments by value (callWithRefs in entity/record/run_tables.h passes
//      them by reference).
// Which file registered a name: `qvnames NAME` (tools/names).
//
// Contents: isRegistered, callByName, callByNameTrue, callByNameRequired.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "platform/formula/runtime.h"

namespace qv {

// Whether the run has registered name.
bool isRegistered(Runtime& rt, std::string_view name);
// name(args...): its answer; nullopt when the run has not registered it.
std::optional<Value> callByName(Runtime& rt, std::string_view name, std::vector<Value> args = {});
// Whether name(args...) answers logical true (false when not registered).
bool callByNameTrue(Runtime& rt, std::string_view name, std::vector<Value> args = {});
// name(args...) of a function the run must have (guarantee 2).
Value callByNameRequired(Runtime& rt, std::string_view name, std::vector<Value> args = {});

}  // namespace qv
