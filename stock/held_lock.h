// A file or record lock of a table taken with the waiting rule for the
// length of a save, and given back at its end; what the holder had before
// (its file lock, or its record locks) stays as it was.
//
// Layer: stock, over the locks of core.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/formula/runtime.h"
#include "platform/table/table.h"

namespace qv::stock {

class HeldLock {
 public:
  // recno 0: the file lock of the alias's table; else that record's lock.
  HeldLock(Runtime& rt, std::string_view alias, std::uint32_t recno = 0);
  ~HeldLock();
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;
  bool ok() const { return ok_; }

 private:
  table::Table* t_ = nullptr;
  std::uint32_t record_ = 0;
  std::vector<std::uint32_t> records_;
  bool had_ = false, ok_ = false;
};

}  // namespace qv::stock
