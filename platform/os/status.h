// Status: how platform/os and platform/table report an expected failure.
//
// Layer: platform/os. A Status is a value, never an exception: ok(), or one of
// a few kinds (not found, locked, corrupt, I/O, disk full ...) with the errno
// that caused it and a short technical detail. The wording shown to a user is
// the caller's business; dosCode() gives the DOS error number that the
// application's error messages and NETERR handling expect.
#pragma once

#include <string>
#include <string_view>

namespace qv {

enum class StatusCode {
  Ok,
  NotFound,      // file or record does not exist
  NoDirectory,   // a directory of the path is missing
  TooManyFiles,  // EMFILE / ENFILE
  AccessDenied,  // EACCES, EPERM, EROFS, or a write to a read-only open
  Locked,        // a lock or exclusive open held by another open file
  Corrupt,       // the file's contents break its format
  IoError,       // the system refused a read or write
  DiskFull,      // ENOSPC / EDQUOT / EFBIG
  Invalid,       // the caller asked for something impossible (bad argument)
  Overflow,      // a value does not fit its field
  Exists,        // creating a file that is there already
};

class Status {
 public:
  Status() = default;
  Status(StatusCode c, std::string detail, int sysErrno = 0)
      : code_(c), errno_(sysErrno), detail_(std::move(detail)) {}

  static Status Ok() { return Status(); }
  // Maps an errno value of a failed call on `what` (a path, usually).
  static Status fromErrno(int err, std::string_view what);

  bool ok() const { return code_ == StatusCode::Ok; }
  StatusCode code() const { return code_; }
  int sysErrno() const { return errno_; }
  const std::string& detail() const { return detail_; }
  bool is(StatusCode c) const { return code_ == c; }
  // DOS error number: 2 not found, 3 path not found, 4 too many open files,
  // 5 access denied, 32 sharing/lock violation, 39 disk full, 0 for ok.
  int dosCode() const;
  // "locked: TEST.DBF record 5" style text for logs and test failures.
  std::string toString() const;

 private:
  StatusCode code_ = StatusCode::Ok;
  int errno_ = 0;
  std::string detail_;
};

const char* statusCodeName(StatusCode c);

// Early return of a failed status from a function returning Status.
#define QV_TRY(expr)                 \
  do {                               \
    ::qv::Status qv_st_ = (expr);    \
    if (!qv_st_.ok()) return qv_st_; \
  } while (0)

}  // namespace qv
