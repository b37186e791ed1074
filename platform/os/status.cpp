// Status: errno mapping and text. Layer: platform/os.
#include "platform/os/status.h"

#include <cerrno>

namespace qv {

// An errno with no case of its own stays IoError, and so does 0, so call this just after a call
// has failed. EACCES, for example, becomes AccessDenied, which dosCode() turns into 5.
Status Status::fromErrno(int err, std::string_view what) {
  StatusCode c = StatusCode::IoError;
  switch (err) {
    case ENOENT:
      c = StatusCode::NotFound;
      break;
    case ENOTDIR:
      c = StatusCode::NoDirectory;
      break;
    case EMFILE:
    case ENFILE:
      c = StatusCode::TooManyFiles;
      break;
    case EACCES:
    case EPERM:
    case EROFS:
      c = StatusCode::AccessDenied;
      break;
    case EAGAIN:
    case EDEADLK:
      c = StatusCode::Locked;
      break;
    case ENOSPC:
#ifdef EDQUOT
    // Not every system defines EDQUOT, hence the guard; where it exists, a spent quota counts as a
    // full disk.
    case EDQUOT:
#endif
    case EFBIG:
      c = StatusCode::DiskFull;
      break;
    case EEXIST:
      c = StatusCode::Exists;
      break;
    case EINVAL:
    case ENAMETOOLONG:
      c = StatusCode::Invalid;
      break;
    default:
      break;
  }
  // The original errno travels with the kind, so sysErrno() can still tell ENOSPC from EFBIG after
  // both became DiskFull.
  return Status(c, std::string(what), err);
}

// Kinds without a number of their own (Corrupt, IoError, Invalid, Overflow) share 29, so the
// number cannot be mapped back to one kind.
int Status::dosCode() const {
  switch (code_) {
    case StatusCode::Ok:
      return 0;
    case StatusCode::NotFound:
      return 2;
    case StatusCode::NoDirectory:
      return 3;
    case StatusCode::TooManyFiles:
      return 4;
    case StatusCode::AccessDenied:
      return 5;
    case StatusCode::Locked:
      return 32;
    case StatusCode::DiskFull:
      return 39;
    case StatusCode::Exists:
      return 80;
    default:
      return 29;  // write/read fault
  }
}

const char* statusCodeName(StatusCode c) {
  // With no default case, a compiler's switch warning can point out a newly added kind that has no
  // text.
  switch (c) {
    case StatusCode::Ok:
      return "ok";
    case StatusCode::NotFound:
      return "not found";
    case StatusCode::NoDirectory:
      return "no directory";
    case StatusCode::TooManyFiles:
      return "too many open files";
    case StatusCode::AccessDenied:
      return "access denied";
    case StatusCode::Locked:
      return "locked";
    case StatusCode::Corrupt:
      return "corrupt";
    case StatusCode::IoError:
      return "I/O error";
    case StatusCode::DiskFull:
      return "disk full";
    case StatusCode::Invalid:
      return "invalid";
    case StatusCode::Overflow:
      return "overflow";
    case StatusCode::Exists:
      return "exists";
  }
  return "?";
}

std::string Status::toString() const {
  std::string s = statusCodeName(code_);
  // An empty detail leaves the bare kind, "locked" instead of "locked: ".
  if (!detail_.empty()) s += ": " + detail_;
  return s;
}

}  // namespace qv
