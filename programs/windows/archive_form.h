// ARHDATA: the archive-date form of edition S. The archive date (ARHDATA of
// the state record `stat`) is the date up to which, inclusive, documents can
// no longer be cancelled or validated.
//
// Layer: programs, over the toolkit's forms and the operations log.
// Guarantees:
//   1. The date is stored only after the form was accepted, the special
//      password (S_PARAM) let the change, the state record and the
//      operations log were locked: the change is bracketed by the log
//      records "<" (text kArchiveLogText) and ">".
//   2. The state record is locked before the form is shown and read again
//      under the lock; when the lock is refused (the waiting rule's
//      "Abandon") the form is not shown and nothing changes.
//   3. Esc writes nothing, not even a log record; every outcome but a stored
//      date ends with the warning kArchiveNotChanged.
#pragma once

#include "core/oplog.h"
#include "platform/formula/runtime.h"
#include "ui/toolkit/toolkit.h"

namespace qv::windows {

struct ArchiveFormHost {
  Runtime* rt = nullptr;
  ui::Toolkit* tk = nullptr;
  OpLog* log = nullptr;
};

// Shows the form; true when the new date was stored.
bool arhData(const ArchiveFormHost& host);

inline constexpr const char* kArchiveTitle = "Modificare Data Arhiva";
inline constexpr const char* kArchiveLogText = "Modificare Data Arhiva";
inline constexpr const char* kArchiveChanged = "Data arhiva a fost modificata cu succes !";
inline constexpr const char* kArchiveNotChanged = "Data arhiva nu a fost modificata !";

}  // namespace qv::windows
