// File and directory operations (see files.h).
#include "core/files.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <sstream>

#include "core/core_state.h"
#include "core/exit_hook.h"
#include "core/paths.h"
#include "platform/os/sysdeps.h"
#include "platform/os/textfile.h"
#include "platform/table/table.h"
#include "platform/value/text.h"

namespace qv {
namespace {

// The run's file-name case mode (an extension of its runtime).
struct FileCase {
  // Upper case is the starting mode, so the first h_SetFileCase call on a fresh runtime returns 2.
  int mode = 2;
};

// An empty path counts as absent and never reaches the Env.
bool statOf(Env& env, std::string_view p, FileInfo* st) {
  return !p.empty() && env.stat(std::string(p), st).ok();
}

// One stack serves the whole process, unlike the case mode and the printer list, which belong to a
// run.
std::vector<std::string>& dirStack() {
  static std::vector<std::string> s;
  return s;
}

// Integer division drops the fraction: 1999999999 ns gives 1 second.
std::time_t seconds(const FileInfo& st) {
  return static_cast<std::time_t>(st.mtimeNs / 1000000000);
}

// Appends to out without clearing it, so the recursion builds one flat list. An unreadable
// directory adds nothing, and entries whose stat fails are left out.
void listInto(Env& env, const std::string& dir, std::vector<DirEntry>* out) {
  std::vector<DirEntry> files, dirs;
  std::vector<std::string> names;
  if (env.listDir(dir, &names).ok()) {
    for (const std::string& n : names) {
      std::string full = h_AddPath(n, dir);
      FileInfo st;
      if (!env.stat(full, &st, false).ok()) continue;
      DirEntry de{full, static_cast<long long>(st.size), seconds(st), st.isDir() ? "D" : ""};
      (st.isDir() ? dirs : files).push_back(std::move(de));
    }
  }
  auto byName = [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; };
  std::sort(files.begin(), files.end(), byName);
  std::sort(dirs.begin(), dirs.end(), byName);
  for (auto& f : files) out->push_back(std::move(f));
  for (auto& d : dirs) {
    // The path is copied first because the entry is moved into out, and the recursion still needs
    // it afterwards.
    std::string sub = d.name;
    out->push_back(std::move(d));
    listInto(env, sub, out);
  }
}

}  // namespace

// Returns the mode in force before the call, which FileCaseOff keeps to restore later. No value,
// or one outside 0 to 2, changes nothing and so only asks for the mode.
int h_SetFileCase(Runtime& rt, std::optional<int> mode) {
  int& current = rt.ext<FileCase>().mode;
  int old = current;
  if (mode && *mode >= 0 && *mode <= 2) {
    current = *mode;
    // Modes 0 and 1 both clear the table flag; only 2 sets it.
    runTableSettings(rt).upperCaseNames = current == 2;
  }
  return old;
}

std::string h_FdExist(Env& env, std::string_view path) {
  FileInfo st;
  if (!statOf(env, path, &st)) return "";
  return st.isDir() ? "D" : "F";
}

bool h_FileEx(Env& env, std::string_view file) {
  return h_FdExist(env, file) == "F";
}
bool h_IsDir(Env& env, std::string_view dir) {
  return h_FdExist(env, dir) == "D";
}

std::vector<DirEntry> h_Directory(Env& env, std::string_view mask, std::string_view attr) {
  // The directory part is later joined to each name as dir + n, with no separator added, so it has
  // to keep its trailing slash. When it is empty, "." is listed and the bare names are used.
  std::string dir = h_Path(mask);
  // An empty mask or one ending in a slash, such as "dir/", lists everything.
  std::string pattern = mask.empty() || mask.back() == '/' ? std::string(1, '*') : h_FileName(mask);
  bool withDirs =
      attr.find('D') != std::string_view::npos || attr.find('d') != std::string_view::npos;
  std::vector<DirEntry> out;
  std::vector<std::string> names;
  if (env.listDir(dir.empty() ? "." : dir, &names).ok()) {
    for (const std::string& n : names) {
      if (!sys::nameMatches(pattern, n)) continue;
      FileInfo st;
      if (!env.stat(dir + n, &st).ok()) continue;
      bool isDir = st.isDir();
      if (isDir && !withDirs) continue;
      out.push_back({n, static_cast<long long>(st.size), seconds(st), isDir ? "D" : ""});
    }
  }
  std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.name < b.name; });
  return out;
}

