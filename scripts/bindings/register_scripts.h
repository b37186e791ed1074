// The functions of user commands and scripts as formulas and scripts call
// them: GCMD_*, VF_GCMD, PRG_EXEC and its helpers, ABANDON, H_MB, PCOMANDA,
// the message window, TDOC_VFPSINTAX.
//
// Layer: scripts. registerScriptFunctions() is called once by each program
// at start; it also fills the hooks through which lower layers reach the
// store (the help-menu commands of H_PMESSAGES, the script position of the
// error handler, the printing layer's user commands, the entity screens').
#pragma once

#include "platform/formula/runtime.h"

namespace qv::scripts {

void registerScriptFunctions(Runtime& rt);
// The command editor's functions (register_commandeditor.cpp): GCMD_VIEW GCMD_EDIT
// GCMD_ADD GCMD_DELETE GCMD_EXP GCMD_PRINT GCMD_GETS GCMD_MEMO VAL_CODINFIS
// READ_SEDITORE SET_SEDITORE OP_GCMD; called by registerScriptFunctions.
void registerCommandEditorFunctions(Runtime& rt);
// The hooks through which the entity screens reach the store (the F10
// menus, a table's commands, the validation and firm look-up hooks); called
// by registerScriptFunctions, and by the test screen of the layer's kit.
void installEntityHooks(Runtime& rt);
// The toolkit hooks alone (H_PMESSAGES help commands), for a program that
// attaches its toolkit after registering the functions.
void installScriptUiHooks(Runtime& rt);

}  // namespace qv::scripts
