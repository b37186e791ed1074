// The scripts layer's functions registered in parts, for a program that
// leaves some out: the operator edition has neither the command editor, the
// script editor and developer tools, nor the online update.
//
// Layer: scripts. registerScriptFunctions(rt) and
// registerScriptToolFunctions(rt) (register_scripts.h,
// register_scripttools.h) register every part.
#pragma once

#include "platform/formula/runtime.h"

namespace qv::scripts {

struct ScriptParts {
  bool commandEditor = true;  // registerCommandEditorFunctions
  bool onlineUpdate = true;   // X_UPDATE, X_UUP, UP_DOWNL_UPACK, X_UNPACK
};
void registerScriptFunctions(Runtime& rt, const ScriptParts& parts);

// scriptEditor false leaves out the commands' text form and external editor,
// the command browser and the developer tools (GCMD_EXPSTR GCMD_IMPSTR
// CMD_ED CMD_F1 WRITE_SEDITORE GET_SEDITORE GCMD_ALL X_DEZVOPT X_SETDELDOL).
void registerScriptToolFunctions(Runtime& rt, bool scriptEditor);

}  // namespace qv::scripts
