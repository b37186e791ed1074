// Saving a record edited in a form under the update counter NB_UPD.
//
// Layer: ui, over platform/table and the core's counter rule
// (core/update_counter.h), which the entity template's record protocol shares;
// master tables save through that protocol (entity/record, a floor above).
// A form edits copies of the fields; the counter read with them tells, at save time, whether
// another workstation saved the record in between. The save locks the record, reads the counter
// again and writes only when it is unchanged, raising it by one (wrapping to
// 0 past the field's width); otherwise it writes nothing and tells the user.
// Guarantees: another workstation's save is never overwritten silently; the
// record lock is released on every path; a refused save leaves the record
// exactly as the other workstation left it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/table/table.h"
#include "ui/toolkit/toolkit.h"

namespace qv::ui {

enum class SaveResult { Saved, ChangedElsewhere, Locked, Failed };

struct RecordSave {
  std::uint32_t record = 0;
  double counterRead = 0;  // NB_UPD as read with the form's copies
  // Writes the form's copies into the locked current record.
  std::function<bool(table::Table&)> write;
  // The operations log around the change: '<' before, '>' after (optional).
  // A refused '<' abandons the save before anything is written.
  std::function<bool(char)> log;
  // Locks the current record (the system's waiting rule); when empty, one
  // attempt of the table's own lock.
  std::function<bool()> lock;
};

// Shows the refusal texts on the message line (no wait) unless quiet.
SaveResult saveRecord(Toolkit* tk, table::Table& t, const RecordSave& save);

namespace text {
inline constexpr char kChangedElsewhere[] = "Modificari de alt utilizator. MODIFICARE ABANDONATA !";
inline constexpr char kRecordLocked[] = "Inregistrare blocata de alt utilizator !";
inline constexpr char kSaveFailed[] = "Eroare la scriere. MODIFICARE ABANDONATA !";
}  // namespace text

}  // namespace qv::ui
