// DbtFile: the memo file of a table (512-byte blocks).
//
// Layer: platform/table, over platform/os. read() returns the text that
// starts at a block (up to its 0x1A); write() stores a text and gives its
// block: in place when it fits the blocks of the text it replaces, else at
// the next free block, which moves the header's free pointer. In shared use
// the free pointer is read and moved under the DBT header lock, so two
// workstations never take the same blocks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/os/env.h"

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
  Status sync() { return file_->sync(); }
  File& file() { return *file_; }

 private:
  std::unique_ptr<File> file_;
};

}  // namespace qv::table
