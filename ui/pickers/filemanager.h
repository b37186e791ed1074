// The file chooser (a list window over the folders and files of one
// directory, in which the user walks through folders and picks a file or a
// folder), the extension-aligned sort form of file names, and the directory
// listing written into a table.
//
// Layer: ui, over listwin and the file functions of core/ (the listing
// itself is the operating system's, through core/files).
// Guarantees:
//   1. File masks match names without regard to case, so "*.dbf" finds the
//      upper-case table files of a Linux data directory.
//   2. ".." is the first row everywhere below a root, even when the system's
//      listing omits it; at a root there is none.
//   3. Folders come before files, each group sorted by the upper-case
//      extension-aligned name.
//   4. An invalid mask or directory opens the current directory with all
//      files; nothing is reported.
//   5. The directory table is made directly from its structure: no shared
//      work file is ever written, so two workstations never meet in one.
//
// Contents: alignExt, FileEntry readEntries chooserStart chooserTitle nameCell,
// newFileMan setFileManTitle fileMan rescanFileMan, the chooser's parts fileManReadDir
// fileManTitle fileManRun fileManZones fileManHelp, dirDbf.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/formula/runtime.h"
#include "platform/value/date.h"
#include "ui/toolkit/toolkit.h"

namespace qv::ui {

// H_ALIGNEXT.
std::string alignExt(const std::string& name);

// One directory entry as the chooser and the directory table see it.
struct FileEntry {
  std::string name;
  long long size = 0;
  Date date;
  std::string time;  // "hh:mm:ss"
  std::string attr;  // "D" for a folder
  bool folder() const { return attr.find('D') != std::string::npos; }
};

// The folders (all of them) and the files matching `fileMask` of `dir`
// (ending with a separator), sorted as the chooser shows them, with ".."
// first below a root.
std::vector<FileEntry> readEntries(Env& env, const std::string& dir, const std::string& fileMask);

// Where a chooser opens for the caller's mask: {directory with separator,
// file mask}.
std::pair<std::string, std::string> chooserStart(const std::string& mask);
// The title: directory + mask, cut from the left at a separator after "..."
// when longer than `width`.
std::string chooserTitle(const std::string& dir, const std::string& mask, int width);
// A name in a column of `width`: "..." and its tail when longer.
std::string nameCell(const std::string& name, int width);

// H_NEWFILEMAN: built, not drawn. Run it with popupWindow(); the chosen path
// is fileManChoice() when the run answered true.
WindowRef newFileMan(Toolkit& tk, std::string flags, int top, int left, std::optional<int> bottom,
                     std::optional<int> right, Value palette, const std::string& mask,
                     bool marks = false);
std::string fileManChoice(const Window& w);
// A title of the caller's in place of the directory and mask, kept while
// the user moves between directories.
void setFileManTitle(Window& w, const std::string& title);
// The entries shown now.
const std::vector<FileEntry>* fileManEntries(const Window& w);
// H_FILEMAN: the pop-up chooser; the chosen path or "".
std::string fileMan(Toolkit& tk, int top, int left, std::optional<int> bottom,
                    const std::string& mask);
// H_RESCANFMAN.
void rescanFileMan(Toolkit& tk, Window& w);

// The parts of a chooser, by themselves: READDIR (the directory read again
// into its rows and title), TITLE (the title for its directory and mask),
// RUNFMAN (its key loop) and NEWMZONE (the chooser's bottom-row buttons in
// place of any zones of the same identifiers). Nothing happens for a window
// that is not a chooser.
void fileManReadDir(Toolkit& tk, Window& w);
std::string fileManTitle(const Window& w);
Value fileManRun(Toolkit& tk, Window& w);
std::vector<MouseZone> fileManZones(Toolkit& tk, std::vector<MouseZone> zones);

// H_DIRDBF. Action 1 creates table `name` and opens it exclusively in the
// current work area; 2 fills it from the listing of `name` (a mask): emptied
// first unless `append`; byDate true newest first, false by aligned name,
// nothing in the listing's order; `filter` chooses entries; 3 closes the area
// and erases the table. False when the table cannot be made or opened.
bool dirDbf(Runtime& rt, int action, const std::string& name, bool append = false,
            std::optional<bool> byDate = std::nullopt, const std::string& attributes = "",
            const std::function<bool(const FileEntry&)>& filter = {});

// The file manager's help line: the Windows build names Ctrl Enter (the keys
// taken are the same).
const char* fileManHelp(bool windows);

namespace text {
inline constexpr char kEscFileMan[] = "Esc        Revenire fara selectie";
inline constexpr char kCtrlEnterFileMan[] = "Ctrl Enter Revenire cu selectie";
inline constexpr char kAltEnterFileMan[] = "Alt Enter  Revenire cu selectie";
inline constexpr char kEnterFileMan[] =
    "Enter      -pe fisier: revenire cu select.; -pe catalog: vizualiz.catalog";
inline constexpr char kFileManHelp[] =
    "Shift F1-ajutor, Alt Enter sau Enter-acceptare, ESC-revenire";
inline constexpr char kFileManHelpWindows[] =
    "Shift F1-ajutor, Ctrl Enter sau Enter-acceptare, ESC-revenire";
inline constexpr char kDirListTitle[] = "Lista director";
}  // namespace text

}  // namespace qv::ui
