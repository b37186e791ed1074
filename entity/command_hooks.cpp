// The user commands the entity screens reach through hooks.
//
// Layer: entity. See command_hooks.h.
#include "entity/command_hooks.h"

#include "platform/formula/runtime.h"

namespace qv::entity {

// Keeps one set of callbacks on the runtime and sends the calls below through it. Installing
// replaces the whole set, so a hook left empty in the new one is empty afterwards. Each forwarding
// call tests its function first: with an empty one the void calls do nothing, commandDefined
// answers false and runCommand returns a default CommandRun.
void setCommandHooks(Runtime& rt, CommandHooks hooks) {
  rt.ext<CommandHooks>() = std::move(hooks);
}

const CommandHooks& commandHooks(Runtime& rt) {
  return rt.ext<CommandHooks>();
}

void operationsMenu(Runtime& rt, const std::string& ops) {
  if (const auto& f = commandHooks(rt).operationsMenu) f(rt, ops);
}

void tableCommands(Runtime& rt, const std::string& prefix, const std::string& table) {
  if (const auto& f = commandHooks(rt).tableCommands) f(rt, prefix, table);
}

bool commandDefined(Runtime& rt, std::string_view code) {
  const auto& f = commandHooks(rt).commandDefined;
  return f && f(rt, code);
}

output::CommandRun runCommand(Runtime& rt, const std::string& code) {
  const auto& f = commandHooks(rt).runCommand;
  return f ? f(rt, code) : output::CommandRun{};
}

void firmCheck(Runtime& rt) {
  if (const auto& f = commandHooks(rt).firmCheck) f(rt);
}

void abandonRun(Runtime& rt, const std::string& flags, const std::string& code) {
  if (const auto& f = commandHooks(rt).abandon) f(rt, flags, code);
}

}  // namespace qv::entity
