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
#include <string>

#include "platform/formula/runtime.h"
#include "platform/table/table.h"
#include "scripts/cmdtext_format.h"
#include "ui/toolkit.h"

namespace qv::scripts {

// The current record of `gcmd` with its update counter, read again until
// the counter is the same before and after.
CommandFields readCommandRecord(table::Table& gcmd, double* counter);

// The form "COMANDA" and the memo "Comanda" for one command. `mode` is 'V'
// view, 'A' add, 'E' modify or 'D' delete; `known` the application letters
// ("" skips the letters check). True when the user accepted (for 'D':
// answered "D" to the question).
bool commandForm(ui::Toolkit& tk, table::Table& gcmd, char mode, const std::string& known,
                 CommandFields& fields);

// GCMD_ALL over the open `gcmd` table; `known` as for commandForm.
void runCommandBrowser(Runtime& rt, ui::Toolkit& tk, table::Table& gcmd, const std::string& known);

// OP_GCMD without an operation: opens `gcmd` (and reads the letters of
// `apl`) from the run's tables and runs the browser. False when the table
// is not defined or cannot be opened (the reason was shown).
bool opGcmd(Runtime& rt);

inline constexpr const char* kCommandsTitle = "Comenzi si utilitare";
inline constexpr const char* kDeleteQuestion = "Stergeti ? [D/N] : ";
inline constexpr const char* kDeletedElsewhere =
    "Modificari de alt Utilizator. STERGERE ABANDONATA !";
inline constexpr const char* kBadOpen = "Valoare eronata !  Introduceti: D sau N";
inline constexpr const char* kNoCommandTable = "Fisierul de comenzi nu poate fi deschis !";

}  // namespace qv::scripts