std::vector<DirEntry> h_DirRec(Env& env, std::string_view dir) {
  std::vector<DirEntry> out;
  // The starting directory itself is not in the result; anything that is not a directory gives an
  // empty list.
  if (h_IsDir(env, dir)) listInto(env, h_CutSl(dir), &out);
  return out;
}

std::string h_FileOnPath(Env& env, std::string_view file) {
  if (h_FileEx(env, file)) return std::string(file);
  // A name with a slash states its own place, so PATH is not searched for it.
  if (file.find('/') != std::string_view::npos) return "";
  std::stringstream path(envValue("PATH"));
  std::string dir;
  while (std::getline(path, dir, ':')) {
    if (dir.empty()) continue;
    std::string full = h_AddPath(file, dir);
    // Existence as a non-directory is enough here; execute permission is not looked at.
    if (h_FileEx(env, full)) return full;
  }
  return "";
}

bool h_Md(Env& env, std::string_view path) {
  std::string p = h_CutSl(path);
  if (p.empty()) return false;
  // Creates the path one prefix at a time: "a/b/c" tries "a", "a/b", "a/b/c". Starting at 1 keeps
  // the leading slash of an absolute path from giving an empty prefix.
  for (std::size_t i = 1; i <= p.size(); ++i) {
    if (i == p.size() || p[i] == '/') {
      std::string part = p.substr(0, i);
      if (!h_IsDir(env, part)) {
        // The mode is set again after creation because the umask can strip bits: 0775 under 022
        // becomes 0755. Directories that already exist keep their mode.
        if (env.makeDir(part, kSystemDirMode).ok()) (void)env.setMode(part, kSystemDirMode);
      }
    }
  }
  // Single steps may fail unnoticed; what counts is whether the full path is a directory at the
  // end.
  return h_IsDir(env, p);
}

bool h_HfdAttrib(Env& env, std::string_view path) {
  FileInfo st;
  if (!statOf(env, path, &st)) return false;
  // Bits are only added, never taken away: a file at 0600 becomes 0664, one at 0700 becomes 0764.
  // When nothing is missing, setMode is not called.
  unsigned want = st.mode | (st.isDir() ? kSystemDirMode : kSystemFileMode);
  return st.mode == want || env.setMode(std::string(path), want).ok();
}

bool h_CopyFile(Env& env, std::string_view from, std::string_view to) {
  std::string data;
  if (!readWholeFile(env, std::string(from), &data).ok()) return false;
  // The copy is written beside the target and then renamed over it, so a failed read or write
  // leaves an existing target as it was.
  std::string tmp = std::string(to) + ".~cp";
  if (!writeWholeFile(env, tmp, data).ok()) return false;
  if (!env.rename(tmp, std::string(to)).ok()) {
    (void)env.remove(tmp);
    return false;
  }
  (void)env.setMode(std::string(to), kSystemFileMode);
  return true;
}

bool h_DirChange(Env& env, std::string_view dir) {
  return env.changeDir(std::string(dir)).ok();
}
bool h_DirRemove(Env& env, std::string_view dir) {
  return env.removeDir(std::string(dir)).ok();
}

bool h_PushD(Env& env, std::string_view dir) {
  // Taken before the change, and pushed only when the change worked, so a failed h_PushD needs no
  // h_PopD.
  std::string here = env.currentDir();
  if (!h_DirChange(env, dir)) return false;
  dirStack().push_back(here);
  return true;
}

bool h_PopD(Env& env) {
  if (dirStack().empty()) return false;
  std::string back = dirStack().back();
  // The entry is gone even when changing back to it fails.
  dirStack().pop_back();
  return h_DirChange(env, back);
}

int h_Chmod(Env& env, std::string_view path, unsigned mode) {
  return env.setMode(std::string(path), mode).ok() ? 0 : -1;
}

int h_RAttrib(Env& env, std::string_view path) {
  FileInfo st;
  return statOf(env, path, &st) ? static_cast<int>(st.mode) : -1;
}

