// Taking, restoring and dropping the update's snapshot.
#include "scripts/update/snapshot.h"

#include <algorithm>
#include <set>

#include "platform/os/file_copy.h"
#include "platform/os/textfile.h"
#include "platform/value/text.h"

namespace qv::scripts::update {

namespace {

constexpr std::string_view kHeader = "QVUPDSNAP 1";

// The regular files of a directory, by name.
Status regularFiles(Env& env, const std::string& dir, std::vector<std::string>* out) {
  out->clear();
  std::vector<std::string> names;
  QV_TRY(env.listDir(dir, &names));
  for (const std::string& n : names) {
    FileInfo info;
    if (env.stat(dir + n, &info, false).ok() && info.isFile()) out->push_back(n);
  }
  std::sort(out->begin(), out->end());
  return Status::Ok();
}

std::string copyDir(const std::string& snapDir, std::size_t i) {
  return snapDir + "D" + std::to_string(i + 1) + "/";
}

struct Manifest {
  std::vector<std::string> dirs;
  std::vector<std::vector<std::string>> files;
  std::set<std::string> keep;
};

bool parse(const std::string& text, Manifest* m) {
  std::vector<std::string> lines = splitAt(text, '\n');
  if (lines.empty() || lines[0] != kHeader) return false;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    if (l.empty()) continue;
    if (l.size() < 3 || l[1] != ' ') return false;
    std::string v = l.substr(2);
    if (l[0] == 'D') {
      m->dirs.push_back(v);
      m->files.emplace_back();
    } else if (l[0] == 'F' && !m->dirs.empty()) {
      m->files.back().push_back(v);
    } else if (l[0] == 'K') {
      m->keep.insert(v);
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

bool snapshotTaken(Env& env, const std::string& snapDir) {
  return env.exists(snapDir + kSnapshotMarker);
}

Status takeSnapshot(Env& env, const SnapshotPlan& plan, std::string* error) {
  error->clear();
  if (snapshotTaken(env, plan.snapDir)) {
    *error = "Exista deja o copie a bazei de date (update neterminat)!";
    return Status(StatusCode::Exists, plan.snapDir);
  }
  std::set<std::string> keep(plan.keep.begin(), plan.keep.end());
  std::string manifest = std::string(kHeader) + "\n";
  for (const std::string& k : plan.keep) manifest += "K " + k + "\n";
  std::vector<std::vector<std::string>> files(plan.dirs.size());
  std::uint64_t total = 0;
  for (std::size_t i = 0; i < plan.dirs.size(); ++i) {
    std::vector<std::string> all;
    QV_TRY(regularFiles(env, plan.dirs[i], &all));
    for (const std::string& n : all) {
      if (keep.count(plan.dirs[i] + n)) continue;
      FileInfo info;
      QV_TRY(env.stat(plan.dirs[i] + n, &info));
      total += info.size;
      files[i].push_back(n);
    }
  }
  (void)env.removeTree(plan.snapDir);  // a take that never finished
  QV_TRY(env.makeDirs(plan.snapDir));
  std::uint64_t margin = total / 20 + (1u << 20);
  if (env.freeDiskSpace(plan.snapDir) < total + margin) {
    (void)env.removeTree(plan.snapDir);
    *error = kSpaceError;
    return Status(StatusCode::DiskFull, plan.snapDir);
  }
  Status s = Status::Ok();
  for (std::size_t i = 0; i < plan.dirs.size() && s.ok(); ++i) {
    manifest += "D " + plan.dirs[i] + "\n";
    s = env.makeDir(copyDir(plan.snapDir, i), 0700);
    for (const std::string& n : files[i]) {
      if (!s.ok()) break;
      manifest += "F " + n + "\n";
      s = copyFileDurably(env, plan.dirs[i] + n, copyDir(plan.snapDir, i) + n);
    }
  }
  if (s.ok()) s = replaceFile(env, plan.snapDir + kSnapshotMarker, manifest);
  if (!s.ok()) {
    (void)env.removeTree(plan.snapDir);
    *error = s.is(StatusCode::DiskFull) ? kSpaceError
                                        : "Copia bazei de date nu poate fi facuta: " + s.detail();
  }
  return s;
}

Status restoreSnapshot(Env& env, const std::string& snapDir, bool* restored) {
  if (restored) *restored = false;
  std::string text;
  if (!snapshotTaken(env, snapDir)) {
    FileInfo info;
    if (env.stat(snapDir, &info).ok()) return env.removeTree(snapDir);
    return Status::Ok();
  }
  QV_TRY(readWholeFile(env, snapDir + kSnapshotMarker, &text));
  Manifest m;
  if (!parse(text, &m)) return Status(StatusCode::Corrupt, snapDir + kSnapshotMarker);
  for (std::size_t i = 0; i < m.dirs.size(); ++i) {
    const std::string& dir = m.dirs[i];
    std::set<std::string> kept(m.files[i].begin(), m.files[i].end());
    for (const std::string& n : m.files[i])
      QV_TRY(copyFileDurably(env, copyDir(snapDir, i) + n, dir + n));
    std::vector<std::string> now;
    QV_TRY(regularFiles(env, dir, &now));
    for (const std::string& n : now)
      if (!kept.count(n) && !m.keep.count(dir + n)) QV_TRY(env.remove(dir + n));
  }
  QV_TRY(env.remove(snapDir + kSnapshotMarker));
  if (restored) *restored = true;
  return env.removeTree(snapDir);
}

Status dropSnapshot(Env& env, const std::string& snapDir) {
  if (snapshotTaken(env, snapDir)) QV_TRY(env.remove(snapDir + kSnapshotMarker));
  FileInfo info;
  if (!env.stat(snapDir, &info).ok()) return Status::Ok();
  return env.removeTree(snapDir);
}

}  // namespace qv::scripts::update
