// The POSIX Env: pread/pwrite files with OFD byte-range locks.
//
// Layer: platform/os. Sections: errno mapping for opens, PosixFile (I/O,
// locks, the held-range list), PosixEnv.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/os/env.h"

namespace qv {

Status File::readExact(std::uint64_t off, void* buf, std::size_t n) {
  std::size_t got = 0;
  QV_TRY(readAt(off, buf, n, &got));
  if (got != n)
    return Status(StatusCode::Corrupt, path() + ": short read at " + std::to_string(off));
  return Status::Ok();
}

namespace {

std::string parentDir(const std::string& path) {
  auto p = path.find_last_of('/');
  if (p == std::string::npos) return ".";
  if (p == 0) return "/";
  return path.substr(0, p);
}

Status openError(int err, const std::string& path) {
  if (err == ENOENT) {
    struct stat st;
    if (::stat(parentDir(path).c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
      return Status(StatusCode::NoDirectory, path, err);
  }
  return Status::fromErrno(err, path);
}

class PosixFile final : public File {
 public:
  PosixFile(int fd, std::string path, bool writable, FileId id)
      : fd_(fd), path_(std::move(path)), writable_(writable), id_(id) {}
  ~PosixFile() override { ::close(fd_); }
  int nativeHandle() const override { return fd_; }

  Status readAt(std::uint64_t off, void* buf, std::size_t n, std::size_t* got) override {
    std::size_t done = 0;
    auto* p = static_cast<char*>(buf);
    while (done < n) {
      ssize_t r = ::pread(fd_, p + done, n - done, static_cast<off_t>(off + done));
      if (r < 0) {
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

  Status sync() override {
    if (::fdatasync(fd_) != 0) return Status::fromErrno(errno, path_);
    return Status::Ok();
  }

  Status tryLock(std::uint64_t start, std::uint64_t len, LockKind kind) override {
    struct flock fl;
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
      int err = errno;
      if (err == EAGAIN || err == EACCES)
        return Status(StatusCode::Locked, path_ + " @" + std::to_string(start), err);
      return Status::fromErrno(err, path_);
    }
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
    forget(start, len);
    return Status::Ok();
  }

  void unlockAll() override {
    auto copy = held_;
    for (const auto& r : copy) (void)unlock(r.start, r.len);
    held_.clear();
  }

  const std::vector<LockRange>& held() const override { return held_; }
  FileId id() const override { return id_; }
  const std::string& path() const override { return path_; }
  bool writable() const override { return writable_; }

 private:
  // Drops the book entries inside [start, start+len): callers lock and unlock
  // the same ranges they took, so whole entries are enough.
  void forget(std::uint64_t start, std::uint64_t len) {
    held_.erase(std::remove_if(held_.begin(), held_.end(),
                               [&](const LockRange& r) {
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

class PosixEnv final : public Env {
 public:
  Status open(const std::string& path, const OpenOptions& o, std::unique_ptr<File>* out) override {
    int flags = (o.write ? O_RDWR : O_RDONLY) | O_CLOEXEC;
    if (o.create) flags |= O_CREAT;
    if (o.truncate) flags |= O_TRUNC;
    if (o.create && o.failIfExists) flags |= O_EXCL;
    int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) return openError(errno, path);
    struct stat st;
    if (::fstat(fd, &st) != 0) {
      int err = errno;
      ::close(fd);
      return Status::fromErrno(err, path);
    }
    if (S_ISDIR(st.st_mode)) {
      ::close(fd);
      return Status(StatusCode::AccessDenied, path + ": is a directory", EISDIR);
    }
    FileId id{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    *out = std::make_unique<PosixFile>(fd, path, o.write, id);
    return Status::Ok();
  }

  bool exists(const std::string& path) override {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
  }

  Status remove(const std::string& path) override {
    if (::unlink(path.c_str()) != 0) return Status::fromErrno(errno, path);
    return Status::Ok();
  }

  Status rename(const std::string& from, const std::string& to) override {
    if (::rename(from.c_str(), to.c_str()) != 0) return Status::fromErrno(errno, from);
    return Status::Ok();
  }

  std::int64_t nowSeconds() override { return static_cast<std::int64_t>(::time(nullptr)); }

  void today(int* y, int* m, int* d) override {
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
  static PosixEnv env;
  return env;
}

std::string tempFileName(const std::string& dir, const std::string& ext) {
  static std::atomic<unsigned> counter{0};
  unsigned n = counter++;
  return dir + "/QV" + std::to_string(::getpid() % 100000) + "_" + std::to_string(n) + ext;
}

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
