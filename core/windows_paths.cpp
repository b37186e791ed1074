// The path rules of the Windows edition (see windows_paths.h).
#include "core/windows_paths.h"

#include <algorithm>
#include <vector>

#include "platform/value/text.h"

namespace qv {
namespace {

// Takes Windows path texts apart by drive, share and names, and judges or rebuilds them without
// touching a disk. winAbsPath puts the missing drive and directory in front, taking both from the
// WindowsDrives it is given. winTruePath builds on that result, has winPathValid check it, then
// resolves the names below the root. Validation of drive and share paths ends in the same walk
// over the names, validBody. No state is kept between calls.
bool isSep(char c) {
  return c == '\\' || c == '/';
}

bool isDriveLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool hasDrive(std::string_view p) {
  return p.size() >= 2 && isDriveLetter(p[0]) && p[1] == ':';
}

bool isShare(std::string_view p) {
  return p.size() >= 2 && isSep(p[0]) && isSep(p[1]);
}

// The names between separators (empty ones included).
std::vector<std::string> names(std::string_view s) {
  // Starting with one empty name keeps out.back() valid and makes a trailing separator show as an
  // empty last name: "a\" gives "a" and "".
  std::vector<std::string> out(1);
  for (char c : s) {
    if (isSep(c))
      out.emplace_back();
    else
      out.back() += c;
  }
  return out;
}

// A path below a root or a current directory: names, "." and "..", a
// trailing separator allowed. absolute: ".." may not climb above the root.
bool validBody(std::string_view body, bool absolute, bool wild, int* depth) {
  // d is the net depth. In the absolute "a\..\.." it goes 1, 0, -1 and the path is refused; the
  // relative "..\x" goes -1, 0 and passes with depth 0.
  int d = 0;
  if (body.empty()) {
    *depth = 0;
    return true;
  }
  const std::vector<std::string> parts = names(body);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string& n = parts[i];
    const bool last = i + 1 == parts.size();
    // An empty name is accepted only at the end, where it stands for a trailing separator;
    // elsewhere it means two separators in a row.
    if (n.empty()) {
      if (last) break;
      return false;
    }
    if (n == "..") {
      if (--d < 0 && absolute) return false;
      continue;
    }
    if (n == ".") continue;
    for (char c : n)
      if (c == ':' || ((c == '*' || c == '?') && !(wild && last))) return false;
    ++d;
  }
  *depth = d;
  return true;
}

std::string upperDrive(char letter) {
  return std::string(1, upperAscii(letter)) + ":";
}

// The drive's current directory with no separator at either end.
std::string directoryOf(const WindowsDrives& drives, char letter) {
  // Without a directoryOf callback the drive counts as being at its root.
  std::string d = drives.directoryOf ? drives.directoryOf(upperAscii(letter)) : std::string();
  // Slashes are turned first because the trim below is given only the backslash.
  for (char& c : d)
    if (c == '/') c = kWinPathSep;
  return trimBlanks(d, "\\");
}

}  // namespace

std::string winCurDrive(const WindowsDrives& drives) {
  return upperDrive(drives.current);
}

std::string winDrive(std::string_view path) {
  const std::string_view t = trimView(path);
  return hasDrive(t) ? std::string(t.substr(0, 2)) : std::string();
}

bool winResource(std::string_view path) {
  return isShare(path) && winPathValid(path);
}

bool winPathValid(std::string_view path, int* depth, std::string_view options) {
  int d = 0;
  // Set before any return, so a refused path, a bare drive and a bare server all leave 0.
  if (depth) *depth = 0;
  if (path.empty()) return false;
  const bool wild =
      options.find('G') != std::string_view::npos || options.find('g') != std::string_view::npos;
  if (isShare(path)) {
    // Server, then optionally a separator, a share name and an absolute path.
    std::string_view rest = path.substr(2);
    std::size_t cut = 0;
    while (cut < rest.size() && !isSep(rest[cut])) ++cut;
    const std::string_view server = rest.substr(0, cut);
    if (server.empty() || server.find_first_of(":*?") != std::string_view::npos) return false;
    if (cut == rest.size()) return true;
    rest = rest.substr(cut + 1);
    if (rest.empty()) return true;
    cut = 0;
    while (cut < rest.size() && !isSep(rest[cut])) ++cut;
    const std::string_view share = rest.substr(0, cut);
    if (share.empty() || share.find_first_of(":*?") != std::string_view::npos) return false;
    if (cut == rest.size()) return true;
    if (!validBody(rest.substr(cut + 1), true, wild, &d)) return false;
    if (depth) *depth = d;
    return true;
  }
  std::string_view body = path;
  if (hasDrive(body)) {
    body.remove_prefix(2);
    // A bare drive is valid, and returning here also protects body[0] below from an empty text.
    if (body.empty()) return true;
  }
  const bool absolute = isSep(body[0]);
  if (absolute) body.remove_prefix(1);
  if (!validBody(body, absolute, wild, &d)) return false;
  if (depth) *depth = d;
  return true;
}

bool winValFName(std::string_view name) {
  return !name.empty() && name.find_first_of("\\/*?:") == std::string_view::npos;
}

std::string winAbsPath(std::string_view path, const WindowsDrives& drives) {
  if (isShare(path)) return std::string(path);
  std::string_view rest = path;
  char letter = drives.current;
  if (hasDrive(rest)) {
    letter = rest[0];
    rest.remove_prefix(2);
  }
  const std::string drive = upperDrive(letter);
  // An absolute path needs only the drive in front; the drive's current directory plays no part.
  if (!rest.empty() && isSep(rest[0])) return drive + std::string(rest);
  const std::string dir = directoryOf(drives, letter);
  std::string out = drive + kWinPathSep;
  // An empty directory adds nothing, so "D:nume.dbf" at the root gives "D:\nume.dbf" with one
  // separator. With directory LUCRU\A, "E:x" gives "E:\LUCRU\A\x".
  if (!dir.empty()) out += dir + kWinPathSep;
  return out + std::string(rest);
}

std::string winTruePath(std::string_view path, const WindowsDrives& drives) {
  const std::string abs = winAbsPath(path, drives);
  // Option "G" lets a wild card in the last name pass through.
  if (!winPathValid(abs, nullptr, "G")) return std::string();
  // The root that ".." may not climb above: "X:" or "\\server\share".
  std::string root;
  std::string_view body = abs;
  if (isShare(abs)) {
    std::size_t seps = 0, i = 2;
    // Starts after the two leading separators and stops at the second one found, so
    // "\\srv\share\a" splits into "\\srv\share" and "\a". With a server alone the whole text is
    // the root.
    for (; i < abs.size(); ++i)
      if (isSep(abs[i]) && ++seps == 2) break;
    root = abs.substr(0, i);
    body = std::string_view(abs).substr(std::min(i, abs.size()));
  } else {
    root = abs.substr(0, 2);
    body = std::string_view(abs).substr(2);
  }
  std::vector<std::string> kept;
  for (const std::string& n : names(body)) {
    if (n.empty() || n == ".") continue;
    if (n == "..") {
      if (kept.empty()) return std::string();
      kept.pop_back();
      continue;
    }
    kept.push_back(n);
  }
  std::string out = root;
  for (const std::string& n : kept) out += kWinPathSep + n;
  // "C:\DATE\.." leaves only "C:", which would mean the drive's current directory, so the
  // separator is added to name the root.
  if (out.size() == 2 && hasDrive(out))
    out += kWinPathSep;
  else if (!kept.empty() && !body.empty() && isSep(body.back()))
    out += kWinPathSep;
  return out;
}

}  // namespace qv
