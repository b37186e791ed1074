// Env: the operating system as one interface (files, byte-range locks,
// metadata, directories, temporary names, a locked append, processes, the
// process's own state, time).
//
// Layer: platform/os, directly over POSIX. Everything above platform/ reaches
// the disk, other programs and the process environment only through an Env,
// passed in by whoever owns the run, so tests can swap in a fault-injecting
// one (fault_env.h). Expected failures come back as Status values (not found,
// access denied, disk full, locked ...), never as exceptions.
//
// Contents
//   File       positional I/O, size, truncate, sync, byte-range locks
//   FileInfo   kind, identity, size, change time, permission bits
//   Process    a started program: its pipe, its end (wait, exit code)
//   Env        files (open exists remove rename appendLocked)
//              metadata (stat setMode canWrite freeDiskSpace)
//              directories (listDir makeDir removeDir makeDirs removeEntry removeTree
//                           currentDir driveDirectory changeDir)
//              processes (start run), process state (variable variables hostName
//              programPath systemName userName processId freeMemory), time (nowSeconds today)
//   tempFileName  unique temporary names beside a file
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
#include <optional>
#include <string>
#include <string_view>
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
  // Starts writing the changed data to the disk without waiting, so that
  // several files' writes go out together and each later sync() waits for
  // less; nothing where the system has no such call.
  virtual void startSync() {}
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
  bool write = false;          // read-write, else read-only
  bool create = false;         // create when missing
  bool truncate = false;       // empty an existing file
  bool failIfExists = false;   // with create: Exists when it is there
  unsigned createMode = 0666;  // with create: a new file's permission bits (less the umask)
};

enum class FileKind { Missing, Regular, Directory, Link, Other };

struct FileInfo {
  FileKind kind = FileKind::Missing;
  FileId id;
  std::uint64_t size = 0;
  std::int64_t mtimeNs = 0;  // last change, nanoseconds since the epoch
  unsigned mode = 0;         // permission bits (07777)
  bool isFile() const { return kind == FileKind::Regular; }
  bool isDir() const { return kind == FileKind::Directory; }
};

// Where a started program's standard streams go.
enum class Stream {
  Inherit,  // the caller's own (the terminal, when it has been handed over)
  Null,     // /dev/null
  Pipe,     // a pipe to the caller: stdin written by Process::write, stdout
            // read by Process::read
  File,     // stdout only: a file, created or emptied (StartOptions::outFile)
};

struct StartOptions {
  Stream in = Stream::Inherit;
  Stream out = Stream::Inherit;
  Stream err = Stream::Inherit;  // Pipe/File mean "where stdout goes"
  std::string outFile;           // with out == Stream::File
  // Replaces the environment of the program ("NAME=value" each); null keeps
  // the caller's.
  const std::vector<std::string>* environment = nullptr;
};

// How a program ended.
struct ProcessEnd {
  bool exited = false;  // ended by exit(): code holds its exit code
  int code = 0;
  int signal = 0;  // ended by this signal (exited false)
  bool success() const { return exited && code == 0; }
};

// A started program. Destroying it closes its pipes and waits for it.
class Process {
 public:
  virtual ~Process() = default;
  // Writes all bytes to its standard input (Stream::Pipe); IoError when it
  // stopped reading.
  virtual Status write(std::string_view bytes) = 0;
  // Reads from its standard output (Stream::Pipe); *got 0 at its end.
  virtual Status read(void* buf, std::size_t n, std::size_t* got) = 0;
  // Closes its standard input (the program sees the end of its input).
  virtual void closeInput() = 0;
  // Closes the pipes and waits for the program's end (once; later calls
  // answer the same end).
  virtual Status wait(ProcessEnd* end) = 0;
};

class Env {
 public:
  virtual ~Env() = default;

  // ---- Files -----------------------------------------------------------
  virtual Status open(const std::string& path, const OpenOptions& o,
                      std::unique_ptr<File>* out) = 0;
  virtual bool exists(const std::string& path) = 0;
  virtual Status remove(const std::string& path) = 0;
  virtual Status rename(const std::string& from, const std::string& to) = 0;
  // Appends all of data to the end of a file shared by several
  // workstations, created (rw-rw-r--) when missing, under an exclusive lock
  // of the whole file taken with up to `waitMs` of retries (the append goes
  // ahead unlocked after that, as one write). Concurrent appenders never
  // interleave their bytes.
  virtual Status appendLocked(const std::string& path, std::string_view data, int waitMs) = 0;

  // ---- Metadata --------------------------------------------------------
  // The file's kind, identity, size, change time and permission bits;
  // NotFound (kind Missing) when there is none. followLinks false describes
  // a symbolic link itself.
  virtual Status stat(const std::string& path, FileInfo* out, bool followLinks = true) = 0;
  virtual Status setMode(const std::string& path, unsigned mode) = 0;
  // Whether this process may write the file.
  virtual bool canWrite(const std::string& path) = 0;
  // Bytes free for this process on the filesystem of dir (0 when unknown).
  virtual std::uint64_t freeDiskSpace(const std::string& dir) = 0;

  // ---- Directories -----------------------------------------------------
  // The names in a directory, "." and ".." left out, in no order.
  virtual Status listDir(const std::string& dir, std::vector<std::string>* names) = 0;
  // Exists when it is there already.
  virtual Status makeDir(const std::string& path, unsigned mode) = 0;
  // Only an empty directory.
  virtual Status removeDir(const std::string& path) = 0;
  virtual std::string currentDir() = 0;
  // The current directory of another drive ("X:\\dir") on a system with
  // drive letters; "" where there are none or the drive is unknown.
  virtual std::string driveDirectory(char letter) {
    (void)letter;
    return "";
  }
  virtual Status changeDir(const std::string& dir) = 0;
  // Every missing directory of the path (rwxrwxrwx less the umask).
  Status makeDirs(const std::string& path);
  // A file, or an empty directory (as C's remove() does).
  Status removeEntry(const std::string& path);
  // A file, or a directory with everything in it (links removed, never
  // followed); Ok when nothing is there.
  Status removeTree(const std::string& path);

  // ---- Processes ---------------------------------------------------------
  // Starts argv[0] (searched on PATH) with its arguments, each one whole
  // argument: no shell ever reads them. NotFound when there is no such
  // program to start.
  virtual Status start(const std::vector<std::string>& argv, const StartOptions& o,
                       std::unique_ptr<Process>* out) = 0;
  // Starts a program with the caller's streams and waits for its end.
  Status run(const std::vector<std::string>& argv, ProcessEnd* end);

  // ---- The process's own state -------------------------------------------
  // An environment variable; nullopt when it is not set.
  virtual std::optional<std::string> variable(const std::string& name) = 0;
  // The whole environment, "NAME=value" each (to start a program with a
  // changed copy).
  virtual std::vector<std::string> variables() = 0;
  virtual std::string hostName() = 0;
  // The running program's file and the operating system's name and release
  // ("Linux 6.1.0"), for the error log.
  virtual std::string programPath() = 0;
  virtual std::string systemName() = 0;
  // The login name of the user the process runs as (its number when the
  // system has no name for it).
  virtual std::string userName() = 0;
  virtual int processId() = 0;
  // Bytes of memory free on the machine (0 when unknown).
  virtual std::uint64_t freeMemory() = 0;

  // ---- Time --------------------------------------------------------------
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
