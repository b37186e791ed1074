// Functions of higher layers by name.
//
// Layer: core. See by_name.h.
#include "core/by_name.h"

#include "platform/formula/registry.h"

namespace qv {

std::optional<Value> callRegistered(Runtime& rt, const std::string& name, std::vector<Value> args) {
  if (!rt.registry().find(name)) return std::nullopt;
  return rt.callFunction(name, args);
}

bool registeredTrue(Runtime& rt, const std::string& name, std::vector<Value> args) {
  std::optional<Value> v = callRegistered(rt, name, std::move(args));
  return v && v->isLogical() && v->logical();
}

}  // namespace qv
