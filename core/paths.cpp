// Path conventions (see paths.h).
#include "core/paths.h"

#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

#include "core/exit_hook.h"
#include "platform/os/env.h"
#include "platform/value/text.h"

namespace qv {
namespace {

// Rewrites path text between the forms the system uses: a leading %NAME% prefix, either separator,
// drive letters, and absolute or resolved paths. Prefixed paths go through replacePrefix and
// mapPath, which either end the run or hand the error text back. h_StPath first makes a path
// absolute with "/" and then looks for a drive directory, while localFromStationPath goes the
// other way. The helpers that join and split paths know only "/", so text with backslashes must be
// converted before it reaches them. Nothing is cached: the environment is read again on each call.
bool isSep(char c) {
  return c == '/' || c == '\\';
}

// Replaces a leading %NAME%; false (and *why) when it cannot.
bool replacePrefix(std::string_view path, std::string* out, std::string* why, bool soft) {
  *out = std::string(path);
  // Only a "%" in first place starts a prefix; one further on is ordinary text.
  if (path.empty() || path[0] != '%') return true;
  // Without a closing "%" the name takes the whole remainder, and the check below returns before
  // end + 1 could wrap round to 0.
  std::size_t end = path.find('%', 1);
  std::string name(
      path.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1));
  if (end == std::string_view::npos || !h_ValEnvName(name)) {
    *why = std::string(soft ? "V" : "v") + "ariabila de mediu incorecta la mapare: %" + name + "%";
    return false;
  }
  std::string value = envValue(name.c_str());
  // envValue trims blanks, so a variable holding only blanks counts as undefined.
  if (value.empty()) {
    *why = std::string(soft ? "V" : "v") + "ariabila de mediu: " + name + " nu este definita !";
    return false;
  }
  std::string_view rest = path.substr(end + 1);
  // Drops one separator when both sides have one: "/srv/x/" and "/firma" give "/srv/x/firma". None
  // is added when both lack it.
  if (!rest.empty() && isSep(rest[0]) && isSep(value.back())) rest.remove_prefix(1);
  *out = value + std::string(rest);
  return true;
}

std::string mapPath(std::string_view path, bool soft, std::string* error) {
  std::string out, why;
  if (replacePrefix(path, &out, &why, soft)) return out;
  if (!soft) fatalExit(1, why);
  if (error) *error = why;
  return std::string(path);
}

}  // namespace

std::string envValue(const char* name) {
  // The installation's settings are the process's own environment, the same
  // for every run of the process: read through the process-wide Env.
  std::optional<std::string> v = Env::posix().variable(name);
  return v ? rtrimBlanks(*v, " \t") : std::string();
}

std::string h_MapPath(std::string_view path, bool soft, std::string* error) {
  return mapPath(path, soft, error);
}

