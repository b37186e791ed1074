// Removing a directory tree; the program's name (see files.h).
#include "scripts/uitools/files.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <vector>

#include "core/core_state.h"
#include "core/files.h"
#include "core/locks.h"
#include "core/paths.h"
#include "core/textutil.h"
#include "platform/os/env.h"
#include "platform/table/table.h"

namespace qv::scripts {

namespace {

// The names of a directory's entries except "." and ".."; nullopt when it
// cannot be read.
std::optional<std::vector<std::string>> entries(const std::string& dir) {
  std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(dir.c_str()), ::closedir);
  if (!d) return std::nullopt;
  std::vector<std::string> names;
  while (dirent* e = ::readdir(d.get())) {
    std::string n = e->d_name;
    if (n != "." && n != "..") names.push_back(std::move(n));
  }
  return names;
}

bool removeDirectory(Runtime& rt, const std::string& dir) {
  auto names = entries(dir);
  if (!names) return false;
  for (const std::string& n : *names) {
    std::string path = dir + "/" + n;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) continue;  // gone meanwhile
    bool ok;
    if (S_ISDIR(st.st_mode))
      ok = removeDirectory(rt, path);
    else if (S_ISLNK(st.st_mode))
      ok = ::unlink(path.c_str()) == 0;  // the link only, never its target
    else
      ok = h_SafeErase(rt, path);
    if (!ok) return false;
  }
  return ::rmdir(dir.c_str()) == 0;
}

}  // namespace

bool deleteTree(Runtime& rt, const std::string& path) {
  if (trimBlanks(path).empty() || !h_PathValid(path)) return false;
  FileCaseOff off;
  std::string dir = h_CutSl(h_AbsPath(path));
  if (dir.empty()) return false;
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0) return true;
  if (!S_ISDIR(st.st_mode)) return false;
  return removeDirectory(rt, dir);
}

std::optional<std::string> programName(Runtime& rt, const std::string& program) {
  std::string self = program;
  if (self.empty()) {
    char buf[4096];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return std::nullopt;
    self.assign(buf, static_cast<std::size_t>(n));
  }
  std::string want = lowerAscii(h_LeftAlpha(h_FileName(self)));
  if (want.empty()) return std::nullopt;
  int slot = slotOf(rt, "apl");
  if (slot <= 0) return std::nullopt;
  const CatalogueEntry& e = coreState(rt).registry[static_cast<std::size_t>(slot - 1)];
  std::unique_ptr<table::Table> t;
  table::OpenMode mode;
  mode.readOnly = true;
  if (!table::Table::open(Env::posix(), table::tableFileName(e.file, ".DBF"), mode, nullptr, &t)
           .ok())
    return std::nullopt;
  int pCode = t->fieldPos("CODE"), pExe = t->fieldPos("EXE_FILE"), pName = t->fieldPos("NAME");
  std::optional<std::string> found;
  std::string appl = trimBlanks(rt.getVar("H_APPLCODE").str());
  if (pCode > 0 && pExe > 0 && pName > 0) {
    for (Status st = t->goTop(); st.ok() && !t->eof() && !found; st = t->skip(1)) {
      if (t->deleted() || trimBlanks(t->get(pCode).str()) != appl) continue;
      std::string exe = lowerAscii(h_LeftAlpha(trimBlanks(t->get(pExe).str())));
      if (!exe.empty() && exe == want) found = trimBlanks(t->get(pName).str());
    }
  }
  (void)t->close();
  return found;
}

}  // namespace qv::scripts
