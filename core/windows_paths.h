// The path rules of the Windows edition: drives, network shares, absolute
// and true paths, validation, as the Windows back-end applies them.
//
// Layer: core. Pure text work: the current drive and each drive's current
// directory come from a WindowsDrives the caller fills (the Windows back-end
// from the system, the tests from a table), so the rules run and are tested
// on any host. The Linux editions keep core/paths.h.
//
// Forms of a path (separator "\", "/" read as one too):
//   "X:"            a drive alone
//   "X:rel\name"    a drive and a path relative to that drive's directory
//   "X:\abs\name"   a drive and an absolute path
//   "\abs\name"     absolute on the current drive
//   "rel\name"      relative to the current drive's directory
//   "\\server[\share[\abs]]"  a network share
// Guarantees:
//   1. ":" is refused in every name (only a drive letter carries it).
//   2. A share path comes back from winAbsPath unchanged.
//   3. winAbsPath never leaves a separator doubled between drive, directory
//      and name; a drive whose directory is the root gives "X:\" + name.
//   4. winTruePath never climbs above the drive's root or a share's share
//      name; a result that is only a drive gets its separator.
//
// Contents: WindowsDrives, winCurDrive, winDrive, winResource, winPathValid,
// winValFName, winAbsPath, winTruePath.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace qv {

inline constexpr char kWinPathSep = '\\';

// The drives as the system reports them: the current drive letter and the
// current directory of a drive ("" or "\" for its root; with or without
// separators at its ends, "DATE" and "\DATE\" alike).
struct WindowsDrives {
  char current = 'C';
  std::function<std::string(char drive)> directoryOf;
};

// H_CURDRIVE: the current drive letter (upper case) + ":".
std::string winCurDrive(const WindowsDrives& drives);
// H_DRIVE: the first two characters when the trimmed path begins with a
// letter and ":", else "".
std::string winDrive(std::string_view path);
// H_RESOURCE: a valid path beginning with two separators (a network share).
bool winResource(std::string_view path);
// H_PATHVALID: the forms above; *depth gets names +1, ".." -1 (of the part
// after the drive or the share). Option "G": the last name may hold "*" and
// "?".
bool winPathValid(std::string_view path, int* depth = nullptr, std::string_view options = "");
// H_VALFNAME: a file name without separators, wild cards and ":".
bool winValFName(std::string_view name);
// H_ABSPATH: shares unchanged; else the path's own drive or the current one,
// a separator and the drive's directory in front of a relative path.
std::string winAbsPath(std::string_view path, const WindowsDrives& drives);
// H_TRUEPATH: absolute, "." and ".." resolved; "" for an invalid path or one
// climbing above its root.
std::string winTruePath(std::string_view path, const WindowsDrives& drives);

}  // namespace qv
