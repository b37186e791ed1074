// Calls by registry name (see by_name.h).
#include "programs/startup/by_name.h"

namespace qv::operations {

bool registered(Runtime& rt, std::string_view name) {
  return rt.registry().find(name) != nullptr;
}

std::optional<Value> callIfRegistered(Runtime& rt, std::string_view name, std::vector<Value> args) {
  if (!registered(rt, name)) return std::nullopt;
  return rt.callFunction(name, args);
}

}  // namespace qv::operations
