// Whole-file reads, safe whole-file replacement, appends and device names
// for the text files the system reads and writes (imports, exports, edited
// files, lists).
//
// Layer: platform/os, over Env. Guarantees:
//   1. replaceFile never truncates the old file: the new content goes to a
//      temporary file beside it, is synced, then renamed over the old name.
//      On any failure the old file is as it was and the temporary is gone.
//   2. Files created here get group, not world, write permission (0664,
//      less the process umask).
//   3. The DOS device name "NUL" (any case, with or without ":") means
//      /dev/null; no file of that name is ever made.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/os/env.h"

namespace qv {

// "NUL" -> "/dev/null"; any other name unchanged.
std::string devicePath(std::string_view name);

Status readWholeFile(Env& env, const std::string& path, std::string* out);
// Writes data as the whole content of path, created or emptied (no
// temporary, no sync: for work files and files published by a rename); a
// file the write failed on is removed.
Status writeWholeFile(Env& env, const std::string& path, std::string_view data);
Status replaceFile(Env& env, const std::string& path, std::string_view data);
// A file created afresh at `path`: whatever is there (a file, a symbolic
// link) is removed, then the file is created exclusively, so a link planted
// at the name is never followed.
Status createFresh(Env& env, const std::string& path, std::unique_ptr<File>* out);
// Gives a file the system's sharing mode (rw for owner and group, r for others).
Status setSharedMode(const std::string& path);

// The file's identity and last change, to notice another workstation
// rewriting a file that is being shown.
struct FileStamp {
  bool exists = false;
  FileId id;
  std::uint64_t size = 0;
  std::int64_t mtimeNs = 0;
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};
FileStamp fileStamp(const std::string& path);

}  // namespace qv
