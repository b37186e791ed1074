// Saving the record of a record window: the edit, add and delete sequences
// under the record's update counter, the operations log and, when the
// window has an action formula, the journalled transaction of the
// application ("JUR_" + application code) that lets the formula veto the
// change.
//
// Layer: definable (subsystem 13), over the core's locks, operations log and
// journal. The field variables (field_vars.h) hold the values to write.
//
// Order of a save (edit; add and delete differ where said):
//   1. With an action formula, the transaction begins; a journal left
//      unfinished refuses the save ("Tranzactia JUR_<code> neterminata !").
//   2. The record (delete: before the transaction), the files of slot 6 of
//      the entry (SAL_RELLOCK) and the operations log are locked. Add
//      appends the record here (journalled inside the transaction).
//   3. The record must be unchanged (SAL_NB_UPD = NB_UPD) and not deleted.
//   4. The log's start record; X_SUBOPER "<" and the action formula.
//   5. The before-image (edit "E", delete "D"), the write (SAL_WRITE or the
//      deletion), X_SUBOPER ">" and the action formula again.
//   6. The log's end record, the commit.
//
// Guarantees:
//   1. Every lock the save took (record, slot-6 files, log) is released on
//      every path, refusals included.
//   2. An action formula answering false rolls the transaction back: the
//      record, its memo and what the formula changed under the journal are
//      as before; the log's start record gets its end record.
//   3. An add refused after its append deletes the appended record again;
//      an add whose order-1 key another live record holds (checked after
//      the write, so of two stations adding one key at once at most one
//      keeps it) is refused as changed by another user.
//   4. The transaction always ends (committed or rolled back) before the
//      save returns.
//
// Contents: SaveOutcome, SaveWindow, saveEdit, saveAdd, saveDelete,
// sal_RelLock, sal_RelUnlock, transactionName.
#pragma once

#include <string>
#include <vector>

#include "platform/formula/runtime.h"
#include "platform/table/table.h"

namespace qv::definable {

enum class SaveOutcome {
  Saved,
  Changed,     // changed or deleted by another workstation (or checks refused)
  Unfinished,  // the application's transaction was left unfinished
  Vetoed,      // the action formula answered false
  Locked,      // a lock was refused (the core's dialog said so)
};

// What a save needs of its window.
struct SaveWindow {
  std::string action;  // the action formula (OPER1), "" none
  std::string title;   // the log's text
};

// "JUR_" + the application code.
std::string transactionName(Runtime& rt);

// The save sequences on the current record of t (the current file's area
// selected). The outcome's message is shown by the caller (saveMessage).
SaveOutcome saveEdit(Runtime& rt, table::Table& t, const SaveWindow& w);
SaveOutcome saveAdd(Runtime& rt, table::Table& t, const SaveWindow& w);
SaveOutcome saveDelete(Runtime& rt, table::Table& t, const SaveWindow& w);

// The message of an outcome for a mode ('E', 'A', 'D'); "" when none.
std::string saveMessage(Runtime& rt, SaveOutcome o, char mode);

// SAL_RELLOCK: file-locks every file of slot 6 of the current entry that is
// open; false at the first refusal (those locked so far are released).
// SAL_RELUNLOCK releases the locks SAL_RELLOCK took.
bool sal_RelLock(Runtime& rt);
void sal_RelUnlock(Runtime& rt);

}  // namespace qv::definable
