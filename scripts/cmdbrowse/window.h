// The command browser "Comenzi si utilitare": a menu bar over a browse of
// the general commands, the record form "COMANDA" with the script's memo
// editor, the edit modes and the listing of the commands.
//
// Layer: scripts, over the toolkit's browse, menu bars, forms and memo
// editor, the command rules and the command save.
//
// Guarantees:
//  1. Every change goes through the command save: the open-duplicate rule,
//     the record lock and the update counter. A refused add leaves no new
//     record behind (the appended one is deleted again).
//  2. Esc in the form or the memo editor abandons the change: the record
//     stays as it was.
//  3. A record is read until its update counter is stable, so the form
//     never shows a half-written command.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/formula/runtime.h"
#include "platform/table/table.h"
#include "scripts/cmdtext/format.h"
#include "ui/form/field_input.h"
#include "ui/toolkit/toolkit.h"

namespace qv::scripts {

struct CommandDesk;  // ops.h

// The current record of `gcmd` with its update counter, read again until
// the counter is the same before and after.
CommandFields readCommandRecord(table::Table& gcmd, double* counter);

// The F1 keys of the form: the applications picker of "Aplicatii" and the
// documentation of the memo ("F1         - Documentatie specifica").
struct CommandFormKeys {
  std::function<void(ui::Toolkit&, ui::Get&)> applications;
  std::function<void()> documentation;
};

// The form "COMANDA" and the memo "Comanda" for one command (GCMD_GETS and
// GCMD_MEMO). `mode` is 'V' view, 'A' add, 'E' modify, 'D' delete or 'O'
// open/close (a modify with every field display only); `known` the
// application letters ("" skips the letters check). True when the user
// accepted (for 'D': answered "D" to the question; for 'O': Ctrl-W).
bool commandForm(ui::Toolkit& tk, table::Table& gcmd, char mode, const std::string& known,
                 CommandFields& fields, const CommandFormKeys& keys = {});

// GCMD_ALL over the open `gcmd` table; `known` as for commandForm.
void runCommandBrowser(Runtime& rt, ui::Toolkit& tk, table::Table& gcmd, const std::string& known);

// OP_GCMD: opens `gcmd` (and reads the letters of `apl`) from the run's
// tables; without an operation runs the browser, starting on the command
// the editor settings name for this application; with "V", "A", "E" or "D"
// views, adds, modifies or deletes the current command (the gcmd work
// area's current record when it is open, else the command the settings
// name). False when the table is not defined or cannot be opened, or the
// access is refused (the reason was shown).
bool opGcmd(Runtime& rt, const std::string& operation = "");

// Runs `f` on the command desk of the run: the browser's while it is open,
// else one opened as for OP_GCMD. False when there is none.
bool withCommandDesk(Runtime& rt, const std::function<bool(CommandDesk&)>& f);

// The command the editor settings name, when they name this application.
std::string settingsCommand(Runtime& rt);

inline constexpr const char* kCommandsTitle = "Comenzi si utilitare";
inline constexpr const char* kDeleteQuestion = "Stergeti ? [D/N] : ";
inline constexpr const char* kBadOpen = "Valoare eronata !  Introduceti: D sau N";
inline constexpr const char* kEnterLeaves = "Enter      - Revenire";
inline constexpr const char* kDocumentationKey = "F1         - Documentatie specifica";
inline constexpr const char* kNoCommandTable = "Fisierul de comenzi nu poate fi deschis !";

}  // namespace qv::scripts
