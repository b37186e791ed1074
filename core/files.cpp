// File and directory operations (see files.h).
#include "core/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "core/exit_hook.h"
#include "core/paths.h"
#include "platform/table/table.h"
#include "platform/value/text.h"

namespace qv {
namespace {

int g_caseMode = 2;

bool statOf(std::string_view p, struct stat* st) {
  return !p.empty() && ::stat(std::string(p).c_str(), st) == 0;
}

std::vector<std::string>& dirStack() {
  static std::vector<std::string> s;
  return s;
}

std::string cwd() {
  char buf[4096];
  return getcwd(buf, sizeof buf) ? buf : "";
}

void listInto(const std::string& dir, std::vector<DirEntry>* out) {
  std::vector<DirEntry> files, dirs;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d)) {
      std::string n = e->d_name;
      if (n == "." || n == "..") continue;
      std::string full = h_AddPath(n, dir);
      struct stat st {};
      if (::lstat(full.c_str(), &st) != 0) continue;
      DirEntry de{full, static_cast<long long>(st.st_size), st.st_mtime,
                  S_ISDIR(st.st_mode) ? "D" : ""};
      (S_ISDIR(st.st_mode) ? dirs : files).push_back(std::move(de));
    }
    ::closedir(d);
  }
  auto byName = [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; };
  std::sort(files.begin(), files.end(), byName);
  std::sort(dirs.begin(), dirs.end(), byName);
  for (auto& f : files) out->push_back(std::move(f));
  for (auto& d : dirs) {
    std::string sub = d.name;
    out->push_back(std::move(d));
    listInto(sub, out);
  }
}

}  // namespace

int h_SetFileCase(std::optional<int> mode) {
  int old = g_caseMode;
  if (mode && *mode >= 0 && *mode <= 2) {
    g_caseMode = *mode;
    table::tableSettings().upperCaseNames = g_caseMode == 2;
  }
  return old;
}

std::string h_FdExist(std::string_view path) {
  struct stat st {};
  if (!statOf(path, &st)) return "";
  return S_ISDIR(st.st_mode) ? "D" : "F";
}

bool h_FileEx(std::string_view file) {
  return h_FdExist(file) == "F";
}
bool h_IsDir(std::string_view dir) {
  return h_FdExist(dir) == "D";
}

std::vector<DirEntry> h_Directory(std::string_view mask, std::string_view attr) {
  std::string dir = h_Path(mask);
  std::string pattern = mask.empty() || mask.back() == '/' ? std::string(1, '*') : h_FileName(mask);
  bool withDirs =
      attr.find('D') != std::string_view::npos || attr.find('d') != std::string_view::npos;
  std::vector<DirEntry> out;
  if (DIR* d = ::opendir(dir.empty() ? "." : dir.c_str())) {
    while (dirent* e = ::readdir(d)) {
      std::string n = e->d_name;
      if (n == "." || n == ".." || ::fnmatch(pattern.c_str(), n.c_str(), 0) != 0) continue;
      struct stat st {};
      if (::stat((dir + n).c_str(), &st) != 0) continue;
      bool isDir = S_ISDIR(st.st_mode);
      if (isDir && !withDirs) continue;
      out.push_back({n, static_cast<long long>(st.st_size), st.st_mtime, isDir ? "D" : ""});
    }
    ::closedir(d);
  }
  std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.name < b.name; });
  return out;
}

std::vector<DirEntry> h_DirRec(std::string_view dir) {
  std::vector<DirEntry> out;
  if (h_IsDir(dir)) listInto(h_CutSl(dir), &out);
  return out;
}

std::string h_FileOnPath(std::string_view file) {
  if (h_FileEx(file)) return std::string(file);
  if (file.find('/') != std::string_view::npos) return "";
  std::stringstream path(envValue("PATH"));
  std::string dir;
  while (std::getline(path, dir, ':')) {
    if (dir.empty()) continue;
    std::string full = h_AddPath(file, dir);
    if (h_FileEx(full)) return full;
  }
  return "";
}

bool h_Md(std::string_view path) {
  std::string p = h_CutSl(path);
  if (p.empty()) return false;
  for (std::size_t i = 1; i <= p.size(); ++i) {
    if (i == p.size() || p[i] == '/') {
      std::string part = p.substr(0, i);
      if (!h_IsDir(part)) {
        if (::mkdir(part.c_str(), kSystemDirMode) == 0) ::chmod(part.c_str(), kSystemDirMode);
      }
    }
  }
  return h_IsDir(p);
}

bool h_HfdAttrib(std::string_view path) {
  struct stat st {};
  if (!statOf(path, &st)) return false;
  mode_t want = (st.st_mode & 07777) | (S_ISDIR(st.st_mode) ? kSystemDirMode : kSystemFileMode);
  return (st.st_mode & 07777) == want || ::chmod(std::string(path).c_str(), want) == 0;
}

