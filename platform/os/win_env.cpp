// The Windows Env: positional ReadFile/WriteFile on handles opened for
// shared use, LockFileEx byte-range locks, the file system, CreateProcess,
// the process environment.
//
// Layer: platform/os, the Windows build only (cmake/mingw-w64.cmake). Names
// are handed to the "A" calls as they come (the ANSI code page of the
// console's command line). Sections: Windows errors, WinFile (I/O, locks,
// the held-range list), WinEnv.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "platform/os/env.h"
#include "platform/os/sysdeps.h"
#include "platform/os/win_process.h"

namespace qv {

namespace {

// ---- Windows errors --------------------------------------------------------
// The errno that a POSIX call would have set, so that one mapping
// (Status::fromErrno) turns both systems' failures into the same kinds.
int errnoOf(DWORD e) {
  // The chosen errno decides the final kind: ERROR_PATH_NOT_FOUND becomes ENOTDIR, then
  // NoDirectory, then DOS error 3. Codes not listed become EIO and end as IoError.
  switch (e) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
      return ENOENT;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return ENOTDIR;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_PRIVILEGE_NOT_HELD:
      return EACCES;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_LOCK_FAILED:
      return EAGAIN;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_FILE_TOO_LARGE:
      return ENOSPC;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DIR_NOT_EMPTY:
      // Status::fromErrno has no case for ENOTEMPTY, so the kind is IoError and sysErrno() is what
      // tells a filled directory apart.
      return ENOTEMPTY;
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_PARAMETER:
    case ERROR_DIRECTORY:
      return EINVAL;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    default:
      return EIO;
  }
}

// Call this directly after the failed call: another system call in between, even CloseHandle, may
// replace the thread's last error.
Status lastError(const std::string& what) {
  return Status::fromErrno(errnoOf(::GetLastError()), what);
}

// Splits a 64-bit offset into the two halves Windows wants: 0x100000010 gives OffsetHigh 1 and
// Offset 0x10. Passing the offset with each call means no read or write depends on a shared file
// position.
OVERLAPPED at(std::uint64_t off) {
  OVERLAPPED ov{};
  ov.Offset = static_cast<DWORD>(off & 0xFFFFFFFFu);
  ov.OffsetHigh = static_cast<DWORD>(off >> 32);
  return ov;
}

// The byte the appenders of a shared file take in turn (see appendLocked).
constexpr std::uint64_t kAppendTurn = 1ull << 62;

std::int64_t nsOf(const FILETIME& ft) {
  // 100-ns intervals since 1601-01-01 to nanoseconds since 1970-01-01.
  std::uint64_t t = (static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  // The constant is the 1970 epoch in FILETIME units, so a time 10,000,000 units after it gives
  // 1,000,000,000 ns, one second. Earlier times come out negative, which is why the subtraction is
  // signed.
  return (static_cast<std::int64_t>(t) - 116444736000000000LL) * 100;
}

// ---- WinFile -----------------------------------------------------------------
// A lock range taken twice by one File is taken once (POSIX locks do not
// stack, Windows ones would); a range held in the other kind is released
// and taken again in the new kind.
class WinFile final : public File {
 public:
  // The object takes over the handle and closes it in its destructor; the caller must not close it
  // as well.
  WinFile(HANDLE h, std::string path, bool writable, FileId id)
      : h_(h), path_(std::move(path)), writable_(writable), id_(id) {}
  ~WinFile() override {
    // Locks go before the handle: Windows does release those of a closed handle, but does not
    // promise to do so at once.
    unlockAll();
    ::CloseHandle(h_);
  }

  // Reaching the end of the file is not an error: the result is Ok with *got below n, so callers
  // must look at *got. After a real error *got still tells how many bytes arrived before it.
  Status readAt(std::uint64_t off, void* buf, std::size_t n, std::size_t* got) override {
    std::size_t done = 0;
    auto* p = static_cast<char*>(buf);
    while (done < n) {
      OVERLAPPED ov = at(off + done);
      // One call takes a 32-bit count, and a cast of 4 GiB would give 0. Pieces of at most 1 GiB
      // avoid that: a read of 2.5 GiB takes pieces of 1, 1 and 0.5 GiB if each is filled.
      DWORD want = static_cast<DWORD>(std::min<std::size_t>(n - done, 1u << 30));
      DWORD r = 0;
      if (!::ReadFile(h_, p + done, want, &r, &ov)) {
        // A positional read that starts at or past the end reports this error instead of zero
        // bytes.
        if (::GetLastError() == ERROR_HANDLE_EOF) break;
        *got = done;
        return lastError(path_);
      }
      if (r == 0) break;
      done += r;
    }
    *got = done;
    return Status::Ok();
  }

  // Repeats until all n bytes are out. An error midway leaves the earlier pieces in the file, so a
  // failed write does not mean an unchanged file.
  Status writeAt(std::uint64_t off, const void* buf, std::size_t n) override {
    if (!writable_) return Status(StatusCode::AccessDenied, path_ + ": opened read-only", EBADF);
    std::size_t done = 0;
    const auto* p = static_cast<const char*>(buf);
    while (done < n) {
      OVERLAPPED ov = at(off + done);
      DWORD want = static_cast<DWORD>(std::min<std::size_t>(n - done, 1u << 30));
      DWORD w = 0;
      if (!::WriteFile(h_, p + done, want, &w, &ov)) return lastError(path_);
      // Without this check a call that succeeds with zero bytes would repeat forever.
      if (w == 0) return Status(StatusCode::IoError, path_ + ": nothing written", EIO);
      done += w;
    }
    return Status::Ok();
  }

  Status size(std::uint64_t* out) override {
    LARGE_INTEGER sz;
    if (!::GetFileSizeEx(h_, &sz)) return lastError(path_);
    *out = static_cast<std::uint64_t>(sz.QuadPart);
    return Status::Ok();
  }

  // Sets the length by value, without moving a file position. A length beyond the present end
  // makes the file longer.
  Status truncate(std::uint64_t len) override {
    FILE_END_OF_FILE_INFO eof{};
    eof.EndOfFile.QuadPart = static_cast<LONGLONG>(len);
    if (!::SetFileInformationByHandle(h_, FileEndOfFileInfo, &eof, sizeof eof))
      return lastError(path_);
    return Status::Ok();
  }

  Status sync() override {
    // Windows flushes only through a handle with write access, so this fails on a read-only open.
    if (!::FlushFileBuffers(h_)) return lastError(path_);
    return Status::Ok();
  }

  // Never waits: a range held by another open comes back as Locked at once, and retrying is up to
  // the caller. held_ mirrors what this object has locked, and a repeated request is answered from
  // it.
  Status tryLock(std::uint64_t start, std::uint64_t len, LockKind kind) override {
    // LockFileEx would grant this on a read-only handle, whereas POSIX refuses it with EBADF;
    // refusing here keeps the two systems alike.
    if (kind == LockKind::Exclusive && !writable_)
      return Status(StatusCode::AccessDenied, path_ + ": exclusive lock on a read-only open",
                    EBADF);
    // Only an identical start and length count as the same range; an overlapping one goes to the
    // system as a new request.
    auto same = std::find_if(held_.begin(), held_.end(),
                             [&](const LockRange& r) { return r.start == start && r.len == len; });
    if (same != held_.end()) {
      if (same->kind == kind) return Status::Ok();
      // The old kind is copied first because unlock() erases the entry and leaves the iterator
      // invalid.
      LockKind before = same->kind;
      QV_TRY(unlock(start, len));
      Status st = lockRange(start, len, kind);
      // The range is free for a moment between the two locks, so another open may take it. On
      // failure the old kind is tried again and entered in held_ if regained; if not, the range is
      // no longer held. The caller gets the first failure either way.
      if (!st.ok() && lockRange(start, len, before).ok()) held_.push_back({start, len, before});
      if (!st.ok()) return st;
    } else {
      QV_TRY(lockRange(start, len, kind));
    }
    held_.push_back({start, len, kind});
    return Status::Ok();
  }

  // Windows releases only the exact ranges taken: every held range inside
  // [start, start+len) is released; a range not in the book is asked of
  // the system as given.
  Status unlock(std::uint64_t start, std::uint64_t len) override {
    bool any = false;
    Status first;
    for (auto it = held_.begin(); it != held_.end();) {
      // With {100,10} and {105,1} held, unlock(100, 10) releases both. With just {100,10} held,
      // unlock(105, 1) does not contain it, so that entry stays.
      if (it->start >= start && it->start + it->len <= start + len) {
        Status st = unlockRange(it->start, it->len);
        // The first error is kept while the loop goes on, so one refused range does not keep the
        // rest locked.
        if (!st.ok() && first.ok()) first = st;
        // The entry goes even if the system refused, and erase() gives the next position, so the
        // iterator must not be advanced as well.
        it = held_.erase(it);
        any = true;
      } else {
        ++it;
      }
    }
    if (!any) return unlockRange(start, len);
    return first;
  }

  void unlockAll() override {
    // Errors are dropped, since the destructor runs this too and has nobody to report them to.
    for (const LockRange& r : held_) (void)unlockRange(r.start, r.len);
    held_.clear();
  }

  const std::vector<LockRange>& held() const override { return held_; }
  FileId id() const override { return id_; }
  const std::string& path() const override { return path_; }
  bool writable() const override { return writable_; }

 private:
  Status lockRange(std::uint64_t start, std::uint64_t len, LockKind kind) {
    OVERLAPPED ov = at(start);
    // Without this flag the call would block until the other holder lets go.
    DWORD flags = LOCKFILE_FAIL_IMMEDIATELY;
    if (kind == LockKind::Exclusive) flags |= LOCKFILE_EXCLUSIVE_LOCK;
    if (::LockFileEx(h_, flags, 0, static_cast<DWORD>(len & 0xFFFFFFFFu),
                     static_cast<DWORD>(len >> 32), &ov))
      return Status::Ok();
    DWORD e = ::GetLastError();
    // These codes mean that someone else has the range, so they become Locked, with the offset in
    // the detail ("TEST.DBF @100"). Other failures go through the general mapping.
    if (e == ERROR_LOCK_VIOLATION || e == ERROR_IO_PENDING || e == ERROR_SHARING_VIOLATION)
      return Status(StatusCode::Locked, path_ + " @" + std::to_string(start), EAGAIN);
    return Status::fromErrno(errnoOf(e), path_);
  }

  Status unlockRange(std::uint64_t start, std::uint64_t len) {
    OVERLAPPED ov = at(start);
    if (::UnlockFileEx(h_, 0, static_cast<DWORD>(len & 0xFFFFFFFFu), static_cast<DWORD>(len >> 32),
                       &ov))
      return Status::Ok();
    // Releasing a range that is not locked counts as success, as it does with POSIX locks.
    if (::GetLastError() == ERROR_NOT_LOCKED) return Status::Ok();
    return lastError(path_);
  }

  HANDLE h_;
  std::string path_;
  bool writable_;
  FileId id_;
  std::vector<LockRange> held_;
};

// Second attempt for rename(), used when the target is open: the source is opened and the system
// is told to give it the new name with POSIX semantics. It returns just true or false, since the
// caller reports the error of its own first attempt.
bool renameOverOpen(const std::string& from, const std::string& to) {
  wchar_t target[MAX_PATH * 4];
  // One wide character for each byte of the name, plus the terminator, is enough for the
  // conversion.
  std::wstring wto(to.size() + 1, L'\0');
  int n =
      ::MultiByteToWideChar(CP_ACP, 0, to.c_str(), -1, wto.data(), static_cast<int>(wto.size()));
  if (n <= 0) return false;
  DWORD len = ::GetFullPathNameW(wto.c_str(), MAX_PATH * 4, target, nullptr);
  // When the buffer is too small the call returns the size it needs instead of the length, hence
  // the upper check.
  if (len == 0 || len >= MAX_PATH * 4) return false;
  // The rename is done through this handle, which must therefore carry DELETE access.
  HANDLE h =
      ::CreateFileA(from.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  // The structure ends in a one-character name array, so the buffer is extended by the length of
  // the name.
  std::vector<char> buf(sizeof(FILE_RENAME_INFO) + len * sizeof(wchar_t));
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buf.data());
  info->Flags = FILE_RENAME_FLAG_REPLACE_IF_EXISTS | FILE_RENAME_FLAG_POSIX_SEMANTICS;
  info->RootDirectory = nullptr;
  // This length is in bytes, not characters: a path of 10 characters gives 20.
  info->FileNameLength = len * sizeof(wchar_t);
  std::copy(target, target + len, info->FileName);
  // FileRenameInfoEx (22), which the headers name only for later targets.
  const auto renameEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);
  BOOL ok = ::SetFileInformationByHandle(h, renameEx, info, static_cast<DWORD>(buf.size()));
  ::CloseHandle(h);
  return ok != 0;
}

// The order of the tests matters: failIfExists wins over truncate, so an exclusive create never
// empties an existing file. Without create, failIfExists has no effect. For writeWholeFile, create
// with truncate gives CREATE_ALWAYS.
DWORD dispositionOf(const OpenOptions& o) {
  if (o.create && o.failIfExists) return CREATE_NEW;
  if (o.create && o.truncate) return CREATE_ALWAYS;
  if (o.create) return OPEN_ALWAYS;
  if (o.truncate) return TRUNCATE_EXISTING;
  return OPEN_EXISTING;
}

// Every open lets the others read, write, rename and delete, as POSIX does;
// handles are not inherited by started programs.
HANDLE openHandle(const std::string& path, DWORD access, DWORD disposition, DWORD flags = 0) {
  return ::CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, disposition, FILE_ATTRIBUTE_NORMAL | flags, nullptr);
}

