// The browse actions of a document type beside its record form: open/close
// (DESCH flipped and saved under the record protocol) and the user commands
// TDOCDI / TDOCDE that import types from, or export them to, a table.
//
// Copy, open/close, delete, the print of one type and the section entries
// act only on a type whose journal exists and lists the application's code;
// on any other they beep and do nothing.
//
// Layer: scripts/doctypes, over the record protocol and the command store.
#pragma once

#include "entity/record/entity_def.h"

namespace qv::doctypes {

// Whether the current tdoc record's journal exists and lists H_APPLCODE.
bool typeOfThisApplication(Runtime& rt);
// The same, with a beep when not.
bool actsHere(Runtime& rt);

// "Desch/inch": the current type opened or closed; false (told) when refused.
bool toggleOpen(Runtime& rt, const entity::EntityDef& def);
// "din DBF" / "in DBF sel.": the user command TDOCDI or TDOCDE (a missing one
// is told by the command store).
bool runTableCommand(Runtime& rt, bool import);

}  // namespace qv::doctypes
