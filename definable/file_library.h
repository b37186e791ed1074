// The formula library's functions over the current definable file and over
// other open tables: FIS_ADAUGARE (records from another definable file),
// FIS_VALSUC (each record checked against the previous one of equal key),
// X_FADDSKIP (placing a record for adding with reuse of deleted rows),
// CIMP_TOTAL and CIMP_CIT (a sum or a value over another open table).
//
// Layer: definable (subsystem 13), over the field descriptors and the
// core's tables and locks.
//
// Guarantees:
//   1. On a file others may use, FIS_ADAUGARE, FIS_VALSUC and X_FADDSKIP's
//      reuse take the file lock first (with the system's retries); refused,
//      they answer false and nothing changed.
//   2. Every row they rewrite gets its NB_UPD raised (999 -> 0), so another
//      station's stale edit of it is refused.
//   3. CIMP_TOTAL and CIMP_CIT leave the other table's order and record and
//      the caller's work area as they were.
//
// Contents: fis_Adaugare, fis_ValSuc, x_FAddSkip, cimp_Total, cimp_Cit.
#pragma once

#include "platform/formula/runtime.h"

namespace qv::definable {

// FIS_ADAUGARE(source code, condition, mode): mode "" or "T" match by the
// primary key ("T" never overwrites); another mode is a condition on the
// current file whose records are overwritten in order, the rest appended,
// leftovers deleted.
Value fis_Adaugare(Runtime& rt, Args& a);
// FIS_VALSUC(key, {{operator, previous, current}, ...}, flag field, value)
Value fis_ValSuc(Runtime& rt, Args& a);
// X_FADDSKIP(reuse flag): the record to write next in the current area:
// nil starts on the first record (deleted ones visible), true moves to the
// next; such a record is undeleted and true returned. At the end, or with
// false, a record is appended and false returned.
Value x_FAddSkip(Runtime& rt, Args& a);
// CIMP_TOTAL(alias, condition, expression) / CIMP_CIT(alias, condition,
// expression) over another open table.
Value cimp_Total(Runtime& rt, Args& a);
Value cimp_Cit(Runtime& rt, Args& a);

}  // namespace qv::definable
