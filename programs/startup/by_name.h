// Calls into subsystems that are reached by name through the formula
// registry: the program needs no link dependency on them, and a subsystem
// that is not registered (not built into this program) is simply skipped.
//
// Layer: programs.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "platform/formula/runtime.h"

namespace qv::operations {

// Whether the function is registered.
bool registered(Runtime& rt, std::string_view name);
// Calls the function when it is registered; nullopt when it is not.
std::optional<Value> callIfRegistered(Runtime& rt, std::string_view name,
                                      std::vector<Value> args = {});

}  // namespace qv::operations