class WinEnv final : public Env {
 public:
  Status open(const std::string& path, const OpenOptions& o, std::unique_ptr<File>* out) override {
    DWORD access = GENERIC_READ | (o.write ? GENERIC_WRITE : 0);
    HANDLE h = openHandle(path, access, dispositionOf(o));
    if (h == INVALID_HANDLE_VALUE) {
      // Saved first, because the stat() below makes system calls of its own that can overwrite the
      // last error.
      DWORD e = ::GetLastError();
      FileInfo fi;
      // Windows refuses to open a directory this way with a plain "access denied"; the stat()
      // finds that case so that the detail can name it.
      if (e == ERROR_ACCESS_DENIED && stat(path, &fi, true).ok() && fi.isDir())
        return Status(StatusCode::AccessDenied, path + ": is a directory", EISDIR);
      return Status::fromErrno(errnoOf(e), path);
    }
    // The volume serial number and the file index together identify the file itself, so two opens
    // under different names get the same id.
    BY_HANDLE_FILE_INFORMATION bi{};
    if (!::GetFileInformationByHandle(h, &bi)) {
      // The status is taken before CloseHandle, which could change the last error.
      Status st = lastError(path);
      ::CloseHandle(h);
      return st;
    }
    FileId id{bi.dwVolumeSerialNumber,
              (static_cast<std::uint64_t>(bi.nFileIndexHigh) << 32) | bi.nFileIndexLow};
    *out = std::make_unique<WinFile>(h, path, o.write, id);
    return Status::Ok();
  }

