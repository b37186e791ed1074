// File and directory operations of the system: existence tests and listings
// with file-name case conversion off, directory creation with the system's
// permission bits, copies, the directory stack, recursive listings,
// file-name templates, permission bits, kinds of executables and the
// workstation's printer list.
//
// Layer: core, over the run's Env (each call takes it). Failures are answers (false, "", -1), never
// exceptions; only a wrong template pair ends the run (level 1).
//
// Contents
//   case conversion     h_SetFileCase, FileCaseOff (RAII)
//   tests and listings  h_FdExist h_FileEx h_IsDir h_Directory h_DirRec h_FileOnPath
//   changes             h_Md h_HfdAttrib h_CopyFile h_DirChange h_DirRemove h_PushD h_PopD
//                       h_Chmod h_RAttrib
//   names               h_TrsfFname h_DelToDigit h_ProgType
//   printers            PrinterList getPrinters getDefaultPrinter
//
// Names: the h_Xxx functions keep the names of the formulas they are
// (h_Chmod is H_CHMOD); the registry holds those names as data.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/os/env.h"

namespace qv {

class Runtime;

// Files the system creates are shared by the group, never executable and
// never writable by others; its directories are entered by the group.
inline constexpr unsigned kSystemFileMode = 0664;  // rw-rw-r--
inline constexpr unsigned kSystemDirMode = 0775;   // rwxrwxr-x

// ---- Case conversion ------------------------------------------------------
// 0 as written, 1 lower, 2 upper (table file names are opened upper-cased).
// The mode is the run's: it sets the run's table settings (upperCaseNames).
int h_SetFileCase(Runtime& rt, std::optional<int> mode = std::nullopt);
// Switches the conversion off for a scope and puts it back.
class FileCaseOff {
 public:
  explicit FileCaseOff(Runtime& rt) : rt_(rt), saved_(h_SetFileCase(rt, 0)) {}
  ~FileCaseOff() { h_SetFileCase(rt_, saved_); }
  FileCaseOff(const FileCaseOff&) = delete;
  FileCaseOff& operator=(const FileCaseOff&) = delete;

 private:
  Runtime& rt_;
  int saved_;
};

// ---- Tests and listings ---------------------------------------------------
// "F" file, "D" directory, "" absent or invalid ("V" drives never occur here).
std::string h_FdExist(Env& env, std::string_view path);
bool h_FileEx(Env& env, std::string_view file);
bool h_IsDir(Env& env, std::string_view dir);

struct DirEntry {
  std::string name;  // the name (h_Directory) or the full path (h_DirRec)
  long long size = 0;
  std::time_t mtime = 0;
  std::string attr;  // "D" for a directory, "" for a file
};
// The entries of a directory matching a mask ("dir/*.TXT"); attr "D" also lists
// subdirectories. Sorted by name.
std::vector<DirEntry> h_Directory(Env& env, std::string_view mask, std::string_view attr = "");
// A directory's files, then each subdirectory followed by its own content.
std::vector<DirEntry> h_DirRec(Env& env, std::string_view dir);
// The file itself when it exists, else the first PATH directory holding it.
std::string h_FileOnPath(Env& env, std::string_view file);

// ---- Changes --------------------------------------------------------------
bool h_Md(Env& env, std::string_view path);
bool h_HfdAttrib(Env& env, std::string_view path);
bool h_CopyFile(Env& env, std::string_view from, std::string_view to);
bool h_DirChange(Env& env, std::string_view dir);
bool h_DirRemove(Env& env, std::string_view dir);
bool h_PushD(Env& env, std::string_view dir);
bool h_PopD(Env& env);
int h_Chmod(Env& env, std::string_view path, unsigned mode);
int h_RAttrib(Env& env, std::string_view path);

// ---- Names ------------------------------------------------------------------
struct TemplateDefaults {
  std::string fiscalCode;   // the company's fiscal code
  int year = 0, month = 0;  // of DATAAPPL
  std::string station;      // H_STATID
};
// Fills "cif", "aaaa", "aa", "ll", "ss" (longest first); pairs replace the defaults.
std::string h_TrsfFname(std::string_view tmpl, const TemplateDefaults& d,
                        const std::vector<std::pair<std::string, std::string>>& pairs = {});
std::string h_DelToDigit(std::string_view text);
// "W" Windows program, "D" DOS program, "L" Linux program, "U" other.
std::string h_ProgType(Env& env, std::string_view file);

// ---- Printers -------------------------------------------------------------
struct Printer {
  std::string name, detail2, where, detail4;
  bool isDefault = false;
  bool local() const { return where == "LOCAL"; }
};
// Reads a printer list file ("PRINTR" + station + ".TXT"): a missing file or
// a line with fewer than 5 fields gives an empty list.
std::vector<Printer> readPrinterList(Env& env, std::string_view file);
// The list of the run: read once from the file given the first time.
// The run's list, read through its Env at the first call (an extension of
// its runtime).
const std::vector<Printer>& runPrinters(Runtime& rt, std::string_view file);
std::vector<std::string> getPrinterNames(const std::vector<Printer>& list, bool localOnly);
std::string getDefaultPrinter(const std::vector<Printer>& list);

}  // namespace qv
