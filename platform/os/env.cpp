// The parts of Env built from its own calls: exact reads, whole directory
// paths and trees, a program run to its end.
//
// Layer: platform/os. These go through the virtual calls, so a test double
// sees (and may refuse) every step.
#include "platform/os/env.h"
#include "platform/os/sysdeps.h"

namespace qv {

Status File::readExact(std::uint64_t off, void* buf, std::size_t n) {
  std::size_t got = 0;
  QV_TRY(readAt(off, buf, n, &got));
  if (got != n)
    return Status(StatusCode::Corrupt, path() + ": short read at " + std::to_string(off));
  return Status::Ok();
}

Status Env::makeDirs(const std::string& path) {
  if (path.empty()) return Status(StatusCode::Invalid, "empty directory name");
  for (std::size_t i = 1; i <= path.size(); ++i) {
    if (i != path.size() && !sys::isDirSeparator(path[i])) continue;
    std::string part = path.substr(0, i);
    FileInfo fi;
    if (stat(part, &fi).ok() && fi.isDir()) continue;
    Status st = makeDir(part, 0777);
    if (st.is(StatusCode::Exists) && stat(part, &fi).ok() && fi.isDir()) continue;
    QV_TRY(st);
  }
  return Status::Ok();
}

Status Env::removeEntry(const std::string& path) {
  FileInfo fi;
  QV_TRY(stat(path, &fi, false));
  return fi.isDir() ? removeDir(path) : remove(path);
}

Status Env::removeTree(const std::string& path) {
  FileInfo fi;
  Status st = stat(path, &fi, false);
  if (st.is(StatusCode::NotFound)) return Status::Ok();
  QV_TRY(st);
  if (!fi.isDir()) return remove(path);
  std::vector<std::string> names;
  QV_TRY(listDir(path, &names));
  for (const std::string& n : names) QV_TRY(removeTree(path + "/" + n));
  return removeDir(path);
}

Status Env::run(const std::vector<std::string>& argv, ProcessEnd* end) {
  std::unique_ptr<Process> p;
  QV_TRY(start(argv, StartOptions{}, &p));
  return p->wait(end);
}

}  // namespace qv