std::string h_OsPath(std::string_view path, bool soft, std::string* error) {
  std::string out = mapPath(path, soft, error);
  // Runs after the substitution, so backslashes inside the variable's value are converted too.
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

std::string h_TrPath(std::string_view path, std::string_view target) {
  std::string out(path);
  if (target.empty() || target == "L" || target == "l") {
    std::replace(out.begin(), out.end(), '\\', '/');
  } else if (target == "W" || target == "w") {
    std::replace(out.begin(), out.end(), '/', '\\');
  } else {
    fatalExit(1, "h_TrPath() -targetOS -parametru eronat !");
  }
  return out;
}

namespace {
// {letter + ":", directory} for every drive variable that is set, longest first.
std::vector<std::pair<std::string, std::string>> driveMappings() {
  std::vector<std::pair<std::string, std::string>> maps;
  for (char c = 'A'; c <= 'Z'; ++c) {
    char name[2] = {c, 0};
    std::string v = envValue(name);
    // Directories are stored with "/" because h_StPath compares them with a path already in that
    // form.
    if (!v.empty()) maps.emplace_back(std::string(1, c) + ":", h_TrPath(v, "L"));
  }
  // h_StPath takes the first match, so a nested directory has to come before its parent.
  // Directories of equal length keep the A to Z order.
  std::stable_sort(maps.begin(), maps.end(),
                   [](const auto& a, const auto& b) { return a.second.size() > b.second.size(); });
  return maps;
}

bool stosIsLinux() {
  std::string s = upperAscii(envValue("H_STOS"));
  // Only the first three letters count, in either case; an unset variable gives false, which
  // selects backslashes.
  return s.rfind("LIN", 0) == 0;
}
}  // namespace

std::string h_StPath(std::string_view path) {
  // Separators are converted first because h_AbsPath recognises only a leading "/"; "\srv" would
  // otherwise be joined to the current directory.
  std::string p = h_AbsPath(h_TrPath(path, "L"));
  for (const auto& [drive, dir] : driveMappings()) {
    // A trailing separator must go, or the boundary test below would look one character too far.
    std::string d = h_CutSl(dir);
    if (d.empty()) continue;
    // The match must end at a component boundary: for "/srv" the next character in "/srv/a" is
    // "/", while in "/srvx" it is "x" and the drive is skipped.
    if (p.compare(0, d.size(), d) == 0 && (p.size() == d.size() || p[d.size()] == '/')) {
      p = drive + p.substr(d.size());
      break;
    }
  }
  return h_TrPath(p, stosIsLinux() ? "L" : "W");
}

std::string localFromStationPath(std::string_view winPath) {
  // A path with no drive letter gets only its separators changed.
  if (winPath.size() < 2 || winPath[1] != ':') return h_TrPath(winPath, "L");
  char name[2] = {upperAscii(winPath[0]), 0};
  std::string dir = envValue(name);
  if (dir.empty()) return "";
  // The part after the colon brings its own separator, so the directory's is cut: "/srv/data" +
  // "/a.txt".
  return h_CutSl(h_TrPath(dir, "L")) + h_TrPath(winPath.substr(2), "L");
}

// An empty path becomes "/", so callers that mean "no directory" must test for that first, as
// h_AddPath does.
std::string h_AddSl(std::string_view path) {
  std::string p(path);
  if (p.empty() || p.back() != kOsPathSep) p += kOsPathSep;
  return p;
}

// Removes all trailing separators but keeps a lone "/", so the root does not turn into an empty
// path.
std::string h_CutSl(std::string_view path) {
  std::string p(path);
  while (p.size() > 1 && p.back() == kOsPathSep) p.pop_back();
  return p;
}

// An absolute file wins over dir, and slash applies to whichever result was chosen. An empty file
// with a directory gives the directory with its separator.
std::string h_AddPath(std::string_view file, std::string_view dir, bool slash) {
  std::string out;
  if (!file.empty() && file[0] == kOsPathSep) {
    out = std::string(file);
  } else if (dir.empty()) {
    out = std::string(file);
  } else {
    out = h_AddSl(dir) + std::string(file);
  }
  return slash ? h_AddSl(out) : out;
}

// "." and ".." are left in place here; h_TruePath resolves them. An empty path gives the current
// directory with a trailing separator.
std::string h_AbsPath(std::string_view path) {
  if (!path.empty() && path[0] == kOsPathSep) return std::string(path);
  // The working directory is the process's own, the same for every run.
  std::string cwd = Env::posix().currentDir();
  if (cwd.empty()) cwd = "/";
  return path.empty() ? h_AddSl(cwd) : h_AddSl(cwd) + std::string(path);
}

bool h_PathValid(std::string_view path, int* depth, std::string_view options) {
  int d = 0;
  // Set before any check, so an invalid path leaves 0 rather than a partial count.
  if (depth) *depth = 0;
  if (path.empty()) return false;
  bool absolute = path[0] == '/';
  std::string_view body = absolute ? path.substr(1) : path;
  // Only "/" itself gets here with nothing left, and it is valid at depth 0.
  if (body.empty()) return absolute;
  std::vector<std::string> parts = splitAt(body, '/');
  bool wild =
      options.find('G') != std::string_view::npos || options.find('g') != std::string_view::npos;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string& c = parts[i];
    bool last = i + 1 == parts.size();
    if (c.empty()) {
      if (last) break;  // a trailing separator
      return false;     // separators in a row
    }
    if (c == "..") {
      --d;
      // An absolute path may not rise above the root even for one step, whereas a relative one may
      // go negative: "../x" counts -1 + 1 = 0.
      if (absolute && d < 0) return false;
      continue;
    }
    if (c == ".") continue;
    for (char ch : c) {
      if (ch == '\\' || ch == '/') return false;
      if ((ch == '*' || ch == '?') && !(wild && last)) return false;
    }
    ++d;
  }
  if (depth) *depth = d;
  return true;
}

