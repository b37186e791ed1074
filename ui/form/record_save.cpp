// The update-counter save of a form's record.
//
// Layer: ui. See record_save.h.
#include "ui/form/record_save.h"

#include "core/columns/columns.h"
#include "core/update_counter.h"

namespace qv::ui {

SaveResult saveRecord(Toolkit* tk, table::Table& t, const RecordSave& save) {
  auto say = [&](const char* text) {
    if (tk) tk->mesErr(text);
  };
  // A position of 0 means the table has no counter: the save then goes ahead without the
  // comparison and the increment.
  int pos = t.fieldPos(col::NB_UPD);
  bool locked =
      t.goTo(save.record).ok() &&
      (save.lock ? save.lock() && t.lockRecord(save.record).ok() : t.lockRecord(save.record).ok());
  if (!locked) {
    say(text::kRecordLocked);
    return SaveResult::Locked;
  }
  // Locking re-reads the record: the counter is the one on disk now.
  double now = pos ? t.get(pos).num() : 0;
  if (pos && now != save.counterRead) {
    t.unlockRecord(save.record);
    say(text::kChangedElsewhere);
    return SaveResult::ChangedElsewhere;
  }
  // The counter is compared before this call, so a save refused for a changed counter logs
  // nothing. Once '<' is accepted, '>' follows even when the write or the flush fails.
  if (save.log && !save.log('<')) {
    t.unlockRecord(save.record);
    say(text::kSaveFailed);
    return SaveResult::Failed;
  }
  bool ok = !save.write || save.write(t);
  if (ok && pos) {
    int width = t.fields()[static_cast<std::size_t>(pos - 1)].width;
    ok = t.put(pos, Value::num(nextCounter(now, width), width, 0)).ok();
  }
  // The flush comes before the unlock, so the changes are written out while the record is still
  // held.
  ok = ok && t.flush().ok();
  if (save.log) save.log('>');
  t.unlockRecord(save.record);
  if (!ok) {
    say(text::kSaveFailed);
    return SaveResult::Failed;
  }
  return SaveResult::Saved;
}

}  // namespace qv::ui
