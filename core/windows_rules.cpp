// The Windows edition's rules of shared functions (see windows_rules.h).
#include "core/windows_rules.h"

#include <algorithm>

#include "platform/value/text.h"

namespace qv {

// Small independent decisions on values the caller passes in, with no shared state. The version
// numbers that windowsVersion reads from a system name are in the form consoleSetUpApplies takes.
// winSpulDirExist asks winSpoolDevice first and calls the directory test only for other names.
bool consoleSetUpApplies(int major, int minor) {
  return major > 5 || (major == 5 && minor >= 1);
}

bool windowsVersion(std::string_view systemName, int* major, int* minor) {
  constexpr std::string_view kWindows = "Windows ";
  if (systemName.substr(0, kWindows.size()) != kWindows) return false;
  std::string_view rest = systemName.substr(kWindows.size());
  int parts[2] = {0, 0};
  for (int& part : parts) {
    std::size_t n = 0;
    // At most six digits are read per part, so the int cannot overflow.
    while (n < rest.size() && rest[n] >= '0' && rest[n] <= '9' && n < 6)
      part = part * 10 + (rest[n++] - '0');
    if (n == 0) return false;
    rest.remove_prefix(n);
    // Only the major number must be followed by a point; what comes after the minor is ignored, so
    // "Windows 10.0.19045" gives 10 and 0.
    if (&part == &parts[0]) {
      if (rest.empty() || rest.front() != '.') return false;
      rest.remove_prefix(1);
    }
  }
  *major = parts[0];
  *minor = parts[1];
  return true;
}

bool closeMenuOff(const std::optional<std::string>& value) {
  return value && upperAscii(rtrimBlanks(*value)) == "OFF";
}

std::string consoleTitle(std::string_view product, std::string_view dataDir, char currentDrive,
                         std::string_view currentDir) {
  std::string where;
  if (!dataDir.empty()) {
    where = std::string(dataDir);
    // A lone separator is kept, since it is the whole path.
    if (where.size() > 1 && (where.back() == '\\' || where.back() == '/')) where.pop_back();
  } else {
    const std::string dir = trimBlanks(currentDir, "\\/");
    where = std::string(1, upperAscii(currentDrive)) + ":\\" + dir;
  }
  return std::string(product) + " - " + where;
}

std::optional<std::string> pasteKeys(std::string_view clipboard, char fieldType) {
  std::string keys;
  for (char c : clipboard) {
    if (c == '\r' || c == '\n') break;
    // Where char is signed, code page letters above 0x7F would be negative and fail the 0x20 test
    // without this cast.
    const unsigned char u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u != 0x7f) keys += c;
  }
  switch (upperAscii(fieldType)) {
    case 'C':
    case 'D':
      return keys;
    case 'N':
      // Tests the filtered text, so a tab before "7" does no harm, and only its first character:
      // "-3" is refused.
      if (!keys.empty() && keys[0] >= '0' && keys[0] <= '9') return keys;
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

bool winSpoolDevice(std::string_view name) {
  const std::string n = upperTrimmed(name);
  if (n == "PRN") return true;
  // The length test comes first so that n[3] exists.
  if (n.size() < 4 || n.compare(0, 3, "LPT") != 0 || n[3] == '0') return false;
  for (std::size_t i = 3; i < n.size(); ++i)
    if (n[i] < '0' || n[i] > '9') return false;
  return true;
}

bool winSpulDirExist(std::string_view name, const std::function<bool(const std::string&)>& isDir) {
  if (winSpoolDevice(name)) return true;
  const std::size_t cut = name.find_last_of("\\/");
  std::string dir = cut == std::string_view::npos ? "." : std::string(name.substr(0, cut));
  // "D:\lista.prn" is cut to "D:" and "\lista.prn" to nothing; the separator makes them name the
  // root again.
  if (dir.empty() || (dir.size() == 2 && dir[1] == ':')) dir += '\\';
  return isDir && isDir(dir);
}

std::size_t lineStartAfterCr(std::string_view text, std::size_t at) {
  at = std::min(at, text.size());
  const std::size_t cr = text.substr(0, at).find_last_of('\r');
  if (cr == std::string_view::npos) return 0;
  std::size_t start = cr + 1;
  // The LF is skipped only when it lies before at, so the start never passes at.
  if (start < at && text[start] == '\n') ++start;
  return start;
}

std::size_t lineStartAfterLf(std::string_view text, std::size_t at) {
  at = std::min(at, text.size());
  const std::size_t lf = text.substr(0, at).find_last_of('\n');
  return lf == std::string_view::npos ? 0 : lf + 1;
}

std::string consoleFaceName(std::string_view name) {
  return std::string(name.substr(0, std::min(name.size(), kFaceNameBuffer - 1)));
}

}  // namespace qv
