// The external editor of general commands (see editor.h).
#include "scripts/devtools/editor.h"

#include <cctype>
#include <sstream>

#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/external.h"
#include "core/paths.h"
#include "core/station.h"
#include "core/textutil.h"
#include "platform/os/textfile.h"
#include "scripts/store/file_bytes.h"
#include "ui/toolkit/optionbox.h"
#include "ui/toolkit/ui_runtime.h"
#include "ui/viewer/textview.h"

namespace qv::scripts {

namespace {

// Lets a command's text be edited in an outside program. editThroughFile writes the text to a work
// file, calls the given edit and takes the file's bytes back; cmdEd can serve as that edit. It
// reads the workstation's settings, gathers the facts about the system, lets planEditor choose a
// launch from them without side effects, carries it out and, for an edit, saves the settings.
// Hooks kept with the run replace the real program start, agent, viewer and question when set.
// Without a "tmp" slot the file names carry no directory.
std::string tempDir(Runtime& rt) {
  int slot = slotOf(rt, "tmp");
  if (slot > 0) return h_AddSl(coreState(rt).registry[static_cast<std::size_t>(slot - 1)].dir);
  return "";
}

bool regularFile(Env& env, const std::string& path) {
  FileInfo st;
  return env.stat(path, &st).ok() && st.isFile();
}

bool writeWhole(Env& env, const std::string& file, const std::string& text) {
  return writeWholeFile(env, file, text).ok();
}

void tell(Runtime& rt, const std::string& text) {
  if (auto& m = editorHooks(rt).message) m(text);
}

// Ties each key name to its member, so that reading, writing and lookup share one table and a new
// setting needs only a member and a row.
struct Key {
  const char* name;
  std::string EditorSettings::*field;
};
constexpr Key kKeys[] = {{"editor", &EditorSettings::editor},
                         {"BD", &EditorSettings::dataPath},
                         {"CodAplicatie", &EditorSettings::applCode},
                         {"CodGcmd", &EditorSettings::commandCode}};

}  // namespace

// ---- Settings file ------------------------------------------------------------

std::string editorSettingsFile(Runtime& rt) {
  return tempDir(rt) + "GCMD_" + trimBlanks(h_StatId()) + ".INI";
}

std::string editorWorkFile(Runtime& rt) {
  return tempDir(rt) + "GENCMD" + trimBlanks(h_StatId()) + ".PRGH";
}

EditorSettings readEditorSettings(Env& env, const std::string& file) {
  EditorSettings s;
  auto text = readFileBytes(env, file);
  if (!text) return s;
  std::istringstream in(*text);
  std::string line;
  while (std::getline(in, line)) {
    // getline splits at LF, so the CR of a CR LF ending is still on the line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The first '=' divides key from value: "BD=x=y" gives "x=y".
    auto eq = line.find('=');
    if (eq == std::string::npos || line.rfind("//", 0) == 0) continue;
    std::string key = lowerAscii(trimBlanks(line.substr(0, eq)));
    for (const Key& k : kKeys)
      if (key == lowerAscii(k.name)) s.*k.field = trimBlanks(line.substr(eq + 1));
  }
  return s;
}

bool writeEditorSettings(Env& env, const std::string& file, const EditorSettings& s) {
  std::string text = std::string(kSettingsHeader) + "\r\n";
  // Empty values are left out, which reads back the same; the file is replaced as a whole, so
  // other lines in it are lost.
  for (const Key& k : kKeys)
    if (!(s.*k.field).empty()) text += std::string(k.name) + "=" + s.*k.field + "\r\n";
  return writeWhole(env, file, text);
}

std::string editorSetting(const EditorSettings& s, const std::string& key) {
  std::string want = lowerAscii(trimBlanks(key));
  for (const Key& k : kKeys)
    if (want == lowerAscii(k.name)) return s.*k.field;
  return "";
}

std::string setEditor(Runtime& rt, bool force) {
  std::string file = editorSettingsFile(rt);
  EditorSettings s = readEditorSettings(runEnv(rt), file);
  if (!s.editor.empty() && !force) return s.editor;
  std::optional<std::string> chosen;
  // A hook answers in place of the option window; with neither hook nor toolkit, nothing is
  // chosen.
  if (auto& choose = editorHooks(rt).chooseEditor) {
    chosen = choose();
  } else if (ui::Toolkit* tk = ui::uiOf(rt)) {
    auto w = ui::newOptions(*tk, "", std::nullopt, std::nullopt,
                            std::string("Setare editor extern"), Value::chr(col::WARNING), {},
                            {" notepad ", " notepad++ "}, s.editor == "notepad++" ? 2 : 1);
    if (tk->popupWindow(w).logical()) chosen = ui::optionsChoice(*w) == 2 ? "notepad++" : "notepad";
  }
  // A cancelled question writes nothing and returns the editor set before.
  if (chosen) {
    s.editor = *chosen;
    (void)writeEditorSettings(runEnv(rt), file, s);
  }
  return s.editor;
}

// ---- Starting the editor ------------------------------------------------------

EditorLaunch planEditor(const EditorPlace& p) {
  EditorLaunch l;
  bool plusPlus = p.editor == "notepad++";
  // A helper file outranks everything else, help included; on LINUX, LINUX_TS and LINUX_WP it also
  // gets the Windows path as a fourth argument.
  if (!p.helper.empty()) {
    l.argv = {p.helper, p.dataPath, p.applCode, p.file};
    if (p.osKind.rfind("LINUX", 0) == 0) l.argv.push_back(p.windowsFile);
    return l;
  }
  if (p.osKind == "LINUX_TS" || p.osKind == "LINUX_WP") {
    l.kind = EditorLaunch::Kind::Agent;
    l.agentCommand = (plusPlus ? "START /WAIT notepad++.exe -nosession -multiInst "
                               : "START /WAIT notepad.exe ") +
                     std::string("\"") + p.windowsFile + "\"";
    return l;
  }
  // The agent systems have returned by now, so they show help in notepad as well; WINDOWS_NT also
  // opens it in the editor.
  if (p.helpOnly && p.osKind != "WINDOWS_NT") {
    l.kind = EditorLaunch::Kind::Viewer;
    return l;
  }
  if (p.osKind == "LINUX") {
    l.argv = {"gedit", p.file};
  } else if (p.osKind == "WINDOWS_NT") {
    // START is a command of cmd itself, not a program, and /WAIT holds the call until the editor
    // closes, before the file is read back.
    l.argv = {"cmd", "/c", "START", "/WAIT"};
    if (plusPlus)
      l.argv.insert(l.argv.end(), {"notepad++.exe", "-nosession", "-multiInst"});
    else
      l.argv.push_back("notepad.exe");
    l.argv.push_back(p.file);
  } else {
    l.argv = {"START", "/WAIT", "notepad.exe", p.file};
  }
  return l;
}

EditorHooks& editorHooks(Runtime& rt) {
  return rt.ext<EditorHooks>();
}

bool cmdEd(Runtime& rt, const std::string& dataPath, const std::string& applCode,
           const std::string& file, const std::string& commandCode, bool helpOnly) {
  EditorHooks& h = editorHooks(rt);
  Env& env = runEnv(rt);
  std::string settingsFile = editorSettingsFile(rt);
  EditorSettings s = readEditorSettings(env, settingsFile);
  EditorPlace p;
  p.osKind = h_Os("u");
  std::string helper = helpOnly ? kHelpHelper : kEditHelper;
  if (regularFile(env, helper)) p.helper = h_AbsPath(helper);
  p.dataPath = dataPath;
  p.applCode = applCode;
  p.file = file;
  p.windowsFile = h_StPath(file);
  // The question comes up only on the agent systems without a helper. The answer goes into s
  // because the save below rewrites the file from s and would drop it otherwise.
  if (p.helper.empty() && (p.osKind == "LINUX_TS" || p.osKind == "LINUX_WP") && s.editor.empty())
    s.editor = setEditor(rt, false);
  p.editor = s.editor;
  p.helpOnly = helpOnly;
  EditorLaunch l = planEditor(p);
  bool ok = true;
  switch (l.kind) {
    case EditorLaunch::Kind::Local: {
      int rc = h.run ? h.run(l.argv) : runProgram(env, l.argv);
      // Only a negative result means not started; an editor that ends with a nonzero status still
      // counts as run.
      if (rc < 0) {
        tell(rt, kEditorNotStarted + l.argv.front());
        ok = false;
      }
      break;
    }
    case EditorLaunch::Kind::Agent: {
      std::string error;
      bool ran;
      if (h.agent) {
        ran = h.agent(l.agentCommand, &error);
      } else {
        AgentRequest req;
        req.name = "GCMDED";
        req.command = l.agentCommand;
        req.title = "Editare Comanda/Utilitar";
        ran = h_RunQsonri(rt, req, &error, false);
      }
      if (!ran) {
        tell(rt, error);
        ok = false;
      }
      break;
    }
    case EditorLaunch::Kind::Viewer:
      if (h.viewer)
        h.viewer(file);
      else if (ui::Toolkit* tk = ui::uiOf(rt))
        (void)ui::viewFile(*tk, file, h_FileName(file), 250, 999);
      break;
  }
  // An edit is recorded even when its launch failed; a help view leaves the last edited command in
  // place.
  if (!helpOnly) {
    s.dataPath = dataPath;
    s.applCode = applCode;
    s.commandCode = commandCode;
    (void)writeEditorSettings(env, settingsFile, s);
  }
  return ok;
}

bool editThroughFile(Runtime& rt, const std::string& workFile, std::string& text,
                     const std::function<bool(const std::string& file)>& edit) {
  Env& env = runEnv(rt);
  (void)env.remove(workFile);
  if (!writeWhole(env, workFile, text)) {
    tell(rt, kWorkFileUnwritten);
    return false;
  }
  (void)edit(workFile);  // whatever the editor did, the file is read back
  // If the editor never started, the file still holds what was written above, so the text comes
  // back unchanged and the result is true.
  auto back = readFileBytes(env, workFile);
  if (!back) {
    tell(rt, kWorkFileUnread);
    return false;
  }
  text = std::move(*back);
  return true;
}

}  // namespace qv::scripts
