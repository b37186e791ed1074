// DbtFile: the memo file of a table (512-byte blocks).
//
// Layer: platform/table, over platform/os. read() returns the text that
// starts at a block (up to its 0x1A); write() stores a text and gives its
// block: in place when it fits the blocks of the text it replaces, else at
// the next free block, which moves the header's free pointer. In shared use
// the free pointer is read and moved under the DBT header lock, so two
// workstations never take the same blocks. Blocks no record points to any
// more can be given back (release()): they go on a free list kept in unused
// header bytes (dbt_format.h), from which write() takes blocks before it
// grows the file; a text rewritten shorter in place gives back the blocks it
// no longer reaches.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/os/env.h"
#include "platform/table/write_guard.h"

namespace qv::table {

class DbtFile {
 public:
  static Status create(Env& env, const std::string& path);
  static Status open(Env& env, const std::string& path, bool write, std::unique_ptr<DbtFile>* out);

  Status read(std::uint32_t block, std::string* text);
  // oldBlock 0 = no previous text; *block receives where the text went.
  // `shared` takes the header lock (with a short bounded retry) around the
  // free-pointer update.
  Status write(const std::string& text, std::uint32_t oldBlock, bool shared, std::uint32_t* block);
  // Gives back the blocks of the text that starts at `block`. The caller
  // guarantees no record points there any more: a block released twice, or
  // still in use, would be handed out again. Blocks counted from the text
  // (up to its first 0x1A), so a text shortened in place leaves its tail
  // lost rather than freed. Out-of-range blocks are ignored.
  Status release(std::uint32_t block, bool shared);
  // Forces this handle's writes to the disk: none since its open or its
  // last sync, no wait (a table that wrote no memo costs nothing here).
  Status sync() {
    if (!unsynced_) return Status::Ok();
    QV_TRY(file_->sync());
    unsynced_ = false;
    return Status::Ok();
  }
  void startSync() {
    if (unsynced_) file_->startSync();
  }
  File& file() { return *file_; }
  // Called before every write of this file.
  void setBeforeWrite(BeforeWrite f) { before_ = std::move(f); }

 private:
  Status lockHeader(bool shared);
  Status releaseRun(std::uint32_t block, std::uint32_t blocks, bool shared);
  // Takes `blocks` blocks from the free list: *block 0 when none fits.
  Status takeFree(std::uint32_t blocks, std::uint32_t nextFree, std::uint32_t* block);
  Status setHead(std::uint32_t head);

  Status put(std::uint64_t off, const void* buf, std::size_t n);
  std::unique_ptr<File> file_;
  BeforeWrite before_;
  bool unsynced_ = false;
};

}  // namespace qv::table
