// Locks held for the length of a save. See held_lock.h.
//
// Layer: entity record.
#include "entity/record/held_lock.h"

#include "core/core_state.h"
#include "core/locks.h"
#include "entity/record/run_tables.h"

namespace qv::entity {

HeldLock::HeldLock(Runtime& rt, std::string_view alias, std::uint32_t recno) {
  take(rt, alias, recno, false);
}

HeldLock::HeldLock(Runtime& rt, std::string_view alias, CurrentRecord) {
  table::Table* t = rundata::area(rt, alias);
  if (t && !t->eof()) take(rt, alias, t->recNo(), true);
}

void HeldLock::take(Runtime& rt, std::string_view alias, std::uint32_t recno, bool reread) {
  t_ = rundata::area(rt, alias);
  if (!t_) return;
  record_ = recno;
  // A file lock already held covers a record request too. A lock found here is not this object's
  // to give back, so the destructor returns early on had_.
  had_ = t_->fileLocked() || (recno && t_->isLocked(recno));
  if (had_) {
    ok_ = true;
  } else {
    // Remembered because the destructor ends a file lock with unlockAll: if records 4 and 9 were
    // locked before, it locks 4 and 9 again.
    if (!recno) records_ = t_->lockedRecords();
    auto& areas = coreState(rt).areas;
    const int caller = areas.current();
    // The lock functions receive neither alias nor record, so the area is selected and the record
    // positioned first.
    areas.select(areas.areaOf(alias));
    if (recno) (void)t_->goTo(recno);
    ok_ = recno ? h_RecLock(rt) : h_FilLock(rt);
    areas.select(caller);
  }
  if (reread) (void)t_->goTo(recno);
}

HeldLock::~HeldLock() {
  // The flush comes before the unlock, so changes are written out while other stations are still
  // kept off.
  if (!ok_ || had_) return;
  (void)t_->flush();
  if (record_) {
    (void)t_->unlockRecord(record_);
    return;
  }
  (void)t_->unlockAll();
  for (std::uint32_t r : records_) (void)t_->lockRecord(r);
}

bool HeldLocks::lockFile(std::string_view alias) {
  auto lock = std::make_unique<HeldLock>(rt_, alias);
  if (!lock->ok()) return false;
  taken_.push_back(std::move(lock));
  return true;
}

void HeldLocks::release() {
  while (!taken_.empty()) taken_.pop_back();
}

}  // namespace qv::entity
