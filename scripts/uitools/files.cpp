// Removing a directory tree; the program's name (see files.h).
#include "scripts/uitools/files.h"

#include <memory>
#include <vector>

#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/files.h"
#include "core/interaction.h"
#include "core/locks.h"
#include "core/paths.h"
#include "core/textutil.h"
#include "platform/os/build_kind.h"
#include "platform/os/env.h"
#include "platform/table/table.h"

namespace qv::scripts {

namespace {

// Deletes a directory tree depth first, and looks up a program's display name in the application
// table. deleteTree normalises the path, refuses it when holdsTheData finds the data directory in
// it, and only then hands it to removeDirectory, which calls itself for each subdirectory. Those
// checks have to come first, because the walk itself never asks where it is. programName stands
// apart: it reads the table found through the core's registry, read-only, and stops at the first
// matching record.
bool removeDirectory(Runtime& rt, Env& env, const std::string& dir) {
  std::vector<std::string> names;
  if (!env.listDir(dir, &names).ok()) return false;
  for (const std::string& n : names) {
    std::string path = dir + "/" + n;
    FileInfo st;
    // The false asks about the entry itself; followed, a link to a directory would answer isDir()
    // and the walk would enter it.
    if (!env.stat(path, &st, false).ok()) continue;  // gone meanwhile
    bool ok;
    if (st.isDir())
      ok = removeDirectory(rt, env, path);
    else if (st.kind == FileKind::Link)
      ok = env.remove(path).ok();  // the link only, never its target
    else {
      // A read-only file stands in the way of its erasing on Windows.
      if constexpr (sys::kWindowsBuild)
        if (!env.canWrite(path)) (void)env.setMode(path, st.mode | 0200);
      ok = h_SafeErase(rt, path);
    }
    if (!ok) return false;
  }
  return env.removeDir(dir).ok();
}

// Whether `dir` (absolute, no final separator) is the data directory or
// holds it: the root, the data directory itself and every folder above it.
bool holdsTheData(Runtime& rt, const std::string& dir) {
  const std::string data = h_AddSl(h_TruePath(
      h_AbsPath(coreState(rt).dataDir.empty() ? std::string(".") : coreState(rt).dataDir)));
  // Both sides end in a separator so that only whole folder names match: "/srv/data/" is no prefix
  // of "/srv/database/", though "/srv/data" would be one of "/srv/database".
  const std::string tree = h_AddSl(dir);
  return tree.size() <= 1 || data.compare(0, tree.size(), tree) == 0;
}

}  // namespace

bool deleteTree(Runtime& rt, const std::string& path) {
  if (trimBlanks(path).empty() || !h_PathValid(path)) return false;
  FileCaseOff off(rt);
  // "." and ".." resolved, so no spelling of a folder slips past the check.
  const std::string abs = h_AbsPath(path);
  // Resolving can turn a path that passed the first check into one that is not valid, as when its
  // "../" steps climb above the root.
  if (!h_PathValid(abs)) return false;
  std::string dir = h_CutSl(h_TruePath(abs));
  if (dir.empty()) return false;
  if (holdsTheData(rt, dir)) {
    showCoreMessage(rt, "X_DELTREE() -directorul contine baza de date: " + dir);
    return false;
  }
  Env& env = runEnv(rt);
  FileInfo st;
  if (!env.stat(dir, &st, false).ok()) return true;
  if (!st.isDir()) return false;
  return removeDirectory(rt, env, dir);
}

std::optional<std::string> programName(Runtime& rt, const std::string& program) {
  std::string self = program;
  if (self.empty()) {
    self = runEnv(rt).programPath();
    if (self.empty()) return std::nullopt;
  }
  // "/opt/qv/QBRANI32.EXE" gives "qbrani"; a name such as "123" has no leading letters and could
  // identify nothing, so it ends the search.
  std::string want = lowerAscii(h_LeftAlpha(h_FileName(self)));
  if (want.empty()) return std::nullopt;
  int slot = slotOf(rt, "apl");
  if (slot <= 0) return std::nullopt;
  // Slots count from 1 and the registry vector from 0; 0 means the alias has no table.
  const CatalogueEntry& e = coreState(rt).registry[static_cast<std::size_t>(slot - 1)];
  std::unique_ptr<table::Table> t;
  table::OpenMode mode;
  mode.readOnly = true;
  mode.settings = &runTableSettings(rt);
  if (!table::Table::open(runEnv(rt), table::tableFileName(*mode.settings, e.file, ".DBF"), mode,
                          nullptr, &t)
           .ok())
    return std::nullopt;
  int pCode = t->fieldPos(col::CODE), pExe = t->fieldPos(col::EXE_FILE),
      pName = t->fieldPos(col::NAME);
  std::optional<std::string> found;
  std::string appl = trimBlanks(rt.getVar("H_APPLCODE").str());
  // A table lacking one of the three columns is not scanned and gives nullopt.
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
