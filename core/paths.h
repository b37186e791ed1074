// Path conventions of the system: environment-variable prefixes, separators,
// drive mappings for the Windows side, absolute paths, validation and the
// parts of a path.
//
// Layer: core. Pure text work over the process environment; nothing here
// touches the disk except h_AbsPath (the current directory). Invalid input
// that a caller cannot recover from ends the run through fatalExit
// (exit_hook.h) with the system's own texts; the "soft" variants hand the
// text back instead and leave the path unchanged.
//
// Contents
//   environment prefix   h_OsPath h_MapPath
//   separators           h_TrPath h_StPath h_AddSl h_CutSl h_AddPath
//   absolute paths       h_AbsPath h_TruePath
//   parts                h_Path h_FileName h_FileFName h_FileExt
//   validation           h_PathValid h_ValFName isSafeFileName h_ValEnvName
//
// Names: the h_Xxx functions keep the names of the formulas they are
// (h_AbsPath is H_ABSPATH); the registry holds those names as data.
#pragma once

#include <string>
#include <string_view>

namespace qv {

inline constexpr char kOsPathSep = '/';  // H_OSPATHS on Linux

// ---- Environment prefix ---------------------------------------------------
// "%NAME%rest" -> value of NAME (right-trimmed) + rest; separators made "/".
// An undefined or ill-formed NAME ends the run (level 1), unless soft: then
// *error gets the text and the path comes back unchanged.
std::string h_OsPath(std::string_view path, bool soft = false, std::string* error = nullptr);
// The same without the separator conversion.
std::string h_MapPath(std::string_view path, bool soft = false, std::string* error = nullptr);

// ---- Separators -----------------------------------------------------------
// target "L" (default) gives "/", "W" gives "\"; another target ends the run.
std::string h_TrPath(std::string_view path, std::string_view target = "L");
// The path as the Windows side sees it: the longest drive mapping (A..Z in
// the environment) that prefixes the absolute path becomes "X:", separators
// "\" (or "/" when H_STOS names a Linux system).
std::string h_StPath(std::string_view path);
// The reverse of h_StPath for paths under a mapped drive ("" when the drive
// letter is not mapped): used by tools that stand in for the Windows side.
std::string localFromStationPath(std::string_view winPath);
std::string h_AddSl(std::string_view path);
std::string h_CutSl(std::string_view path);
// dir + "/" + file unless file is absolute; slash adds a trailing separator.
std::string h_AddPath(std::string_view file, std::string_view dir, bool slash = false);

// ---- Absolute paths -------------------------------------------------------
std::string h_AbsPath(std::string_view path);
// Absolute, with "." and ".." resolved lexically; an invalid path (or one
// climbing above the root) ends the run with level 2 "Catalog eronat ...".
std::string h_TruePath(std::string_view path);

// ---- Parts ------------------------------------------------------------------
std::string h_Path(std::string_view path);       // directory part, with its separator
std::string h_FileName(std::string_view path);   // after the last separator (H_FILE too)
std::string h_FileFName(std::string_view path);  // name without extension
std::string h_FileExt(std::string_view path);    // extension without the dot

// ---- Validation -----------------------------------------------------------
// Syntactic check; *depth gets names +1, ".." -1. Option "G": the last
// component may hold "*" and "?".
bool h_PathValid(std::string_view path, int* depth = nullptr, std::string_view options = "");
bool h_ValFName(std::string_view name);
// A file name that a formula or a definition gives for a file the system
// writes: H_VALFNAME's rule, and nothing that could make it leave its folder
// or name something other than a plain file there: no ":", no control
// character, not "." or "..", no device name (CON, PRN, AUX, NUL, COM1-9,
// LPT1-9, with or without an extension), at most 255 characters.
bool isSafeFileName(std::string_view name);
bool h_ValEnvName(std::string_view name);

// Right-trimmed value of an environment variable ("" when unset).
std::string envValue(const char* name);

}  // namespace qv
