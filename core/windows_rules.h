// The rules by which the Windows edition's shared functions differ from the
// Linux editions' where no Windows call is involved: the console set-up at
// start, the clipboard paste into a field, the spool-directory test, the
// start of a found line in the text viewer, the console font's face name.
//
// Layer: core. Pure functions: the system version, the environment value,
// the clipboard text and the directory test come from the caller (the
// Windows back-end or a test), so the rules run and are tested on any host.
//
// Guarantees:
//   1. The console set-up (title and size) applies from system version 5.1
//      on, major version compared first.
//   2. The Close item is removed only for a value that is "OFF" once upper-
//      cased and right-trimmed; a leading blank or more letters keep it.
//   3. A paste types only printable characters (no control byte: below
//      0x20 or 0x7F) and stops at the first line end (CR or LF).
//   4. A device name ("PRN", "LPT" + a number without leading zero, any
//      case) needs no spool directory; every other name, one beginning with
//      "|" too, has its directory tested.
//   5. A face name never fills its buffer: it is cut to leave the closing
//      zero.
//
// Contents: consoleSetUpApplies, windowsVersion, closeMenuOff, consoleTitle, pasteKeys,
// winSpoolDevice, winSpulDirExist, lineStartAfterCr, lineStartAfterLf,
// consoleFaceName.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

// ---- Console set-up at start ---------------------------------------------
// The set-up runs when the system version is 5.1 or later.
bool consoleSetUpApplies(int major, int minor);
// The version of a Windows system from its name as the environment gives it
// ("Windows 10.0.19045"); false for another system or a name without one.
bool windowsVersion(std::string_view systemName, int* major, int* minor);
// The environment variable H_CLOSEMENU asks to remove the Close item.
bool closeMenuOff(const std::optional<std::string>& value);
// The console title: product + " - " + the data directory given on the
// command line without its trailing separator; without one, the current
// drive letter + ":\" + its current directory.
std::string consoleTitle(std::string_view product, std::string_view dataDir, char currentDrive,
                         std::string_view currentDir);

// ---- Paste (Ctrl-V or the "Lipire" button in a field) ---------------------
// What is typed into a field of that type ("C" text, "D" date, "N"
// number; others refuse): the clipboard up to its first line end, its
// printable characters only. nullopt: the field refuses the paste (a beep):
// a number field takes only a text that begins with a digit.
std::optional<std::string> pasteKeys(std::string_view clipboard, char fieldType);

// ---- Spool directory --------------------------------------------------------
// A device name that needs no directory: "PRN", "LPT" + a number (no
// leading zero), any case, the name trimmed of blanks.
bool winSpoolDevice(std::string_view name);
// SPULDIREXIST: true for a device name; else the directory part of the name
// (separators "\" and "/"; none: the current directory ".") must exist.
bool winSpulDirExist(std::string_view name, const std::function<bool(const std::string&)>& isDir);

// ---- Text viewer: the line that holds a found text -------------------------
// Windows: the line starts after the last CR before `at` (after the LF of a
// CR LF pair); 0 when there is none.
std::size_t lineStartAfterCr(std::string_view text, std::size_t at);
// Linux: after the last LF before `at`; 0 when there is none.
std::size_t lineStartAfterLf(std::string_view text, std::size_t at);

// ---- Console font -----------------------------------------------------------
// The face-name buffer of the console font, closing zero included.
inline constexpr std::size_t kFaceNameBuffer = 32;
// The face name as it fits that buffer (cut to kFaceNameBuffer - 1 bytes).
std::string consoleFaceName(std::string_view name);

}  // namespace qv
