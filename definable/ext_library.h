// The formula library's functions over other tables: EXT_CIT, EXT_EXISTA,
// EXT_SCR, EXT_ADAUGA, EXT_STERGERE, EXT_COPIERE.
//
// Layer: definable (subsystem 13), over the core's tables by alias, locks
// and retries.
//
// Arguments: a catalogue alias; a key or condition text (a logical result
// is a condition, a text, number or date a key of order 1); pairs, either a
// list of {target, expression} or one target and one expression.
//
// Guarantees:
//   1. A target already open shared (a companion opened writable by the
//      browse, another workstation's table) is changed only under a record
//      lock (EXT_SCR), an append (EXT_ADAUGA) or a file lock (EXT_STERGERE),
//      taken with the system's retries; refused, the function answers false
//      and nothing changed. NB_UPD is raised on every row changed where the
//      table has it, so another station's stale edit is refused.
//   2. EXT_STERGERE without a key on a shared table marks every row
//      deleted under the file lock; only a table open exclusively is zapped.
//   3. The caller's work area is selected again on every path; a target the
//      function opened stays open (as the operations expect).
//   4. Wrong arguments end the run (level 1) with the function's own text.
//
// Names: the ext_Xxx functions keep the names of the formulas they are
// (ext_Adauga is EXT_ADAUGA); the registry holds those names as data.
#pragma once

#include "platform/formula/runtime.h"

namespace qv::definable {

Value ext_Cit(Runtime& rt, Args& a);
Value ext_Exista(Runtime& rt, Args& a);
Value ext_Scr(Runtime& rt, Args& a);
Value ext_Adauga(Runtime& rt, Args& a);
Value ext_Stergere(Runtime& rt, Args& a);
// EXT_COPIERE: the records of the current file whose field variables
// satisfy the condition, copied into the target (appended; the target
// emptied first on request).
Value ext_Copiere(Runtime& rt, Args& a);

}  // namespace qv::definable
