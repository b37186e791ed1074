// The operator program's functions (see operator_program.h).
#include "programs/operator/operator_program.h"

#include "programs/operations/operations_program.h"
#include "programs/operations/register_menus.h"
#include "programs/startup/program_shell.h"
#include "scripts/bindings/register_script_parts.h"

namespace qv::operator_edition {

// Assembles the operator program's functions on an opened runtime: script functions with the
// unwanted parts switched off, subsystem functions passed through registerFor with the edition,
// then the edition's hooks and the menus.
void registerOperatorProgram(Runtime& rt, OperatorEdition& ed) {
  scripts::ScriptParts parts;
  // Both flags must be set before parts is handed to registerScriptFunctions.
  parts.commandEditor = false;
  parts.onlineUpdate = false;
  scripts::registerScriptFunctions(rt, parts);
  scripts::registerScriptToolFunctions(rt, false);
  operations::registerFor(
      ed, rt.registry(), [](Registry& reg) { operations::registerSubsystemFunctions(reg, false); });
  registerOperatorEditionHooks(rt, ed);
  operations::registerMenuFunctions(rt.registry());
}

}  // namespace qv::operator_edition
