// The two-window editor of a function defined by intervals (types "F", "I",
// "P"): the constant's header on top (rows 1 to 10) and the intervals of its
// code below it, both on the screen together. Tab and Shift-Tab move
// between them; leaving the header by Tab, Shift-Tab, Ctrl-W or Enter on its
// last field saves it first (CF_RECOP).
//
// Layer: reference (subsystem 5), over the entity template's record
// protocol and the toolkit's forms and browses.
// States of the editor: 1 the header is read; 2 the intervals browse runs;
// 3 ended. 1 -> 2 by Tab/Shift-Tab once the header is saved (an unsaved
// header stays in 1); 1 -> 3 by Esc, or by Ctrl-W/Enter once saved;
// 2 -> 1 by Tab/Shift-Tab; 2 -> 3 by Esc. In a view nothing is saved.
// Guarantees:
//   1. An add of a function that was saved becomes an edit of it: its code
//      is locked, the browse shows its intervals and an interval's add
//      starts at once.
//   2. No interval is added, changed or deleted for a function that is not
//      saved (the browse is reached only through a saved header).
//   3. The intervals table's filter and record are as they were when the
//      editor ends.
//
// Contents: functionWindows, cfRecop, the key texts.
#pragma once

#include "entity/record/entity_def.h"

namespace qv::reference {

inline constexpr char kTabToLines[] = "Tab        - Salt la fereastra de intervale";
inline constexpr char kTabToHeader[] = "Tab        - Salt la fereastra de sus";
inline constexpr char kEnterEnds[] = "Enter      - Terminare (numai pe ultimul cimp)";
inline constexpr char kCtrlWEnds[] = "Ctrl W     - Terminare";

// The editor for X_OPER "V", "E" or "A" (the buffer declared by the caller's
// operation scope; an add starts from the initialised buffer). True when
// something was saved.
bool functionWindows(Runtime& rt, const entity::EntityDef& cf, const entity::EntityDef& funi);

// CF_RECOP: the header saved as the template saves it, by X_OPER: an edit,
// or an add after which X_OPER is "E" and the buffer is the new record's.
bool cfRecop(Runtime& rt, const entity::EntityDef& cf);

}  // namespace qv::reference
