// A file or record lock of a table taken with the waiting rule for the
// length of a save, and given back at its end; what the holder had before
// (its file lock, or its record locks) stays as it was. The selected work
// area comes back after the lock is taken.
//
// Layer: entity record, over the locks of core.
#pragma once

#include <cstdint>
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

}  // namespace qv::entity
