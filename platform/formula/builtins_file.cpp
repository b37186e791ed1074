// Built-in environment and file functions of the formula language.
//
// Layer: platform/formula. Files are reached by name relative to the
// current directory; handles are the operating system's descriptors, kept
// in a table of this Runtime so that only files opened here can be read,
// written or closed. FERROR() answers the last call's OS code (0 = ok).
// Deleting and renaming (FERASE, FRENAME) are for scripts only: stored
// formulas cannot reach them.
//   GETENV FILE FERASE FRENAME FCREATE FOPEN FREAD FREADSTR FWRITE FSEEK FCLOSE
//   FERROR MEMOREAD MEMOWRIT DIRECTORY
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <set>
#include <string>

#include "platform/formula/runtime_internal.h"
#include "platform/os/sysdeps.h"
#include "platform/value/text.h"

namespace qv {

namespace {

// The files opened through FOPEN/FCREATE by this Runtime.
struct FileTable {
  std::set<int> open;
  int lastError = 0;
  ~FileTable() {
    for (int fd : open) ::close(fd);
  }
};

FileTable& files(Runtime& rt) {
  return rt.ext<FileTable>();
}

std::string getenv_(std::string_view name) {
  const char* v = std::getenv(std::string(name).c_str());
  return v ? v : "";
}

bool file_(std::string_view pattern) {
  std::string p(pattern);
  if (p.empty()) return false;
  if (p.find_first_of("*?") == std::string::npos) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
  }
  return !sys::matchFiles(p, false).empty();
}

double ferase_(Runtime& rt, std::string_view name) {
  int r = ::unlink(std::string(name).c_str());
  files(rt).lastError = r == 0 ? 0 : errno;
  return r == 0 ? 0 : -1;
}

double frename_(Runtime& rt, std::string_view from, std::string_view to) {
  int r = sys::renameOver(std::string(from), std::string(to));
  files(rt).lastError = r == 0 ? 0 : errno;
  return r == 0 ? 0 : -1;
}

double track(Runtime& rt, int fd) {
  FileTable& t = files(rt);
  t.lastError = fd < 0 ? errno : 0;
  if (fd >= 0) t.open.insert(fd);
  return fd;
}

double fcreate_(Runtime& rt, std::string_view name, long attr) {
  (void)attr;
  return track(rt, sys::openFd(std::string(name), O_RDWR | O_CREAT | O_TRUNC));
}

double fopen_(Runtime& rt, std::string_view name, long mode) {
  int flags = (mode & 3) == 1 ? O_WRONLY : ((mode & 3) == 2 ? O_RDWR : O_RDONLY);
  return track(rt, sys::openFd(std::string(name), flags));
}

bool known(Runtime& rt, long fd) {
  FileTable& t = files(rt);
  if (t.open.count(static_cast<int>(fd))) return true;
  t.lastError = EBADF;
  return false;
}

// FREAD(h, @buffer, n): reads up to n bytes into buffer; the count read.
Value fread_(Runtime& rt, Args& a) {
  long fd = static_cast<long>(a[0].num());
  long n = static_cast<long>(a[2].num());
  if (!known(rt, fd) || n <= 0) return Value::num(0, 0, 0);
  std::string buf(static_cast<std::size_t>(std::min(n, 1L << 26)), '\0');
  ssize_t r = ::read(static_cast<int>(fd), buf.data(), buf.size());
  files(rt).lastError = r < 0 ? errno : 0;
  if (r < 0) r = 0;
  buf.resize(static_cast<std::size_t>(r));
  a.setRef(1, Value::chr(std::move(buf)));
  return Value::num(static_cast<double>(r), 0, 0);
}

std::string freadstr_(Runtime& rt, long fd, long n) {
  if (!known(rt, fd) || n <= 0) return "";
  std::string buf(static_cast<std::size_t>(std::min(n, 1L << 26)), '\0');
  ssize_t r = ::read(static_cast<int>(fd), buf.data(), buf.size());
  files(rt).lastError = r < 0 ? errno : 0;
  buf.resize(r < 0 ? 0 : static_cast<std::size_t>(r));
  std::size_t z = buf.find('\0');
  if (z != std::string::npos) buf.resize(z);
  return buf;
}

Value fwrite_(Runtime& rt, Args& a) {
  long fd = static_cast<long>(a[0].num());
  if (!known(rt, fd) || !a[1].isText()) return Value::num(0, 0, 0);
  const std::string& s = a[1].str();
  std::size_t n = s.size();
  if (a[2].isNum() && a[2].num() >= 0) n = std::min(n, static_cast<std::size_t>(a[2].num()));
  std::size_t done = 0;
  while (done < n) {
    ssize_t w = ::write(static_cast<int>(fd), s.data() + done, n - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      files(rt).lastError = errno;
      return Value::num(static_cast<double>(done), 0, 0);
    }
    done += static_cast<std::size_t>(w);
  }
  files(rt).lastError = 0;
  return Value::num(static_cast<double>(done), 0, 0);
}

double fseek_(Runtime& rt, long fd, double offset, long origin) {
  if (!known(rt, fd)) return 0;
  int whence = origin == 1 ? SEEK_CUR : (origin == 2 ? SEEK_END : SEEK_SET);
  off_t r = ::lseek(static_cast<int>(fd), static_cast<off_t>(offset), whence);
  files(rt).lastError = r < 0 ? errno : 0;
  return r < 0 ? 0 : static_cast<double>(r);
}

bool fclose_(Runtime& rt, long fd) {
  if (!known(rt, fd)) return false;
  FileTable& t = files(rt);
  t.open.erase(static_cast<int>(fd));
  int r = ::close(static_cast<int>(fd));
  t.lastError = r == 0 ? 0 : errno;
  return r == 0;
}

double ferror_(Runtime& rt) {
  return files(rt).lastError;
}

std::string memoread_(std::string_view name) {
  std::FILE* f = std::fopen(std::string(name).c_str(), "rb");
  if (!f) return "";
  std::string out;
  char buf[65536];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  std::fclose(f);
  return out;
}

// Writes the whole text to a temporary file beside the target and renames
// it over the target, so a failed write leaves the old file as it was.
bool memowrit_(std::string_view name, std::string_view text) {
  std::string target(name);
  std::string tmp = target + ".tmp" + std::to_string(sys::processNumber());
  int fd = sys::openFd(tmp, O_WRONLY | O_CREAT | O_TRUNC);
  if (fd < 0) return false;
  std::size_t done = 0;
  bool ok = true;
  while (done < text.size()) {
    ssize_t w = ::write(fd, text.data() + done, text.size() - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    done += static_cast<std::size_t>(w);
  }
  if (::close(fd) != 0) ok = false;
  if (ok && sys::renameOver(tmp, target) != 0) ok = false;
  if (!ok) ::unlink(tmp.c_str());
  return ok;
}

// DIRECTORY(pattern, attributes): {name, size, date, time, attributes} per
// file matching the pattern; directories only when attributes hold "D",
// hidden (dot) files only when they hold "H".
Value directory_(Runtime&, Args& a) {
  std::string pattern = a[0].isText() && !a[0].str().empty() ? a[0].str() : "*";
  if (!pattern.empty() && pattern.back() == '/') pattern += "*";
  std::string attrs = a[1].isText() ? upperAscii(a[1].str()) : "";
  bool dirs = attrs.find('D') != std::string::npos;
  bool hidden = attrs.find('H') != std::string::npos;
  std::vector<Value> out;
  for (const std::string& path : sys::matchFiles(pattern, hidden)) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) continue;
    bool isDir = S_ISDIR(st.st_mode);
    if (isDir && !dirs) continue;
    std::size_t slash = path.find_last_of(sys::kSeparators);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name == "." || name == "..") continue;
    std::tm tm{};
    std::time_t t = st.st_mtime;
    sys::localTime(t, &tm);
    char hms[16];
    std::snprintf(hms, sizeof hms, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
    std::string attr = isDir ? "D" : "";
    if (!name.empty() && name[0] == '.') attr += "H";
    out.push_back(
        Value::array({Value::chr(name), Value::num(static_cast<double>(st.st_size), 0, 0),
                      Value::date(Date::fromYmd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday)),
                      Value::chr(hms), Value::chr(attr)}));
  }
  return Value::array(std::move(out));
}

}  // namespace

void registerFileFunctions(Registry& reg) {
  reg.add("GETENV", &getenv_);
  reg.add("FILE", &file_);
  reg.add("FERASE", &ferase_).scriptsOnly();
  reg.add("FRENAME", &frename_).scriptsOnly();
  reg.add("FCREATE", &fcreate_);
  reg.add("FOPEN", &fopen_);
  reg.add("FREAD", &fread_, 3, 3);
  reg.add("FREADSTR", &freadstr_);
  reg.add("FWRITE", &fwrite_, 2, 3);
  reg.add("FSEEK", &fseek_);
  reg.add("FCLOSE", &fclose_);
  reg.add("FERROR", &ferror_);
  reg.add("MEMOREAD", &memoread_);
  reg.add("MEMOWRIT", &memowrit_);
  reg.add("DIRECTORY", &directory_, 0, 2);
}

}  // namespace qv
