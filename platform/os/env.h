// Env: the operating system as the table engine sees it (files, byte-range
// locks, directories, time).
//
// Layer: platform/os, directly over POSIX. Everything above reaches the disk
// only through an Env, so tests can swap in a fault-injecting one
// (fault_env.h). Sections: File (positional I/O, size, sync, locks), Env
// (open, exists, remove, rename), the POSIX implementation.
//
// Locks are Linux open-file-description locks (F_OFD_SETLK): they belong to
// the File that took them, not to the process, so closing another descriptor
// of the same file (a table reopened in a second work area) never drops them,
// and two Files of one process exclude each other exactly as two processes do.
// Lock calls never wait: a conflict returns StatusCode::Locked at once. A lock
// dies with its File (and with its process), so a killed workstation leaves
// nothing behind. Each File keeps the ranges it holds so unlockAll() can
// release them; FileId names the (device, inode) for identity checks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/os/status.h"

namespace qv {

struct FileId {
  std::uint64_t dev = 0;
  std::uint64_t ino = 0;
  friend bool operator==(const FileId&, const FileId&) = default;
};

enum class LockKind { Shared, Exclusive };

struct LockRange {
  std::uint64_t start = 0;
  std::uint64_t len = 0;
  LockKind kind = LockKind::Exclusive;
};

class File {
 public:
  virtual ~File() = default;
  // Reads up to n bytes at off; *got is what was there (short at end of file).
  virtual Status readAt(std::uint64_t off, void* buf, std::size_t n, std::size_t* got) = 0;
  // Writes all n bytes at off or fails (DiskFull, IoError, AccessDenied).
  virtual Status writeAt(std::uint64_t off, const void* buf, std::size_t n) = 0;
  virtual Status size(std::uint64_t* out) = 0;
  virtual Status truncate(std::uint64_t len) = 0;
  // Forces written data to the disk (fsync).
  virtual Status sync() = 0;
  // Non-blocking byte-range lock; Locked when anyone else holds a
  // conflicting one. Taking a range this File already holds converts it.
  virtual Status tryLock(std::uint64_t start, std::uint64_t len, LockKind kind) = 0;
  virtual Status unlock(std::uint64_t start, std::uint64_t len) = 0;
  virtual void unlockAll() = 0;
  virtual const std::vector<LockRange>& held() const = 0;
  virtual FileId id() const = 0;
  virtual const std::string& path() const = 0;
  virtual bool writable() const = 0;
  // The operating-system descriptor behind the File, for a memory mapping;
  // -1 when there is none (test doubles), and callers then keep to readAt
  // and writeAt.
  virtual int nativeHandle() const { return -1; }

  // Reads exactly n bytes or fails (Corrupt "short read" when the file ends).
  Status readExact(std::uint64_t off, void* buf, std::size_t n);
};

struct OpenOptions {
  bool write = false;         // read-write, else read-only
  bool create = false;        // create when missing
  bool truncate = false;      // empty an existing file
  bool failIfExists = false;  // with create: Exists when it is there
};

class Env {
 public:
  virtual ~Env() = default;
  virtual Status open(const std::string& path, const OpenOptions& o,
                      std::unique_ptr<File>* out) = 0;
  virtual bool exists(const std::string& path) = 0;
  virtual Status remove(const std::string& path) = 0;
  virtual Status rename(const std::string& from, const std::string& to) = 0;
  // Seconds since the epoch and today's local calendar date.
  virtual std::int64_t nowSeconds() = 0;
  virtual void today(int* y, int* m, int* d) = 0;

  // The process-wide POSIX Env.
  static Env& posix();
};

// A unique name for a temporary file in dir ("QV" + counter + pid + ext).
std::string tempFileName(const std::string& dir, const std::string& ext);

// Forces the entries of the directory holding `path` (a file created,
// renamed or removed there) to the disk, whichever Env made the change.
Status syncDirectoryOf(const std::string& path);

}  // namespace qv
