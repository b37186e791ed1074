// WriteGuard: the hook that sees every byte a table is about to write, so a
// transaction can keep the bytes as they were (before-images of pages) and
// put the files back exactly.
//
// Layer: platform/table. The DBF, DBT and NTX files of a Table call their
// BeforeWrite before each write (through the mapping or the File) and before
// a cut; the Table hands the call to the guard of its settings, when one is
// set (TableSettings::guard).
//
// Contents: BeforeWrite, PlannedWrite, WriteGuard.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/os/env.h"

namespace qv::table {

class Table;

// Bytes [off, off+n) of `file` are about to be written; n == 0: the file is
// about to be cut at off. A refusal stops the write.
using BeforeWrite = std::function<Status(File& file, std::uint64_t off, std::uint64_t n)>;

// One write a table is about to make (n > 0).
struct PlannedWrite {
  File* file = nullptr;
  std::uint64_t off = 0, n = 0;
};

class WriteGuard {
 public:
  virtual ~WriteGuard() = default;
  virtual Status beforeWrite(Table& table, File& file, std::uint64_t off, std::uint64_t n) = 0;
  // Several writes announced at once, before any of them is made: a guard
  // may keep all their bytes in one go. Each write still calls beforeWrite
  // when it happens (a write announced costs nothing more then).
  virtual Status beforeWrites(Table& table, const std::vector<PlannedWrite>& writes) {
    for (const PlannedWrite& w : writes)
      if (w.file && w.n) QV_TRY(beforeWrite(table, *w.file, w.off, w.n));
    return Status::Ok();
  }
};

}  // namespace qv::table
