// The functions of the script editor, the developer tools, the browse
// operation menus and the screens' tools as formulas and scripts call them:
// GCMD_EXPSTR GCMD_IMPSTR CMD_ED CMD_F1 WRITE_SEDITORE GET_SEDITORE GCMD_ALL X_DEZVOPT
// X_SETDELDOL X_F10 X_EXECIEF10 F10_EXEC X_XLS X_VIEWCOL X_WWWRUND
// X_SELDELETE X_READEXTFILE X_READIMPFILE X_MESQRY X_MARCPDOPT X_READ_HLPCOL X_FILEMAN X_SAVE_FILE
// X_SAVE_1FILE X_REST_FILE X_REST_1FILE X_DEL_FILE X_DELTREE X_NUMEPROGRAM; and,
// through register_uitools.h, X_READIEF10 BLD_OPBLOCK X_GPATHHELP X_REVALID
// X_REFRESH X_RUNMEMOINGET X_READVWK LIST_ANEXE.
//
// Layer: scripts. registerScriptToolFunctions() is called once by each
// program at start (after registerScriptFunctions); it also installs the
// F10 operations menu of browse windows (the table's "O" user commands).
// Functions that delete, start programs or open the developer tools are
// reachable from scripts only. OP_GCMD and GCMD_EXP are the command
// editor's (registerCommandEditorFunctions).
#pragma once

#include "platform/formula/runtime.h"

namespace qv::scripts {

void registerScriptToolFunctions(Runtime& rt);
// X_DELTREE and X_NUMEPROGRAM alone: the file tools of a program without
// the other script tools (the archive-date edition).
void registerFileToolFunctions(Runtime& rt);

// The F10 menu every browse offers: the "O" + table user commands.
void browseOperationsMenu(Runtime& rt);

// GCMD_EXP: the record buffer's command (GCMD_COD ...) written in its text
// form to the temporary directory, the file shown; needs the right "P".
bool exportBufferCommand(Runtime& rt);
inline constexpr const char* kExportTitle = "Export Comanda/Utilitar";
inline constexpr const char* kExportFailed = "Exportul nu s-a putut scrie: ";

// X_MARCPDOPT over pull-down entries ({text, ...} arrays or texts).
std::string markPopupEntry(Value& items, int n);

}  // namespace qv::scripts
