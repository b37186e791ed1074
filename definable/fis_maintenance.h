// Emptying and reorganising the current definable file from an operation's
// formulas: FIS_STERGERE, FIS_REORG, FIS_ZSTERGERE.
//
// Layer: definable (subsystem 13), over the operation's field filter and
// the core's tables and locks.
//
// Guarantees:
//   1. FIS_STERGERE without a field filter empties the file only when the
//      run holds it exclusively (zapped) or file-locked (every row marked
//      deleted, its NB_UPD raised); otherwise it answers false and nothing
//      changed: a record operation holding one record lock cannot wipe a
//      shared file. Inside a filter each row is deleted under its lock.
//   2. FIS_REORG and FIS_ZSTERGERE reopen the file exclusively for the
//      pack or the zap and then as it was (shared or exclusive, read mode,
//      file lock, order and filter). When another station keeps the file
//      open they reopen it as before, show "Fisierul " + plural +
//      " nu poate fi deschis !" and answer false; the run goes on.
//
// Contents: fis_Stergere, fis_Reorg.
#pragma once

#include "platform/formula/runtime.h"

namespace qv::definable {

// FIS_STERGERE(): whether the records were deleted.
bool fis_Stergere(Runtime& rt);
// FIS_REORG() (zap false) / FIS_ZSTERGERE() (zap true).
bool fis_Reorg(Runtime& rt, bool zap);

}  // namespace qv::definable
