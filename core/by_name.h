// Functions of higher layers reached through the registry by name (an
// edition's hooks, another subsystem's look-ups), so that no library
// depends on the one above it.
//
// Layer: core, over the formula registry.
// Guarantees:
//   1. A function the run has not registered is never called: the answer is
//      "not there" (nullopt, or false for the logical form).
//
// Contents: callRegistered, registeredTrue.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/formula/runtime.h"

namespace qv {

// name(args...): its answer; nullopt when the run has not registered it.
std::optional<Value> callRegistered(Runtime& rt, const std::string& name,
                                    std::vector<Value> args = {});
// Whether name(args...) answers logical true (false when not registered).
bool registeredTrue(Runtime& rt, const std::string& name, std::vector<Value> args = {});

}  // namespace qv
