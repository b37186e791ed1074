// A file or record lock of a table taken with the waiting rule for the
// length of a save, and given back at its end; what the holder had before
// (its file lock, or its record locks) stays as it was. The selected work
// area comes back after the lock is taken.
//
// Layer: entity record, over the locks of core.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/formula/runtime.h"
#include "platform/table/table.h"

namespace qv::entity {

// Asks HeldLock for the lock of the table's current record.
struct CurrentRecord {};
inline constexpr CurrentRecord kCurrentRecord{};

class HeldLock {
 public:
  // recno 0: the file lock of the alias's table; else that record's lock.
  HeldLock(Runtime& rt, std::string_view alias, std::uint32_t recno = 0);
  // The lock of the current record (refused at the end of the table); the
  // record is read again under the lock.
  HeldLock(Runtime& rt, std::string_view alias, CurrentRecord);
  ~HeldLock();
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;
  bool ok() const { return ok_; }
  // The locked table (only when ok()).
  table::Table& table() const { return *t_; }

 private:
  void take(Runtime& rt, std::string_view alias, std::uint32_t recno, bool reread);

  table::Table* t_ = nullptr;
  std::uint32_t record_ = 0;
  std::vector<std::uint32_t> records_;
  bool had_ = false, ok_ = false;
};

// The file locks a run takes one after another (each a HeldLock), given
// back in the reverse order when the run releases them or ends.
class HeldLocks {
 public:
  explicit HeldLocks(Runtime& rt) : rt_(rt) {}
  ~HeldLocks() { release(); }
  HeldLocks(const HeldLocks&) = delete;
  HeldLocks& operator=(const HeldLocks&) = delete;
  // The file lock of the alias's table with the waiting rule; false when
  // refused (nothing more is held then than before).
  bool lockFile(std::string_view alias);
  void release();

 private:
  Runtime& rt_;
  std::vector<std::unique_ptr<HeldLock>> taken_;
};

}  // namespace qv::entity
