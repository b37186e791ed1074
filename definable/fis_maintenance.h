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
//   3. FIS_CENTRALIZARE condenses the file by a list as X_CENTRALIZARE does,
//      taking it exclusively for the rebuild and then opening it again as
//      it was, as in 2; a crash leaves the old records or the condensed
//      ones (export_central.h, guarantee 1).
//
// Contents: fis_Stergere, fis_Reorg, fis_Centralizare.
#pragma once

#include "platform/formula/runtime.h"

namespace qv::definable {

// FIS_STERGERE(): whether the records were deleted.
bool fis_Stergere(Runtime& rt);
// FIS_REORG() (zap false) / FIS_ZSTERGERE() (zap true).
bool fis_Reorg(Runtime& rt, bool zap);
// FIS_CENTRALIZARE(list): the list's number as text or number; false when
// refused (the list, the exclusive opening) or the rebuild failed.
bool fis_Centralizare(Runtime& rt, const Value& list);

}  // namespace qv::definable
