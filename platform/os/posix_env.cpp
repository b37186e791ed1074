// The POSIX Env: pread/pwrite files with OFD byte-range locks, stat,
// directories, posix_spawn, the process environment.
//
// Layer: platform/os. Sections: errno mapping for opens, PosixFile (I/O,
// locks, the held-range list), PosixEnv (files, metadata, directories,
// processes, process state, time).
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/os/env.h"
#include "platform/os/posix_process.h"

extern char** environ;

namespace qv {

namespace {

// "/a/b.dbf" gives "/a", "/b.dbf" gives "/" and "b.dbf" gives ".", the current directory.
std::string parentDir(const std::string& path) {
  auto p = path.find_last_of('/');
  if (p == std::string::npos) return ".";
  if (p == 0) return "/";
  return path.substr(0, p);
}

// ENOENT from open can mean a missing file or a missing directory on the way to it. Looking at the
// parent tells them apart: NoDirectory if it is absent or not a directory, otherwise the usual
// mapping of the errno.
Status openError(int err, const std::string& path) {
  if (err == ENOENT) {
    struct stat st;
    if (::stat(parentDir(path).c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
      return Status(StatusCode::NoDirectory, path, err);
  }
  return Status::fromErrno(err, path);
}

FileKind kindOf(mode_t m) {
  if (S_ISREG(m)) return FileKind::Regular;
  if (S_ISDIR(m)) return FileKind::Directory;
  // Seen only when the mode came from lstat, since stat follows links.
  if (S_ISLNK(m)) return FileKind::Link;
  return FileKind::Other;
}

// An open file that owns its descriptor. Reads and writes carry their own offsets, so no shared
// file position has to be kept. The locks are OFD locks, which belong to this open and not to the
// process: two opens of one file in the same process can conflict, and closing one does not drop
// the locks of the other.
class PosixFile final : public File {
 public:
  PosixFile(int fd, std::string path, bool writable, FileId id)
      : fd_(fd), path_(std::move(path)), writable_(writable), id_(id) {}
  // Closing the descriptor also lets the kernel release the locks taken through it, so unlockAll
  // is not needed first.
  ~PosixFile() override { ::close(fd_); }
  int nativeHandle() const override { return fd_; }

  // Keeps reading until n bytes have arrived or the file ends, so Ok with *got below n means end
  // of file. Reading 512 bytes at offset 0 of a 300-byte file gets 300, then 0, and answers Ok
  // with *got at 300. On an error *got still tells how many bytes came in before it.
  Status readAt(std::uint64_t off, void* buf, std::size_t n, std::size_t* got) override {
    std::size_t done = 0;
    auto* p = static_cast<char*>(buf);
    while (done < n) {
      ssize_t r = ::pread(fd_, p + done, n - done, static_cast<off_t>(off + done));
      if (r < 0) {
        // A signal interrupted the call before anything was read, so the same piece is asked for
        // again.
        if (errno == EINTR) continue;
        *got = done;
        return Status::fromErrno(errno, path_);
      }
      if (r == 0) break;
      done += static_cast<std::size_t>(r);
    }
    *got = done;
    return Status::Ok();
  }

  // pwrite may take only part of the data, so the loop goes on from done. If an error comes after
  // a part was written, that part stays in the file and the caller is not told its length.
  Status writeAt(std::uint64_t off, const void* buf, std::size_t n) override {
    if (!writable_) return Status(StatusCode::AccessDenied, path_ + ": opened read-only", EBADF);
    std::size_t done = 0;
    const auto* p = static_cast<const char*>(buf);
    while (done < n) {
      ssize_t r = ::pwrite(fd_, p + done, n - done, static_cast<off_t>(off + done));
      if (r < 0) {
        if (errno == EINTR) continue;
        return Status::fromErrno(errno, path_);
      }
      done += static_cast<std::size_t>(r);
    }
    return Status::Ok();
  }

  Status size(std::uint64_t* out) override {
    struct stat st;
    if (::fstat(fd_, &st) != 0) return Status::fromErrno(errno, path_);
    *out = static_cast<std::uint64_t>(st.st_size);
    return Status::Ok();
  }

  Status truncate(std::uint64_t len) override {
    if (::ftruncate(fd_, static_cast<off_t>(len)) != 0) return Status::fromErrno(errno, path_);
    return Status::Ok();
  }

  // fdatasync waits for the data and the metadata needed to read it back, such as a changed size,
  // but may leave out timestamps.
  Status sync() override {
    if (::fdatasync(fd_) != 0) return Status::fromErrno(errno, path_);
    return Status::Ok();
  }

  // Asks the kernel to start writing out dirty pages without waiting for them. The result is
  // dropped because this is only a head start: sync() is still what makes the data durable. Off
  // Linux it does nothing.
  void startSync() override {
#ifdef __linux__
    (void)::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
  }

  // Never waits: a range held in conflict by another open answers Locked at once, and retrying is
  // up to the caller.
  Status tryLock(std::uint64_t start, std::uint64_t len, LockKind kind) override {
    struct flock fl;
    // OFD lock calls require l_pid to be 0, which this clearing provides.
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = kind == LockKind::Shared ? F_RDLCK : F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(start);
    fl.l_len = static_cast<off_t>(len);
    // A shared lock needs a descriptor open for reading, an exclusive one a
    // descriptor open for writing; read-only opens take exclusive locks as
    // shared ones would fail with EBADF, so refuse them plainly.
    if (kind == LockKind::Exclusive && !writable_)
      return Status(StatusCode::AccessDenied, path_ + ": exclusive lock on a read-only open",
                    EBADF);
    if (::fcntl(fd_, F_OFD_SETLK, &fl) != 0) {
      // Saved first, because building the message strings may change errno.
      int err = errno;
      // POSIX lets a system report a conflicting lock with either of these values.
      if (err == EAGAIN || err == EACCES)
        return Status(StatusCode::Locked, path_ + " @" + std::to_string(start), err);
      return Status::fromErrno(err, path_);
    }
    // Locking a range again converts the kernel's lock and does not add a second one, so the old
    // entry goes first. Taking 100 to 109 as Shared and then as Exclusive leaves one Exclusive
    // entry.
    forget(start, len);
    held_.push_back({start, len, kind});
    return Status::Ok();
  }

  Status unlock(std::uint64_t start, std::uint64_t len) override {
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(start);
    fl.l_len = static_cast<off_t>(len);
    if (::fcntl(fd_, F_OFD_SETLK, &fl) != 0) return Status::fromErrno(errno, path_);
    // The entry is dropped only after the kernel has agreed, so a failed unlock stays listed in
    // held_.
    forget(start, len);
    return Status::Ok();
  }

  void unlockAll() override {
    // unlock() erases from held_ through forget(), which would invalidate the iterators of a loop
    // over held_ itself.
    auto copy = held_;
    for (const auto& r : copy) (void)unlock(r.start, r.len);
    // Also drops entries whose unlock failed.
    held_.clear();
  }

  // Returns the live list, which the next lock or unlock changes. Copy it before locking or
  // unlocking while walking it.
  const std::vector<LockRange>& held() const override {
    return held_;
  }
  FileId id() const override {
    return id_;
  }
  const std::string& path() const override {
    return path_;
  }
  bool writable() const override {
    return writable_;
  }

 private:
  // Drops the book entries inside [start, start+len): callers lock and unlock
  // the same ranges they took, so whole entries are enough.
  void forget(std::uint64_t start, std::uint64_t len) {
    held_.erase(std::remove_if(held_.begin(), held_.end(),
                               [&](const LockRange& r) {
                                 // forget(100, 10) drops entries covering 100 to 104 or 100 to
                                 // 109, but keeps one covering 95 to 104, which starts outside.
                                 return r.start >= start && r.start + r.len <= start + len;
                               }),
                held_.end());
  }

  int fd_;
  std::string path_;
  bool writable_;
  FileId id_;
  std::vector<LockRange> held_;
};

// Holds no fields of its own. The current directory and the environment it works with belong to
// the process, so a change to them is seen everywhere in it.
class PosixEnv final : public Env {
 public:
  Status open(const std::string& path, const OpenOptions& o, std::unique_ptr<File>* out) override {
    // Opening for writing also allows reading, which shared locks need. O_CLOEXEC keeps the
    // descriptor from leaking into programs launched by start().
    int flags = (o.write ? O_RDWR : O_RDONLY) | O_CLOEXEC;
    if (o.create) flags |= O_CREAT;
    if (o.truncate) flags |= O_TRUNC;
    // O_EXCL is defined only together with O_CREAT, so failIfExists without create has no effect.
    if (o.create && o.failIfExists) flags |= O_EXCL;
    // createMode matters only when a file is created, and the process umask may take bits away
    // from it.
    int fd = ::open(path.c_str(), flags, static_cast<mode_t>(o.createMode));
    if (fd < 0) return openError(errno, path);
    struct stat st;
    if (::fstat(fd, &st) != 0) {
      // close() may overwrite errno, so the cause is kept first.
      int err = errno;
      ::close(fd);
      return Status::fromErrno(err, path);
    }
    // The system lets a directory be opened read-only, so it has to be turned away here.
    if (S_ISDIR(st.st_mode)) {
      ::close(fd);
      return Status(StatusCode::AccessDenied, path + ": is a directory", EISDIR);
    }
    // Device and inode together name the file itself, so two paths or hard links to one file give
    // equal ids.
    FileId id{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    *out = std::make_unique<PosixFile>(fd, path, o.write, id);
    return Status::Ok();
  }

  bool exists(const std::string& path) override {
    struct stat st;
    // Follows links, so a link whose target is gone counts as not existing, as does a path that
    // cannot be examined.
    return ::stat(path.c_str(), &st) == 0;
  }

  Status remove(const std::string& path) override {
    // Only the name goes away at once. A file that is still open keeps its contents until the last
    // descriptor closes.
    if (::unlink(path.c_str()) != 0) return Status::fromErrno(errno, path);
    return Status::Ok();
  }

  Status rename(const std::string& from, const std::string& to) override {
    // Replaces an existing target in one step, which copyFileDurably relies on. Both names must be
    // on the same file system.
    if (::rename(from.c_str(), to.c_str()) != 0) return Status::fromErrno(errno, from);
    return Status::Ok();
  }

  Status appendLocked(const std::string& path, std::string_view data, int waitMs) override {
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0664);
    if (fd < 0) return openError(errno, path);
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    for (int waited = 0; waited < waitMs && ::fcntl(fd, F_OFD_SETLK, &fl) != 0; waited += 100)
      ::usleep(100000);
    Status st;
    std::size_t done = 0;
    while (done < data.size()) {
      ssize_t w = ::write(fd, data.data() + done, data.size() - done);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        st = w < 0 ? Status::fromErrno(errno, path)
                   : Status(StatusCode::IoError, path + ": nothing written", EIO);
        break;
      }
      done += static_cast<std::size_t>(w);
    }
    ::close(fd);
    return st;
  }

  // *out is reset before the call, so a failure leaves default values and nothing from an earlier
  // use.
  Status stat(const std::string& path, FileInfo* out, bool followLinks) override {
    *out = FileInfo{};
    struct stat st;
    // lstat describes the link itself, which is the only way to get FileKind::Link.
    int rc = followLinks ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
    if (rc != 0) return Status::fromErrno(errno, path);
    out->kind = kindOf(st.st_mode);
    out->id = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    out->size = static_cast<std::uint64_t>(st.st_size);
    // Widened before multiplying: 2 seconds and 5 nanoseconds give 2000000005.
    out->mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    // Keeps the set-user-ID, set-group-ID and sticky bits besides the permissions, and cuts off
    // the file type.
    out->mode = static_cast<unsigned>(st.st_mode & 07777);
    return Status::Ok();
  }

  Status setMode(const std::string& path, unsigned mode) override {
    if (::chmod(path.c_str(), static_cast<mode_t>(mode)) != 0)
      return Status::fromErrno(errno, path);
    return Status::Ok();
  }

  bool canWrite(const std::string& path) override { return ::access(path.c_str(), W_OK) == 0; }

  std::uint64_t freeDiskSpace(const std::string& dir) override {
    struct statvfs vfs;
    // An empty dir means the current directory. A failure answers 0, the same as a full disk.
    if (::statvfs(dir.empty() ? "." : dir.c_str(), &vfs) != 0) return 0;
    // f_bavail counts blocks open to ordinary users, in units of f_frsize: 1000 blocks of 4096
    // bytes give 4096000.
    return static_cast<std::uint64_t>(vfs.f_bavail) * static_cast<std::uint64_t>(vfs.f_frsize);
  }

  // Gives bare names without the directory in front, in whatever order the system returns them.
  // Sort them if order matters.
  Status listDir(const std::string& dir, std::vector<std::string>* names) override {
    names->clear();
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return Status::fromErrno(errno, dir);
    while (dirent* e = ::readdir(d)) {
      std::string n = e->d_name;
      if (n != "." && n != "..") names->push_back(std::move(n));
    }
    ::closedir(d);
    return Status::Ok();
  }

  Status makeDir(const std::string& path, unsigned mode) override {
    if (::mkdir(path.c_str(), static_cast<mode_t>(mode)) != 0)
      return Status::fromErrno(errno, path);
    return Status::Ok();
  }

  Status removeDir(const std::string& path) override {
    // rmdir removes only an empty directory.
    if (::rmdir(path.c_str()) != 0) return Status::fromErrno(errno, path);
    return Status::Ok();
  }

  std::string currentDir() override {
    char buf[4096];
    // Empty when the path does not fit the buffer or cannot be determined.
    return ::getcwd(buf, sizeof buf) ? buf : "";
  }

  Status changeDir(const std::string& dir) override {
    // Moves the whole process, all threads included, so relative paths in later calls resolve
    // against the new directory.
    if (::chdir(dir.c_str()) != 0) return Status::fromErrno(errno, dir);
    return Status::Ok();
  }

  Status start(const std::vector<std::string>& argv, const StartOptions& o,
               std::unique_ptr<Process>* out) override {
    return posix::startProcess(argv, o, out);
  }

  std::optional<std::string> variable(const std::string& name) override {
    const char* v = std::getenv(name.c_str());
    // An unset variable gives nullopt, while one set to nothing gives an empty string.
    if (!v) return std::nullopt;
    return std::string(v);
  }

  std::vector<std::string> variables() override {
    std::vector<std::string> out;
    // Each entry is a whole "NAME=value" string.
    for (char** e = environ; e && *e; ++e) out.emplace_back(*e);
    return out;
  }

  std::string hostName() override {
    char buf[256] = {};
    // The last byte stays zero, so the name is terminated even if it had to be cut.
    if (::gethostname(buf, sizeof buf - 1) != 0) return "";
    return buf;
  }

  std::string programPath() override {
    char exe[4096] = {};
    ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    // readlink adds no terminator, so the string is built from the returned length.
    return n < 0 ? "" : std::string(exe, static_cast<std::size_t>(n));
  }

  std::string systemName() override {
    struct utsname un;
    std::memset(&un, 0, sizeof un);
    ::uname(&un);
    return std::string(un.sysname) + " " + un.release;
  }

  std::string userName() override {
    if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name) return pw->pw_name;
    // A user without a password entry is named by the numeric ID.
    return std::to_string(::geteuid());
  }

  int processId() override { return static_cast<int>(::getpid()); }

  std::uint64_t freeMemory() override {
    struct sysinfo si;
    if (::sysinfo(&si) != 0) return 0;
    // freeram counts units of mem_unit bytes, so it is widened before multiplying.
    return static_cast<std::uint64_t>(si.freeram) * si.mem_unit;
  }

  std::int64_t nowSeconds() override { return static_cast<std::int64_t>(::time(nullptr)); }

  void today(int* y, int* m, int* d) override {
    // The date is in the local time zone. tm_year counts from 1900 and tm_mon from 0, hence the
    // corrections below.
    time_t t = ::time(nullptr);
    struct tm tmv;
    ::localtime_r(&t, &tmv);
    *y = tmv.tm_year + 1900;
    *m = tmv.tm_mon + 1;
    *d = tmv.tm_mday;
  }
};

}  // namespace

Env& Env::posix() {
  // Built on the first call, which the language makes thread-safe, and shared by all callers.
  static PosixEnv env;
  return env;
}

// Only makes up a name and creates nothing. Process 123456 asking first for "/tmp" and ".tmp" gets
// "/tmp/QV23456_0.tmp". The atomic counter gives threads different numbers.
std::string tempFileName(const std::string& dir, const std::string& ext) {
  static std::atomic<unsigned> counter{0};
  unsigned n = counter++;
  return dir + "/QV" + std::to_string(::getpid() % 100000) + "_" + std::to_string(n) + ext;
}

// Takes the path of a file and syncs the directory holding it, because a new or renamed entry is
// durable only once its directory is. Syncing the file alone does not promise that.
Status syncDirectoryOf(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Status::fromErrno(errno, dir);
  int rc = ::fsync(fd);
  int err = errno;
  ::close(fd);
  return rc == 0 ? Status::Ok() : Status::fromErrno(err, dir);
}

}  // namespace qv
