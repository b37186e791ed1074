// The external editor of general commands: the per-workstation settings file,
// how the editor is started for each kind of system, and the edit of a
// command's text through a work file.
//
// Layer: scripts, over the core's external programs (argument vectors, the
// Windows-side agent) and paths.
//
// Settings file "GCMD_" + workstation + ".INI" in the temporary directory:
//   "// Setari + stare editare Comenzi/utilitare"
//   "editor="        "notepad" or "notepad++"      (each line only when set)
//   "BD="            absolute data path
//   "CodAplicatie="  application code
//   "CodGcmd="       the command being edited
// Keys are read case-insensitively; values are plain text, never evaluated.
//
// Guarantees:
//  1. Every local editor is started from an argument vector: no shell reads
//     a path, a code or a name. Commands for the Windows-side agent carry the
//     path in double quotes and pass the agent's own check.
//  2. A work file that cannot be written or read back after the edit leaves
//     the command's text as it was, and the caller is told so.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/formula/runtime.h"
#include "platform/os/env.h"

namespace qv::scripts {

// ---- Settings file ------------------------------------------------------------
struct EditorSettings {
  std::string editor;       // "notepad" / "notepad++" / ""
  std::string dataPath;     // BD
  std::string applCode;     // CodAplicatie
  std::string commandCode;  // CodGcmd
};
// The file of this workstation (temporary directory of the catalogue).
std::string editorSettingsFile(Runtime& rt);
// READ_SEDITORE over a file: a missing file gives empty settings.
EditorSettings readEditorSettings(Env& env, const std::string& file);
// WRITE_SEDITORE: false when the file cannot be written.
bool writeEditorSettings(Env& env, const std::string& file, const EditorSettings& s);
// GET_SEDITORE(key): the value of a key ("" when absent).
std::string editorSetting(const EditorSettings& s, const std::string& key);

// SET_SEDITORE: unless an editor is set and `force` is false, the option
// window "Setare editor extern" offers " notepad " and " notepad++ "; the
// choice is written to the settings file. The editor now set ("" when none).
std::string setEditor(Runtime& rt, bool force);

// ---- Starting the editor ------------------------------------------------------
// How one edit is started: a local program, or a command for the agent.
struct EditorLaunch {
  enum class Kind { Local, Agent, Viewer } kind = Kind::Local;
  std::vector<std::string> argv;  // Local
  std::string agentCommand;       // Agent
};
struct EditorPlace {
  std::string osKind;  // H_OS upper case: LINUX_TS, LINUX_WP, LINUX, WINDOWS_NT, ...
  std::string helper;  // the helper file when it exists ("" otherwise)
  std::string dataPath, applCode;
  std::string file;         // the file to edit
  std::string windowsFile;  // the same as the Windows side sees it
  std::string editor;       // "notepad" / "notepad++"
  bool helpOnly = false;    // CMD_F1: plain Linux and others show the viewer
};
EditorLaunch planEditor(const EditorPlace& p);

// The helper files looked for in the current directory.
inline constexpr const char* kEditHelper = "QOSK2CED.BAT";
inline constexpr const char* kHelpHelper = "QOSK2CF1.BAT";

// How the run starts programs and talks to the agent (tests replace them).
struct EditorHooks {
  std::function<int(const std::vector<std::string>& argv)> run;  // exit status, -1 not started
  // The agent: true when it ran; *error gets its message otherwise.
  std::function<bool(const std::string& command, std::string* error)> agent;
  std::function<void(const std::string& file)> viewer;  // the text viewer (250 x 999)
  std::function<void(const std::string& text)> message;
  std::function<std::optional<std::string>()> chooseEditor;  // the choice of SET_SEDITORE
};
EditorHooks& editorHooks(Runtime& rt);

// CMD_ED / CMD_F1: runs the editor (or viewer) on a file and waits; records
// the data path, application and command in the settings file. False when
// the editor could not be started (the reason was shown).
bool cmdEd(Runtime& rt, const std::string& dataPath, const std::string& applCode,
           const std::string& file, const std::string& commandCode, bool helpOnly = false);

// The "Cu editor extern" edit: writes `text` to the work file, runs the edit,
// reads the file back into `text`. False when the text is unchanged because
// the work file could not be written or read back (the reason was shown).
bool editThroughFile(Runtime& rt, const std::string& workFile, std::string& text,
                     const std::function<bool(const std::string& file)>& edit);

// The work file of this workstation: temporary directory + "GENCMD" + station + ".PRGH".
std::string editorWorkFile(Runtime& rt);

inline constexpr const char* kSettingsHeader = "// Setari + stare editare Comenzi/utilitare";
inline constexpr const char* kWorkFileUnwritten =
    "Fisierul de manevra nu poate fi scris. Comanda ramine neschimbata !";
inline constexpr const char* kWorkFileUnread =
    "Fisierul de manevra nu poate fi recitit. Comanda ramine neschimbata !";
inline constexpr const char* kEditorNotStarted = "Editorul extern nu poate fi pornit: ";

}  // namespace qv::scripts
