// The operations of the command browser on the current command: view, the
// four edit modes, the three add modes, delete, export and the listing, and
// the record buffer variables GCMD_COD ... GCMD_NB_UPD they fill.
//
// Layer: scripts, over the command form (window.h), the save
// (save.h), the text form in files (scripts/cmdtext/files.h), the
// external editor (scripts/devtools/editor.h) and the list driver of output/.
//
// Guarantees:
//  1. Every operation reads the command again under a stable update counter
//     and saves through the command save: another workstation's change in
//     between is never overwritten.
//  2. An edit whose text could not be brought back (external editor, import)
//     leaves the command as it was, and says why.
//  3. A delete writes its operations-log records like a save.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/formula/runtime.h"
#include "platform/table/table.h"
#include "scripts/cmdtext/format.h"
#include "ui/toolkit/toolkit.h"

namespace qv::scripts {

// What the operations work on: the open gcmd table (its current record is
// the current command) and the run around it.
struct CommandDesk {
  Runtime& rt;
  ui::Toolkit& tk;
  table::Table& gcmd;
  std::string known;  // application letters ("" skips the check)
  // The commands a listing walks (the browser's filtered view); none: all.
  std::function<bool(bool first)> listed = {};
};

enum class EditMode { Internal, External, Import, OpenClose };
enum class AddMode { Create, Copy, Import };

// GCMD_VIEW.
bool viewCommand(CommandDesk& d);
// GCMD_EDIT: true when the command was saved.
bool editCommand(CommandDesk& d, EditMode mode);
// GCMD_ADD: the record added (0 when nothing was added).
std::uint32_t addCommand(CommandDesk& d, AddMode mode);
// GCMD_DELETE: true when the command was deleted.
bool deleteCommand(CommandDesk& d);
// GCMD_EXP: the current command in its text form in the temporary directory.
bool exportCommand(CommandDesk& d);
// GCMD_PRINT: the listing of the commands the table shows (its filter and
// order), through the list driver.
bool printCommands(CommandDesk& d);

// The F1 keys of the form over the desk: the applications picker (HLP_APL)
// and the commands' help file (CMD_F1).
struct CommandFormKeys;
CommandFormKeys commandFormKeys(CommandDesk& d);

// The record buffer variables (GCMD_COD, GCMD_NUME, GCMD_APLIC, GCMD_EXPL1..4,
// GCMD_DESCH "D"/"N", GCMD_CMD, GCMD_NB_UPD).
CommandFields commandBuffer(Runtime& rt);
void setCommandBuffer(Runtime& rt, const CommandFields& f, double counter);

// The edit mode named by a letter or a menu text: "I"/"E"/"M"/"D"
// (internal, external, import, open/close); nothing else is a mode.
bool editModeOf(const std::string& name, EditMode* mode);
bool addModeOf(const std::string& name, AddMode* mode);

// The help file of the memo's F1: the gcmd table's file with ".HLP".
std::string commandHelpFile(Runtime& rt);

inline constexpr const char* kEditingTitle = "Editare Comanda/Utilitar";
inline constexpr const char* kEditingNotice = "Pe durata editarii programul nu este operational!";
inline constexpr const char* kImportTitle = "IMPORT COMANDA DIN FISIER EXTERN";

}  // namespace qv::scripts