std::string h_TrsfFname(std::string_view tmpl, const TemplateDefaults& d,
                        const std::vector<std::pair<std::string, std::string>>& pairs) {
  char yyyy[8], yy[4], mm[4];
  // The remainders keep the texts within their buffers: 2024 gives "2024" and "24", month 3 gives
  // "03".
  std::snprintf(yyyy, sizeof yyyy, "%04d", d.year % 10000);
  std::snprintf(yy, sizeof yy, "%02d", d.year % 100);
  std::snprintf(mm, sizeof mm, "%02d", d.month % 100);
  std::vector<std::pair<std::string, std::string>> subs = {{"cif", h_DelToDigit(d.fiscalCode)},
                                                           {"aaaa", yyyy},
                                                           {"aa", yy},
                                                           {"ll", mm},
                                                           {"ss", d.station}};
  for (const auto& [k, v] : pairs) {
    // An empty key would match at every position without moving i forward, and the loop below
    // would never finish.
    if (k.empty()) fatalExit(1, "parametru eronat in h_TrsfFname()");
    // A structured binding cannot be captured by a lambda before C++20, hence the plain reference.
    const std::string& key = k;
    // A known key replaces its value and a new one is added, so with duplicate pairs the last
    // wins.
    auto it = std::find_if(subs.begin(), subs.end(), [&](auto& s) { return s.first == key; });
    if (it != subs.end())
      it->second = v;
    else
      subs.emplace_back(k, v);
  }
  // Longest patterns first, so "aaaa" is not read as two "aa".
  std::stable_sort(subs.begin(), subs.end(),
                   [](auto& a, auto& b) { return a.first.size() > b.first.size(); });
  std::string out;
  // One pass from left to right; inserted values are not scanned again. Keys match inside words
  // too: with station "07", "class" becomes "cla07".
  for (std::size_t i = 0; i < tmpl.size();) {
    bool done = false;
    for (const auto& [k, v] : subs) {
      if (tmpl.compare(i, k.size(), k) == 0) {
        out += v;
        i += k.size();
        done = true;
        break;
      }
    }
    if (!done) out += tmpl[i++];
  }
  return out;
}

std::string h_DelToDigit(std::string_view text) {
  // Only the text before the first digit goes: "RO12A" gives "12A", and text without digits gives
  // "".
  std::size_t p = 0;
  while (p < text.size() && !std::isdigit(static_cast<unsigned char>(text[p]))) ++p;
  return std::string(text.substr(p));
}

std::string h_ProgType(Env& env, std::string_view file) {
  std::unique_ptr<File> in;
  if (!env.open(std::string(file), OpenOptions{}, &in).ok()) return "U";
  char buf[120] = {};
  std::size_t got = 0;
  // A failed read counts as an empty file and ends as "U".
  if (!in->readAt(0, buf, sizeof buf, &got).ok()) got = 0;
  // Built with an explicit length, since program headers hold zero bytes that would cut a C string
  // short.
  std::string head(buf, got);
  if (head.size() >= 4 && static_cast<unsigned char>(head[0]) == 127 &&
      head.compare(1, 3, "ELF") == 0)
    return "L";
  if (head.size() >= 2 && head.compare(0, 2, "MZ") == 0)
    return head.find("This program cannot be run in DOS mode") != std::string::npos ? "W" : "D";
  return "U";
}

std::vector<Printer> readPrinterList(Env& env, std::string_view file) {
  std::vector<Printer> list;
  std::string text;
  if (!readWholeFile(env, std::string(file), &text).ok()) return list;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    // Starts with one field and opens another at each semicolon, so "a;b;c;d;" has five fields,
    // the last one empty.
    std::vector<std::string> f(1);
    for (char c : line) {
      if (c == ';')
        f.emplace_back();
      else
        f.back() += c;
    }
    // One short line discards the printers already read as well; fields after the fifth are
    // ignored.
    if (f.size() < 5) return {};
    list.push_back({trimBlanks(f[0]), trimBlanks(f[1]), trimBlanks(f[2]), trimBlanks(f[3]),
                    trimBlanks(f[4]) == "D"});
  }
  return list;
}

namespace {
// The run's printer list, an extension of its runtime.
struct RunPrinters {
  // No value means not read yet; an empty list is a result and is not read again.
  std::optional<std::vector<Printer>> list;
};
}  // namespace

const std::vector<Printer>& runPrinters(Runtime& rt, std::string_view file) {
  std::optional<std::vector<Printer>>& l = rt.ext<RunPrinters>().list;
  // After the first call the file argument has no effect.
  if (!l) l = readPrinterList(runEnv(rt), file);
  return *l;
}

std::vector<std::string> getPrinterNames(const std::vector<Printer>& list, bool localOnly) {
  std::vector<std::string> out;
  for (const auto& p : list)
    if (!localOnly || p.local()) out.push_back(p.name);
  return out;
}

std::string getDefaultPrinter(const std::vector<Printer>& list) {
  for (const auto& p : list)
    if (p.isDefault) return p.name;
  return "";
}

}  // namespace qv