  bool exists(const std::string& path) override {
    return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
  }

  Status remove(const std::string& path) override {
    if (!::DeleteFileA(path.c_str())) return lastError(path);
    return Status::Ok();
  }

  // Replaces an existing target, as POSIX rename does, also one that is
  // open (an index rebuilt beside itself while the table has it open): the
  // system's POSIX rename then takes over when the plain one is refused.
  Status rename(const std::string& from, const std::string& to) override {
    if (::MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) return Status::Ok();
    // Kept for the final return: if the second attempt fails too, the caller sees why the plain
    // rename was refused.
    DWORD e = ::GetLastError();
    if ((e == ERROR_ACCESS_DENIED || e == ERROR_SHARING_VIOLATION) && renameOverOpen(from, to))
      return Status::Ok();
    return Status::fromErrno(errnoOf(e), from);
  }

  // Windows locks are mandatory: a lock over the data would stop the
  // readers of the file, so the appenders agree on one byte far beyond any
  // data instead (kAppendTurn), and append at the end they find under it.
  Status appendLocked(const std::string& path, std::string_view data, int waitMs) override {
    HANDLE h = openHandle(path, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS);
    if (h == INVALID_HANDLE_VALUE) return lastError(path);
    OVERLAPPED turn = at(kAppendTurn);
    bool locked = false;
    // Tries at once, then every 100 ms until the wait is used up. With waitMs 250 the tries come
    // at about 0, 100, 200 and 300 ms; with 0 there is a single try.
    for (int waited = 0; !locked; waited += 100) {
      locked = ::LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &turn);
      if (locked || waited >= waitMs) break;
      ::Sleep(100);
    }
    Status st;
    LARGE_INTEGER end;
    // The end is read after the wait for the turn, because other appenders may have made the file
    // longer meanwhile.
    if (!::GetFileSizeEx(h, &end)) st = lastError(path);
    std::size_t done = 0;
    while (st.ok() && done < data.size()) {
      // Each piece goes to the end found above plus what is already written, so a short write
      // continues where it stopped.
      OVERLAPPED ov = at(static_cast<std::uint64_t>(end.QuadPart) + done);
      DWORD w = 0;
      DWORD want = static_cast<DWORD>(std::min<std::size_t>(data.size() - done, 1u << 30));
      if (!::WriteFile(h, data.data() + done, want, &w, &ov))
        st = lastError(path);
      else if (w == 0)
        st = Status(StatusCode::IoError, path + ": nothing written", EIO);
      // After a failed write w is 0 and st ends the loop.
      done += w;
    }
    if (locked) {
      OVERLAPPED ov = at(kAppendTurn);
      ::UnlockFileEx(h, 0, 1, 0, &ov);
    }
    ::CloseHandle(h);
    return st;
  }

  Status stat(const std::string& path, FileInfo* out, bool followLinks) override {
    *out = FileInfo{};
    WIN32_FILE_ATTRIBUTE_DATA ad{};
    if (!::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &ad)) return lastError(path);
    bool dir = (ad.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    bool link = (ad.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    // A reparse point counts as a link, and that test comes before the directory test, so a link
    // to a directory is reported as Link unless links are followed.
    out->kind = link && !followLinks ? FileKind::Link
                : dir                ? FileKind::Directory
                                     : FileKind::Regular;
    out->size = (static_cast<std::uint64_t>(ad.nFileSizeHigh) << 32) | ad.nFileSizeLow;
    out->mtimeNs = nsOf(ad.ftLastWriteTime);
    bool readOnly = (ad.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    // Windows has no such mode bits, so they are made up from the attributes: a plain file gets
    // 0666, a read-only one 0444, a read-only directory 0555.
    out->mode = (readOnly ? 0444u : 0666u) | (dir ? 0111u : 0u);
    // The identity needs a handle (directories too, with backup semantics).
    HANDLE h = openHandle(path, 0, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
    // A file that cannot be opened for this keeps the default id, and the call still succeeds with
    // the other fields.
    if (h != INVALID_HANDLE_VALUE) {
      BY_HANDLE_FILE_INFORMATION bi{};
      if (::GetFileInformationByHandle(h, &bi))
        out->id = {bi.dwVolumeSerialNumber,
                   (static_cast<std::uint64_t>(bi.nFileIndexHigh) << 32) | bi.nFileIndexLow};
      ::CloseHandle(h);
    }
    return Status::Ok();
  }

  // Only the owner's write bit means anything: it is the read-only attribute.
  Status setMode(const std::string& path, unsigned mode) override {
    DWORD a = ::GetFileAttributesA(path.c_str());
    if (a == INVALID_FILE_ATTRIBUTES) return lastError(path);
    // The other attributes are read and written back unchanged. Mode 0644 clears the read-only
    // attribute and 0444 sets it.
    a = (mode & 0200) ? (a & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY))
                      : (a | FILE_ATTRIBUTE_READONLY);
    if (!::SetFileAttributesA(path.c_str(), a)) return lastError(path);
    return Status::Ok();
  }

  bool canWrite(const std::string& path) override {
    DWORD a = ::GetFileAttributesA(path.c_str());
    if (a == INVALID_FILE_ATTRIBUTES) return false;
    // On a directory the read-only attribute does not stop files from being made inside, so it is
    // not consulted; access rights are not checked here either.
    if (a & FILE_ATTRIBUTE_DIRECTORY) return true;
    if (a & FILE_ATTRIBUTE_READONLY) return false;
    // The attribute says nothing about access rights, so a real open for writing decides.
    // OPEN_EXISTING makes sure the test neither creates nor empties the file.
    HANDLE h = openHandle(path, GENERIC_WRITE, OPEN_EXISTING);
    if (h == INVALID_HANDLE_VALUE) return false;
    ::CloseHandle(h);
    return true;
  }

  std::uint64_t freeDiskSpace(const std::string& dir) override {
    ULARGE_INTEGER avail{};
    // The figure is what the calling user may still use, which a quota can make smaller than the
    // free space of the disk. A failure gives 0 and so looks like a full disk.
    if (!::GetDiskFreeSpaceExA(dir.empty() ? "." : dir.c_str(), &avail, nullptr, nullptr)) return 0;
    return avail.QuadPart;
  }

  Status listDir(const std::string& dir, std::vector<std::string>* names) override {
    names->clear();
    std::string pattern = (dir.empty() ? std::string(".") : dir) + "\\*";
    WIN32_FIND_DATAA fd;
    HANDLE h = ::FindFirstFileA(pattern.c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) {
      DWORD e = ::GetLastError();
      if (e == ERROR_FILE_NOT_FOUND) return Status::Ok();  // an empty drive root
      return Status::fromErrno(errnoOf(e), dir);
    }
    // FindFirstFile has already delivered the first entry, so the body runs before the next one is
    // asked for.
    do {
      std::string n = fd.cFileName;
      if (n != "." && n != "..") names->push_back(std::move(n));
    } while (::FindNextFileA(h, &fd));
    ::FindClose(h);
    return Status::Ok();
  }

  // The mode argument has no use here; the new directory gets its default security from its
  // parent.
  Status makeDir(const std::string& path, unsigned) override {
    if (!::CreateDirectoryA(path.c_str(), nullptr)) return lastError(path);
    return Status::Ok();
  }

  Status removeDir(const std::string& path) override {
    if (!::RemoveDirectoryA(path.c_str())) return lastError(path);
    return Status::Ok();
  }

  std::string currentDir() override {
    char buf[MAX_PATH * 4];
    DWORD n = ::GetCurrentDirectoryA(sizeof buf, buf);
    // On success n is the length without the terminator; if the buffer is too small it is the size
    // needed, so n >= sizeof buf means failure and gives "".
    return n == 0 || n >= sizeof buf ? "" : std::string(buf, n);
  }

  // The system keeps each drive's directory: "X:" alone names it.
  std::string driveDirectory(char letter) override {
    const char drive[] = {letter, ':', '\0'};
    char buf[MAX_PATH * 4];
    DWORD n = ::GetFullPathNameA(drive, sizeof buf, buf, nullptr);
    return n == 0 || n >= sizeof buf ? "" : std::string(buf, n);
  }

  Status changeDir(const std::string& dir) override {
    if (!::SetCurrentDirectoryA(dir.c_str())) return lastError(dir);
    return Status::Ok();
  }

  Status start(const std::vector<std::string>& argv, const StartOptions& o,
               std::unique_ptr<Process>* out) override {
    return win::startProcess(argv, o, out);
  }

  std::optional<std::string> variable(const std::string& name) override {
    // Asked with no buffer, the call returns the size including the terminator: 4 for "abc", and 1
    // for a variable that is set but empty. Zero therefore points to an error, and the last error
    // tells an unset variable from the rest.
    DWORD n = ::GetEnvironmentVariableA(name.c_str(), nullptr, 0);
    if (n == 0)
      return ::GetLastError() == ERROR_ENVVAR_NOT_FOUND ? std::nullopt
                                                        : std::optional<std::string>(std::string());
    std::string v(n, '\0');
    n = ::GetEnvironmentVariableA(name.c_str(), v.data(), n);
    // The second call returns the length without the terminator, 3 for "abc", so this cuts off the
    // extra zero byte.
    v.resize(n);
    return v;
  }

  std::vector<std::string> variables() override {
    std::vector<std::string> out;
    char* block = ::GetEnvironmentStringsA();
    if (!block) return out;
    // The block is a run of zero-terminated "NAME=value" strings closed by an empty one; each step
    // skips a string and its terminator.
    for (const char* p = block; *p; p += std::char_traits<char>::length(p) + 1)
      if (*p != '=') out.emplace_back(p);  // "=C:=C:\..." are the drives' directories
    ::FreeEnvironmentStringsA(block);
    return out;
  }

  std::string hostName() override {
    char buf[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD n = sizeof buf;
    // Here n comes back without the terminator, unlike in userName() below.
    return ::GetComputerNameA(buf, &n) ? std::string(buf, n) : "";
  }

  std::string programPath() override {
    char buf[MAX_PATH * 4] = {};
    DWORD n = ::GetModuleFileNameA(nullptr, buf, sizeof buf);
    return std::string(buf, n);
  }

  std::string systemName() override {
    // GetVersionEx answers what the program's manifest allows; the kernel's
    // own file version is the true one.
    OSVERSIONINFOA vi{};
    // The call reads this size to know which form of the structure it was given, so it must be set
    // beforehand.
    vi.dwOSVersionInfoSize = sizeof vi;
    using GetVersionFn = LONG(WINAPI*)(OSVERSIONINFOA*);
    auto fn = reinterpret_cast<GetVersionFn>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleA("ntdll.dll"), "RtlGetVersion")));
    // If the function is not found the numbers stay zero and the text is "Windows 0.0.0".
    if (fn) fn(&vi);
    return "Windows " + std::to_string(vi.dwMajorVersion) + "." +
           std::to_string(vi.dwMinorVersion) + "." + std::to_string(vi.dwBuildNumber);
  }

  std::string userName() override {
    char buf[257] = {};
    DWORD n = sizeof buf;
    // GetUserName counts the terminator in n, so one is taken off; the n > 0 test keeps that from
    // wrapping around.
    return ::GetUserNameA(buf, &n) && n > 0 ? std::string(buf, n - 1) : "";
  }

  int processId() override { return static_cast<int>(::GetCurrentProcessId()); }

  std::uint64_t freeMemory() override {
    MEMORYSTATUSEX ms{};
    // GlobalMemoryStatusEx fails unless the length is filled in first, and the result would then
    // be 0.
    ms.dwLength = sizeof ms;
    return ::GlobalMemoryStatusEx(&ms) ? ms.ullAvailPhys : 0;
  }

  std::int64_t nowSeconds() override { return static_cast<std::int64_t>(std::time(nullptr)); }

  void today(int* y, int* m, int* d) override {
    // struct tm counts years from 1900 and months from 0, so tm_year 124 with tm_mon 0 is reported
    // as 2024 and 1.
    std::tm tmv{};
    sys::localTime(std::time(nullptr), &tmv);
    *y = tmv.tm_year + 1900;
    *m = tmv.tm_mon + 1;
    *d = tmv.tm_mday;
  }
};

}  // namespace

// In this build the name gives the Windows Env, so callers are the same on both systems. The one
// object is made at the first call and shared by everyone.
Env& Env::posix() {
  static WinEnv env;
  return env;
}

// Only composes a name such as "/QV1234_0.TMP" after the directory; no file is made. The atomic
// counter keeps threads apart, but the process number is cut to five digits (123456 gives 23456),
// so two processes can meet on a name. Create the file with failIfExists, as replaceFile does.
std::string tempFileName(const std::string& dir, const std::string& ext) {
  static std::atomic<unsigned> counter{0};
  unsigned n = counter++;
  return dir + "/QV" + std::to_string(::GetCurrentProcessId() % 100000) + "_" + std::to_string(n) +
         ext;
}

// NTFS journals its directory entries itself; there is nothing to force.
Status syncDirectoryOf(const std::string&) {
  return Status::Ok();
}

}  // namespace qv
