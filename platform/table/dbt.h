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
//
// Sole use (setSole: the table opened exclusively, no transaction watching
// its writes): nobody else writes the file, so the header's pointers and the
// file's size are kept in memory instead of read before each text; texts
// that go to the end of the file collect in memory and are written in large
// writes, the header's next free block after them (flush(): before any record
// pointing to them is written); reads in file order come from a window read
// ahead. A kill before flush() loses only those texts: the next open takes
// the next free block from the file's size when the header lags behind it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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
  // Writes what sole use collected, then forces this handle's writes to the
  // disk (none since its open or its last sync: a table that wrote no memo
  // costs nothing here).
  Status sync();
  // Starts the disk writes of this handle's writes, no wait.
  void startSync() {
    if (unsynced_) file_->startSync();
  }
  // Sole use on or off (off: what was collected is written first, and every
  // step reads and writes the file again as it goes).
  Status setSole(bool on);
  // Writes the texts collected in sole use and the header's next free block.
  Status flush();
  // Forgets what sole use knew and collected, writing nothing (the file was
  // put back from outside, or is about to be made again).
  void forget();
  ~DbtFile();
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
  // Sole use: loads the header's pointers and the size once.
  Status know();
  Status fileSize(std::uint64_t* size);
  // Up to n bytes at off (a sole reader's window, else the file).
  Status readSome(std::uint64_t off, char* buf, std::size_t n, std::size_t* got);
  std::unique_ptr<File> file_;
  BeforeWrite before_;

  static constexpr std::size_t kTailBytes = 256 * 1024;
  static constexpr std::size_t kWindowBytes = 64 * 1024;
  bool sole_ = false;
  bool known_ = false;            // the four below hold (sole use only)
  std::uint32_t next_ = 0;        // next free block, the collected texts counted
  std::uint32_t nextOnDisk_ = 0;  // what the header says, or will say unasked
  std::uint32_t head_ = 0;        // first free run
  std::uint64_t size_ = 0;        // the file's size
  std::string tail_;              // collected texts, from block tailAt_
  std::uint32_t tailAt_ = 0;
  std::vector<char> window_;  // bytes read ahead, from windowAt_
  std::uint64_t windowAt_ = 0;
  bool unsynced_ = false;
};

}  // namespace qv::table
