// Lines of a text file read forwards and backwards from file offsets, in
// bounded memory, for the text viewer and for printing text files.
//
// Layer: ui, over platform/os. The file is read through one 2048-byte block
// buffer; nothing else of the file is kept, so memory does not grow with
// the file. Line ends are CR LF, LF CR, a lone CR or a lone LF; a tab reads
// as one blank; a line longer than the width is cut into pieces of that
// width when wrapping, otherwise only its first part is taken. Each line
// comes with the file offset of its first character. A final end-of-file
// byte (Ctrl-Z) ends the file and is not read as a character.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/os/env.h"

namespace qv::ui {

class LineReader {
 public:
  static constexpr std::size_t kBlock = 2048;
  explicit LineReader(Env& env) : env_(env) {}
  Status open(const std::string& path, int width, bool wrap);
  void close() { file_.reset(); }
  bool isOpen() const { return file_ != nullptr; }
  std::uint64_t size() const { return size_; }

  // The line starting at `off` and the offset of the next one; false at the
  // end of the file.
  bool lineAt(std::uint64_t off, std::string& text, std::uint64_t& next);
  // The start of the line before the one starting at `off`; false at the
  // start of the file.
  bool prevStart(std::uint64_t off, std::uint64_t& start);
  // The start of the last line of the file (0 for an empty file).
  std::uint64_t lastStart();
  const Status& status() const { return status_; }

 private:
  int byteAt(std::uint64_t off);                   // -1 past the end or on error
  std::uint64_t physicalStart(std::uint64_t off);  // start of the raw line holding off-1
  Env& env_;
  std::unique_ptr<File> file_;
  std::uint64_t size_ = 0;
  int width_ = 1024;
  bool wrap_ = false;
  char buf_[kBlock];
  std::uint64_t bufStart_ = 0;
  std::size_t bufLen_ = 0;
  Status status_;
};

}  // namespace qv::ui
