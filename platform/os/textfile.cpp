// Whole-file reads, safe replacement by temp + fsync + rename, device names.
//
// Layer: platform/os. See textfile.h for the guarantees.
#include "platform/os/textfile.h"

#include <sys/stat.h>

#include "platform/os/sysdeps.h"

#include <cctype>
#include <cerrno>
#include <memory>

namespace qv {
namespace {

// The directory part without its separator: "/tmp/A.TXT" gives "/tmp", "/A.TXT" gives "/", and a
// bare "A.TXT" gives ".", so a name can always be appended to the result.
std::string dirOf(const std::string& path) {
  auto slash = path.find_last_of(sys::kSeparators);
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

#ifdef _WIN32
constexpr const char* kNullDevice = "NUL";
#else
constexpr const char* kNullDevice = "/dev/null";
#endif

}  // namespace

std::string devicePath(std::string_view name) {
  std::string n;
  for (char c : name)
    if (c != ' ') n += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The comparison uses the copy without spaces and in capitals, so " Nul " matches; any other
  // name is returned as it came, with its spaces and case.
  if (n == "NUL" || n == "NUL:") return kNullDevice;
  return std::string(name);
}

Status readWholeFile(Env& env, const std::string& path, std::string* out) {
  std::unique_ptr<File> f;
  QV_TRY(env.open(devicePath(path), OpenOptions{}, &f));
  std::uint64_t size = 0;
  QV_TRY(f->size(&size));
  out->assign(size, '\0');
  std::size_t got = 0;
  QV_TRY(f->readAt(0, out->data(), out->size(), &got));
  // The file may have shrunk since its size was asked; cutting to the bytes read keeps zero
  // padding out of the result.
  out->resize(got);
  return Status::Ok();
}

Status writeWholeFile(Env& env, const std::string& path, std::string_view data) {
  std::unique_ptr<File> f;
  OpenOptions o;
  o.write = o.create = o.truncate = true;
  QV_TRY(env.open(path, o, &f));
  Status st = f->writeAt(0, data.data(), data.size());
  if (st.ok()) return st;
  // The file is closed before it is removed, because Windows keeps the name of a deleted file
  // while a handle is open. The caller gets the write's error, not the removal's.
  f.reset();
  (void)env.remove(path);
  return st;
}

Status setSharedMode(const std::string& path) {
#ifdef _WIN32
  (void)path;  // the directory's permissions decide who may write
  return Status::Ok();
#else
  // The workstations' users share the data through their group, whatever
  // the creating process's umask would have left.
  if (::chmod(path.c_str(), 0664) != 0) return Status::fromErrno(errno, path);
  return Status::Ok();
#endif
}

Status replaceFile(Env& env, const std::string& pathIn, std::string_view data) {
  std::string path = devicePath(pathIn);
  // Stop here, or the rename below would aim at the device itself.
  if (path == kNullDevice) return Status::Ok();
  // The temporary sits in the target's own directory because a rename cannot cross file systems.
  std::string tmp = tempFileName(dirOf(path), ".TMP");
  Status st;
  {
    // This scope closes the temporary before its mode is set and it is renamed.
    std::unique_ptr<File> f;
    OpenOptions o;
    o.write = o.create = o.failIfExists = true;
    st = env.open(tmp, o, &f);
    // Nothing is removed on this path: a file already under that name belongs to someone else.
    if (!st.ok()) return st;
    st = f->writeAt(0, data.data(), data.size());
    // Synced before the rename, so that a crash cannot leave the final name on content that never
    // reached the disk.
    if (st.ok()) st = f->sync();
  }
  if (st.ok()) {
    struct stat old;
    // An existing file keeps its permissions; a new one gets the shared mode.
    if (::stat(path.c_str(), &old) == 0)
      (void)::chmod(tmp.c_str(), old.st_mode & 07777);
    else
      st = setSharedMode(tmp);
  }
  if (st.ok()) st = env.rename(tmp, path);
  if (!st.ok()) {
    (void)env.remove(tmp);
    return st;
  }
  (void)syncDirectoryOf(path);  // the rename itself made durable
  return Status::Ok();
}

FileStamp fileStamp(const std::string& path) {
  FileStamp s;
  struct stat st;
  // Any failure of stat, not just a missing file, gives the default stamp with exists false.
  if (::stat(path.c_str(), &st) != 0) return s;
  s.exists = true;
  s.id = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
  s.size = static_cast<std::uint64_t>(st.st_size);
  s.mtimeNs = sys::mtimeNs(st);
  return s;
}

Status createFresh(Env& env, const std::string& path, std::unique_ptr<File>* out) {
  FileInfo info;
  // Links are not followed here, so a link is itself removed and its target is left alone.
  if (env.stat(path, &info, false).ok() && info.kind != FileKind::Missing) {
    Status removed = env.remove(path);
    if (!removed.ok()) return removed;
  }
  OpenOptions o;
  // If another process makes the name again after the removal, the exclusive open fails instead of
  // using that file.
  o.write = o.create = o.failIfExists = true;
  o.createMode = 0664;
  return env.open(path, o, out);
}

}  // namespace qv
