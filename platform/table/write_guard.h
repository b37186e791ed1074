// WriteGuard: the hook that sees every byte a table is about to write, so a
// transaction can keep the bytes as they were (before-images of pages) and
// put the files back exactly.
//
// Layer: platform/table. The DBF, DBT and NTX files of a Table call their
// BeforeWrite before each write (through the mapping or the File) and before
// a cut; the Table hands the call to the guard of its settings, when one is
// set (TableSettings::guard).
//
// Contents: BeforeWrite, WriteGuard.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/os/env.h"

namespace qv::table {

class Table;

// Bytes [off, off+n) of `file` are about to be written; n == 0: the file is
// about to be cut at off. A refusal stops the write.
using BeforeWrite = std::function<Status(File& file, std::uint64_t off, std::uint64_t n)>;

class WriteGuard {
 public:
  virtual ~WriteGuard() = default;
  virtual Status beforeWrite(Table& table, File& file, std::uint64_t off, std::uint64_t n) = 0;
};

}  // namespace qv::table
