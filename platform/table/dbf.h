// DbfFile: the record file of a table (header, field descriptors, records).
//
// Layer: platform/table, over platform/os. It reads and checks the header
// (any disagreement between lengths, fields and file size is Corrupt), and
// reads and writes whole records by number. It knows nothing of locks beyond
// the byte offsets of lock_scheme.h, nor of memos or indexes; Table ties
// those together.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/os/env.h"
#include "platform/table/field.h"
#include "platform/table/filemap.h"
#include "platform/table/write_guard.h"

namespace qv::table {

class DbfFile {
 public:
  // Writes a new, empty table (header, descriptors, 0x0D, 0x1A); the
  // structure is normalized first. With a memo field the version is 0x83.
  static Status create(Env& env, const std::string& path, Structure fields);
  // Opens and checks an existing table.
  static Status open(Env& env, const std::string& path, bool write, std::unique_ptr<DbfFile>* out);

  const Structure& fields() const { return fields_; }
  int recordLength() const { return recLen_; }
  int headerLength() const { return hdrLen_; }
  bool hasMemo() const { return hasMemo_; }
  File& file() { return *file_; }
  const std::string& path() const { return file_->path(); }
  // Shared use on a local disk: the header count and the records are read
  // and written through a mapping of the file (see filemap.h); appends still
  // grow the file with a write of the record and its end mark.
  void mapFile() { map_.attach(*file_, file_->writable()); }
  // The mapped records read so far are no longer kept resident (filemap.h).
  void forgetMappedPages() { map_.forgetPages(); }

  // The record count in the header as it is on disk now (other workstations
  // append); also checks the file holds that many records.
  Status readCount(std::uint32_t* count);
  // The record count alone, one read and no size check; checkSize() says
  // whether the file holds that many records.
  Status peekCount(std::uint32_t* count);
  Status checkSize(std::uint32_t count);
  // Stores a record count and today's date in the header.
  Status writeCount(std::uint32_t count);
  Status readRecord(std::uint32_t recno, char* buf);
  // Record recno's bytes where the file is mapped (no copy), else read
  // into *scratch; *out points at them.
  Status peekRecord(std::uint32_t recno, std::vector<char>* scratch, const char** out);
  // Writes a record; when it is the last one, the 0x1A end mark follows.
  Status writeRecord(std::uint32_t recno, const char* buf, bool last);
  // Bulk read of consecutive records (count * recordLength bytes).
  Status readRecords(std::uint32_t first, std::uint32_t count, char* buf);
  // Cuts the file after `count` records (pack, zap).
  Status truncateTo(std::uint32_t count);
  // Writes bytes at an offset (a run of appended records).
  Status writeRaw(std::uint64_t off, const char* buf, std::size_t n);
  // Called before every write and cut of this file.
  void setBeforeWrite(BeforeWrite f) { before_ = std::move(f); }
  // The file was put back from outside (a transaction undone): the mapping
  // takes the file's size as it is now.
  Status resync();

  std::uint64_t recordOffset(std::uint32_t recno) const {
    return static_cast<std::uint64_t>(hdrLen_) + static_cast<std::uint64_t>(recno - 1) * recLen_;
  }

 private:
  DbfFile() = default;
  std::unique_ptr<File> file_;
  Structure fields_;
  int recLen_ = 0;
  int hdrLen_ = 0;
  bool hasMemo_ = false;
  Env* env_ = nullptr;
  std::vector<char> scratch_;  // a last record and its end mark
  FileMap map_;
  BeforeWrite before_;
  Status guard(std::uint64_t off, std::uint64_t n) {
    return before_ ? before_(*file_, off, n) : Status::Ok();
  }
};

// Parses a header and field descriptors from memory (the whole header region
// and the file size); used by open() and the fuzz target.
Status parseDbfHeader(const unsigned char* p, std::size_t n, std::uint64_t fileSize,
                      Structure* fields, int* hdrLen, int* recLen, std::uint32_t* count,
                      bool* hasMemo);

}  // namespace qv::table
