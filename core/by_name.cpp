// Calls by registry name.
//
// Layer: core. See by_name.h.
#include "core/by_name.h"

#include <string>

#include "platform/formula/registry.h"

namespace qv {

bool isRegistered(Runtime& rt, std::string_view name) {
  return rt.registry().find(name) != nullptr;
}

std::optional<Value> callByName(Runtime& rt, std::string_view name, std::vector<Value> args) {
  if (!isRegistered(rt, name)) return std::nullopt;
  return rt.callFunction(name, args);
}

bool callByNameTrue(Runtime& rt, std::string_view name, std::vector<Value> args) {
  std::optional<Value> v = callByName(rt, name, std::move(args));
  return v && v->isLogical() && v->logical();
}

Value callByNameRequired(Runtime& rt, std::string_view name, std::vector<Value> args) {
  if (!isRegistered(rt, name))
    return rt.eval(std::string(name) + "()");  // the registry's own error
  return rt.callFunction(name, args);
}

}  // namespace qv
