// Filling the current definable file from another source: EXT_FIS_ADAUGARE
// (another table), EXT_FIST_ADAUGARE (a text file read line by line, with
// TFLD giving the fields of the current line).
//
// Layer: definable (subsystem 13), over the field variables and the core's
// locks.
//
// Guarantees:
//   1. On a file others may use, the current file is file-locked first (with
//      the system's retries); refused, the function answers false and
//      nothing changed.
//   2. Replace on a shared file marks every row deleted (raising NB_UPD) and
//      reuses the deleted rows in physical order before appending: the file
//      does not grow when the new contents are not larger than the old.
//      Only a file open exclusively is emptied.
//   3. Nothing is written when the descriptors cannot be loaded.
//
// Contents: currentFileTable, ext_FisAdaugare, ext_FistAdaugare, tFld.
#pragma once

#include "platform/formula/runtime.h"
#include "platform/table/table.h"

namespace qv::definable {

// The current file's table (X_FIL), opened in the run's way when it is not
// yet; null when no file is current or it cannot be opened.
table::Table* currentFileTable(Runtime& rt);

// EXT_FIS_ADAUGARE(alias, condition, pairs, [replace])
Value ext_FisAdaugare(Runtime& rt, Args& a);
// EXT_FIST_ADAUGARE(text-file alias, condition, pairs, [replace])
Value ext_FistAdaugare(Runtime& rt, Args& a);
// TFLD(separator | width, [field number | start column], [quote])
Value tFld(Runtime& rt, Args& a);

}  // namespace qv::definable
