// The record protocol of the entity template: how a master record is saved,
// added and deleted under the update counter, the related-row locks, the
// operations log and the delete guards. No screens: imports, document types
// and scripts save through the same calls as the forms.
//
// Layer: entity/record, over core (locks with the waiting rule, the
// operations log, tables by alias).
//
// The edit save (saveEdit), in order:
//   1. lock the record (or the file, when the definition says so); a refused
//      lock ends here (the lock routine told the user);
//   2. lock the related rows whose key is not blank (relLock);
//   3. check: the record's NB_UPD equals the buffer's, the record is not
//      deleted, and every related row still exists, undeleted, with the
//      counter captured when it was validated (relUpd);
//   4. prepare: the definition's last word before any write (may refuse);
//   5. the buffer's counter becomes nextCounter(); inside the operations-log
//      bracket ('<', change, '>'): the pre-write hooks, then the buffer is
//      written and flushed;
//   6. unlock the record or file and the related rows; commit every table.
// A definition with checkUnderLog takes the record lock (steps 1-2), then the
// log, and runs steps 3-5 inside the bracket; with logLockFirst the log comes
// before every lock.
// The add (saveAdd) takes the file lock first when the definition asks for
// one, then appends a blank record (it comes back locked) and
// checks in step 3 that no other live record has the key; every failure after
// the append deletes the appended record again. The delete (deleteCurrent)
// locks, runs the guards, checks the counter and deletes inside the bracket.
//
// Guarantees:
//   1. Another workstation's save made after the buffer was read is never
//      overwritten: the save is refused (Outcome::Stale) and nothing is written.
//   2. A related row deleted or changed after it was validated refuses the
//      save in the same way.
//   3. A refused or failed add leaves no live record behind: the live count
//      of the table is what it was.
//   4. Every path releases the locks it took, the related rows' included.
//   5. Nothing is written when the operations log cannot be locked.
//
// Contents: Outcome, Result, Feedback, relLock relUpd relUnlock, saveEdit
//           saveAdd deleteCurrent.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "entity/record/entity_def.h"

namespace qv::entity {

enum class Outcome {
  Saved,        // written (or deleted)
  Stale,        // changed elsewhere: the ... ABANDONATA ! message
  LockRefused,  // a lock was not had (the lock routine told the user)
  Refused,      // a guard or the definition refused: see message
  Failed,       // a write failed
};

struct Result {
  Outcome outcome = Outcome::Saved;
  std::string message;  // for the user; "" when somebody has told him already
  bool ok() const { return outcome == Outcome::Saved; }
};

// Progress texts of a long check (the delete guards); optional.
struct Feedback {
  std::function<void(const std::string&)> progress;
};

// The related rows: locks (in their own areas), the counter re-check, unlock.
// relLock answers false when a lock was refused; it then holds none.
bool relLock(Runtime& rt, const EntityDef& def);
bool relUpd(Runtime& rt, const EntityDef& def);
void relUnlock(Runtime& rt, const EntityDef& def);

// The save of the buffer into the current record of the entity's table;
// actionLabel: the text of the log's opening record ("" none), naming what
// was changed (a section of the record, say).
Result saveEdit(Runtime& rt, const EntityDef& def, const std::string& actionLabel = "");
// The buffer as a new record.
Result saveAdd(Runtime& rt, const EntityDef& def);
// The delete of the current record (the buffer read from it).
Result deleteCurrent(Runtime& rt, const EntityDef& def, const Feedback& fb = {});

}  // namespace qv::entity
