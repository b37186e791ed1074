// The user commands the entity screens offer: the F10 operations menu of a
// pick list, the commands of a table on its screen, and the fixed-name hooks
// (a form's validation hook, the firm look-up's).
//
// Layer: entity. The command store sits above the entity template, so it
// fills these on the runtime it registers for (scripts::registerScriptFunctions);
// until then the menus show nothing and no hook exists.
//
// Contents: CommandHooks, setCommandHooks, commandHooks, and the calls
// through them: operationsMenu, tableCommands, commandDefined, runCommand,
// firmCheck, abandonRun.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "output/commands.h"

namespace qv {
class Runtime;
}

namespace qv::entity {

struct CommandHooks {
  // X_F10(ops): the operations menu over the browse in front.
  std::function<void(Runtime&, const std::string& ops)> operationsMenu;
  // X_EXECIEF10(prefix, table): the user commands of a table in a pop-up.
  std::function<void(Runtime&, const std::string& prefix, const std::string& table)> tableCommands;
  // Whether the store has a usable command of the code.
  std::function<bool(Runtime&, std::string_view code)> commandDefined;
  // Runs the store's command of the code (not ran when there is none).
  std::function<output::CommandRun(Runtime&, const std::string& code)> runCommand;
  // The firm look-up's hook (HCIF_CIF and HCIF_DATA set by the caller).
  std::function<void(Runtime&)> firmCheck;
  // ABANDON(flags, code): the run abandoned through the command store's signal.
  std::function<void(Runtime&, const std::string& flags, const std::string& code)> abandon;
};

// Installs the run's hooks (they are an extension of its runtime).
void setCommandHooks(Runtime& rt, CommandHooks hooks);
const CommandHooks& commandHooks(Runtime& rt);

void operationsMenu(Runtime& rt, const std::string& ops);
void tableCommands(Runtime& rt, const std::string& prefix, const std::string& table);
bool commandDefined(Runtime& rt, std::string_view code);
output::CommandRun runCommand(Runtime& rt, const std::string& code);
void firmCheck(Runtime& rt);
// Abandons the run as ABANDON does; nothing without the command store.
void abandonRun(Runtime& rt, const std::string& flags, const std::string& code);

}  // namespace qv::entity