bool h_CopyFile(std::string_view from, std::string_view to) {
  FileCaseOff off;
  std::ifstream in(std::string(from), std::ios::binary);
  if (!in) return false;
  std::string tmp = std::string(to) + ".~cp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << in.rdbuf();
    out.flush();
    if (!out) {
      std::remove(tmp.c_str());
      return false;
    }
  }
  if (std::rename(tmp.c_str(), std::string(to).c_str()) != 0) {
    std::remove(tmp.c_str());
    return false;
  }
  ::chmod(std::string(to).c_str(), kSystemFileMode);
  return true;
}

bool h_DirChange(std::string_view dir) {
  return ::chdir(std::string(dir).c_str()) == 0;
}
bool h_DirRemove(std::string_view dir) {
  return ::rmdir(std::string(dir).c_str()) == 0;
}

bool h_PushD(std::string_view dir) {
  std::string here = cwd();
  if (!h_DirChange(dir)) return false;
  dirStack().push_back(here);
  return true;
}

bool h_PopD() {
  if (dirStack().empty()) return false;
  std::string back = dirStack().back();
  dirStack().pop_back();
  return h_DirChange(back);
}

int h_Chmod(std::string_view path, unsigned mode) {
  return ::chmod(std::string(path).c_str(), mode) == 0 ? 0 : -1;
}

int h_RAttrib(std::string_view path) {
  struct stat st {};
  return statOf(path, &st) ? static_cast<int>(st.st_mode & 07777) : -1;
}

std::string h_TrsfFname(std::string_view tmpl, const TemplateDefaults& d,
                        const std::vector<std::pair<std::string, std::string>>& pairs) {
  char yyyy[8], yy[4], mm[4];
  std::snprintf(yyyy, sizeof yyyy, "%04d", d.year % 10000);
  std::snprintf(yy, sizeof yy, "%02d", d.year % 100);
  std::snprintf(mm, sizeof mm, "%02d", d.month % 100);
  std::vector<std::pair<std::string, std::string>> subs = {{"cif", h_DelToDigit(d.fiscalCode)},
                                                           {"aaaa", yyyy},
                                                           {"aa", yy},
                                                           {"ll", mm},
                                                           {"ss", d.station}};
  for (const auto& [k, v] : pairs) {
    if (k.empty()) fatalExit(1, "parametru eronat in h_TrsfFname()");
    auto it = std::find_if(subs.begin(), subs.end(), [&](auto& s) { return s.first == k; });
    if (it != subs.end())
      it->second = v;
    else
      subs.emplace_back(k, v);
  }
  // Longest patterns first, so "aaaa" is not read as two "aa".
  std::stable_sort(subs.begin(), subs.end(),
                   [](auto& a, auto& b) { return a.first.size() > b.first.size(); });
  std::string out;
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
  std::size_t p = 0;
  while (p < text.size() && !std::isdigit(static_cast<unsigned char>(text[p]))) ++p;
  return std::string(text.substr(p));
}

std::string h_ProgType(std::string_view file) {
  std::ifstream in(std::string(file), std::ios::binary);
  if (!in) return "U";
  char buf[120] = {};
  in.read(buf, sizeof buf);
  std::string head(buf, static_cast<std::size_t>(in.gcount()));
  if (head.size() >= 4 && static_cast<unsigned char>(head[0]) == 127 &&
      head.compare(1, 3, "ELF") == 0)
    return "L";
  if (head.size() >= 2 && head.compare(0, 2, "MZ") == 0)
    return head.find("This program cannot be run in DOS mode") != std::string::npos ? "W" : "D";
  return "U";
}

std::vector<Printer> readPrinterList(std::string_view file) {
  std::vector<Printer> list;
  std::ifstream in{std::string(file)};
  if (!in) return list;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    std::vector<std::string> f(1);
    for (char c : line) {
      if (c == ';')
        f.emplace_back();
      else
        f.back() += c;
    }
    if (f.size() < 5) return {};
    list.push_back({trimBlanks(f[0]), trimBlanks(f[1]), trimBlanks(f[2]), trimBlanks(f[3]),
                    trimBlanks(f[4]) == "D"});
  }
  return list;
}

namespace {
std::optional<std::vector<Printer>>& runList() {
  static std::optional<std::vector<Printer>> l;
  return l;
}
}  // namespace

const std::vector<Printer>& runPrinters(std::string_view file) {
  if (!runList()) runList() = readPrinterList(file);
  return *runList();
}

void forgetRunPrinters() {
  runList().reset();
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