std::string h_TruePath(std::string_view path) {
  std::string abs = h_AbsPath(path);
  // Checked before resolving, so the loop below meets no ".." that climbs past the root.
  if (!h_PathValid(abs, nullptr, "G")) fatalExit(2, "Catalog eronat " + std::string(path) + " ! ");
  std::vector<std::string> kept;
  for (const std::string& c : splitAt(std::string_view(abs).substr(1), '/')) {
    if (c.empty() || c == ".") continue;
    if (c == "..") {
      if (!kept.empty()) kept.pop_back();
      continue;
    }
    kept.push_back(c);
  }
  std::string out;
  for (const std::string& c : kept) out += "/" + c;
  // Everything cancelled out, as in "/a/..", which leaves the root.
  if (out.empty()) out = "/";
  // The loop dropped the empty last component, so the trailing separator of the input is put back
  // here.
  if (abs.size() > 1 && abs.back() == '/' && out != "/") out += '/';
  return out;
}

std::string h_Path(std::string_view path) {
  std::size_t p = path.find_last_of('/');
  return p == std::string_view::npos ? std::string() : std::string(path.substr(0, p + 1));
}

std::string h_FileName(std::string_view path) {
  std::size_t p = path.find_last_of('/');
  return std::string(p == std::string_view::npos ? path : path.substr(p + 1));
}

// Cuts at the last dot only: "c.tar.gz" gives "c.tar", and ".profile" gives an empty name.
std::string h_FileFName(std::string_view path) {
  std::string name = h_FileName(path);
  std::size_t dot = name.find_last_of('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string h_FileExt(std::string_view path) {
  std::string name = h_FileName(path);
  std::size_t dot = name.find_last_of('.');
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

bool h_ValFName(std::string_view name) {
  return !name.empty() && name.find_first_of("\\/*?") == std::string_view::npos;
}

bool isSafeFileName(std::string_view name) {
  if (!h_ValFName(name) || name.size() > 255 || name == "." || name == "..") return false;
  for (char c : name)
    if (static_cast<unsigned char>(c) < 32 || c == 127 || c == ':') return false;
  // Device names are compared up to the first dot, in upper case and without trailing blanks, so
  // "nul.txt" and "aux " are both caught.
  std::string base = upperAscii(name.substr(0, name.find('.')));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  for (const char* device : {"CON", "PRN", "AUX", "NUL", "CLOCK$"})
    if (base == device) return false;
  // Exactly one digit from 1 to 9 may follow: "COM9" is refused, while "COM0" and "COM10" pass.
  bool numbered = base.size() == 4 && (base.rfind("COM", 0) == 0 || base.rfind("LPT", 0) == 0) &&
                  base[3] >= '1' && base[3] <= '9';
  return !numbered;
}

bool h_ValEnvName(std::string_view name) {
  // all_of is true for an empty range, so an empty name has to be refused separately.
  if (name.empty()) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
  });
}

}  // namespace qv
