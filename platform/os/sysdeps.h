// The few C-library calls whose form differs between POSIX and Windows,
// for the platform layers that work on descriptors and names directly
// (the formula language's file functions, the whole-file helpers).
//
// Layer: platform/os, header only (the formula layer below Env uses it
// too). Descriptors are always opened in binary mode and are not inherited
// by started programs; a rename replaces an existing target on both
// systems; a wildcard pattern lists its matches with their directory.
//   kSeparators  isDirSeparator  openFd  localTime  renameOver  matchFiles  nameMatches  mtimeNs
//   processNumber
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#ifdef _WIN32
#include <io.h>
#include <process.h>
#include <windows.h>
#else
#include <fnmatch.h>
#include <glob.h>
#include <unistd.h>
#endif

namespace qv::sys {

// The characters that end a directory part of a path.
#ifdef _WIN32
inline constexpr const char* kSeparators = "/\\:";
#else
inline constexpr const char* kSeparators = "/";
#endif

// Whether a character ends a directory of a path ("/", and "\\" on Windows;
// never the drive's ":").
inline bool isDirSeparator(char c) {
#ifdef _WIN32
  return c == '/' || c == '\\';
#else
  return c == '/';
#endif
}

inline int openFd(const std::string& path, int flags, int mode = 0666) {
#ifdef _WIN32
  return ::_open(path.c_str(), flags | _O_BINARY | _O_NOINHERIT, mode & 0600);
#else
  return ::open(path.c_str(), flags | O_CLOEXEC, mode);
#endif
}

inline void localTime(std::time_t t, std::tm* out) {
#ifdef _WIN32
  ::localtime_s(out, &t);
#else
  ::localtime_r(&t, out);
#endif
}

// 0 on success, else -1 with errno set (as rename()).
inline int renameOver(const std::string& from, const std::string& to) {
#ifdef _WIN32
  if (::MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) return 0;
  errno = ::GetLastError() == ERROR_ACCESS_DENIED ? EACCES : ENOENT;
  return -1;
#else
  return std::rename(from.c_str(), to.c_str());
#endif
}

// The paths matching a wildcard pattern ("*" and "?" in its last name),
// each with the pattern's directory part, as glob() gives them: names
// beginning with "." only when `hidden` or when the pattern's name begins
// with one.
inline std::vector<std::string> matchFiles(const std::string& pattern, bool hidden) {
  std::vector<std::string> out;
#ifdef _WIN32
  std::size_t cut = pattern.find_last_of(kSeparators);
  std::string dir = cut == std::string::npos ? "" : pattern.substr(0, cut + 1);
  bool dots = hidden || pattern.compare(dir.size(), 1, ".") == 0;
  WIN32_FIND_DATAA fd;
  HANDLE h = ::FindFirstFileA(pattern.c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return out;
  do {
    std::string name = fd.cFileName;
    if (name[0] != '.' || dots) out.push_back(dir + name);
  } while (::FindNextFileA(h, &fd));
  ::FindClose(h);
#else
  glob_t g{};
  if (::glob(pattern.c_str(), hidden ? GLOB_PERIOD : 0, nullptr, &g) == 0) {
    for (std::size_t i = 0; i < g.gl_pathc; ++i) out.emplace_back(g.gl_pathv[i]);
  }
  globfree(&g);
#endif
  return out;
}

// Whether a file name matches a wildcard pattern: fnmatch() on POSIX (letters
// folded with foldCase); on Windows "*" and "?" with letters always compared
// without case, as the system compares file names.
inline bool nameMatches(const std::string& pattern, const std::string& name,
                        bool foldCase = false) {
#ifdef _WIN32
  (void)foldCase;
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  std::size_t p = 0, n = 0, star = std::string::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || lower(pattern[p]) == lower(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (star != std::string::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
#else
  return ::fnmatch(pattern.c_str(), name.c_str(), foldCase ? FNM_CASEFOLD : 0) == 0;
#endif
}

// A file's last change in nanoseconds since the epoch.
inline std::int64_t mtimeNs(const struct stat& st) {
#ifdef _WIN32
  return static_cast<std::int64_t>(st.st_mtime) * 1000000000;
#else
  return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
#endif
}

inline int processNumber() {
#ifdef _WIN32
  return ::_getpid();
#else
  return static_cast<int>(::getpid());
#endif
}

}  // namespace qv::sys
