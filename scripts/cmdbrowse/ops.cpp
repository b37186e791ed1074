// The operations of the command browser (see ops.h).
#include "scripts/cmdbrowse/ops.h"

#include <algorithm>

#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/oplog.h"
#include "core/paths.h"
#include "core/register_records.h"
#include "core/textutil.h"
#include "platform/value/text.h"
#include "scripts/bindings/register_scripttools.h"
#include "scripts/cmdbrowse/print.h"
#include "scripts/cmdbrowse/rules.h"
#include "scripts/cmdbrowse/save.h"
#include "scripts/cmdbrowse/window.h"
#include "scripts/devtools/editor.h"
#include "scripts/uitools/filedialog.h"
#include "ui/form/record_save.h"
#include "ui/toolkit/optionbox.h"

namespace qv::scripts {

namespace {

// Carries out the command browser's operations on the record the table stands on. An edit or
// delete checks for a live record, reads it with its update counter, mirrors it into the GCMD_
// variables, lets the user change or confirm it in the form, then saves or removes it against that
// counter. Record number and counter must be taken before a form or editor runs, since they tell
// the save which version was read. After a successful save the variables are filled again with the
// counter one higher.
std::string applCode(Runtime& rt) {
  Value v = rt.getVar("H_APPLCODE");
  return v.isText() ? rtrimBlanks(v.str()) : std::string();
}

std::string dataPath(Runtime& rt) {
  return h_AbsPath(coreState(rt).dataDir.empty() ? "." : coreState(rt).dataDir);
}

// The current command, read under a stable counter, into the buffer too.
CommandFields current(CommandDesk& d, double* counter) {
  CommandFields f = readCommandRecord(d.gcmd, counter);
  // Filled before any form opens, so formulas see the record as read even when the user then
  // cancels.
  setCommandBuffer(d.rt, f, *counter);
  return f;
}

}  // namespace

CommandFormKeys commandFormKeys(CommandDesk& d) {
  CommandFormKeys k;
  // The keys capture the runtime's address, not the desk, so they may outlive the desk but not the
  // runtime.
  Runtime* rt = &d.rt;
  k.applications = [rt](ui::Toolkit&, ui::Get& g) {
    if (!rt->registry().find("HLP_APL")) return;
    // A field at row 5, column 12 holding "IU" passes 8, 16, 18 and "I"; the picker's return value
    // is ignored.
    std::vector<Value> args{Value::num(g.row + 3), Value::num(g.col + 4), Value::num(g.row + 13),
                            Value::chr(g.bufferValue().str().substr(0, 1))};
    (void)rt->callFunction("HLP_APL", args);
  };
  k.documentation = [rt] {
    std::string file = commandHelpFile(*rt);
    if (!file.empty()) (void)cmdEd(*rt, dataPath(*rt), applCode(*rt), file, "", true);
  };
  return k;
}

namespace {

// The settings file records the data path, application and command edited.
void recordEdit(CommandDesk& d, const std::string& code) {
  std::string file = editorSettingsFile(d.rt);
  // Read first so that the settings not assigned below, such as the editor's name, survive the
  // rewrite.
  EditorSettings s = readEditorSettings(runEnv(d.rt), file);
  s.dataPath = dataPath(d.rt);
  s.applCode = applCode(d.rt);
  s.commandCode = rtrimBlanks(code);
  (void)writeEditorSettings(runEnv(d.rt), file, s);
}

// The form on `f` in mode `mode`, then the save into the current record.
bool formAndSave(CommandDesk& d, char mode, CommandFields& f, std::uint32_t rec, double counter) {
  if (!commandForm(d.tk, d.gcmd, mode, d.known, f, commandFormKeys(d))) return false;
  bool saved = saveCommand(d.rt, d.gcmd, rec, counter, f) == CommandSave::Saved;
  // The buffer must match the stored record: one read with counter 1 is saved with 2.
  if (saved) setCommandBuffer(d.rt, f.padded(), counter + 1);
  return saved;
}

std::optional<std::string> chooseImportFile(CommandDesk& d) {
  ExternalFileRequest req;
  req.title = kImportTitle;
  return readExternalFile(d.rt, d.tk, req);
}

// The external edit: the text through the work file, a window telling
// which command is edited while the editor runs.
bool editExternally(CommandDesk& d, CommandFields& f) {
  std::string work = editorWorkFile(d.rt);
  // The editor works on a copy; f.cmd is replaced only on success, so a failed edit keeps the old
  // text.
  std::string text = f.cmd;
  // An 80-column screen leaves 58 characters for the path, and 10 is the minimum. A longer path
  // loses its start, which keeps the file name visible.
  int room = std::max(d.tk.maxCol() + 1 - 22, 10);
  std::string shown = work.size() > static_cast<std::size_t>(room)
                          ? work.substr(work.size() - static_cast<std::size_t>(room))
                          : work;
  std::string code = rtrimBlanks(f.cod);
  bool ok = editThroughFile(d.rt, work, text, [&](const std::string& file) {
    auto w = ui::newOptions(d.tk, "", std::nullopt, std::nullopt, std::string(kEditingTitle),
                            Value::chr(col::WARNING),
                            {"Comanda/utilitar: " + f.cod + " -" + rtrimBlanks(f.nume),
                             "Fisier manevra  : " + shown, "", kEditingNotice},
                            {});
    d.tk.createWindow(w);
    bool ran = cmdEd(d.rt, dataPath(d.rt), applCode(d.rt), file, code);
    d.tk.destroyWindow(w);
    return ran;
  });
  if (ok) f.cmd = std::move(text);
  return ok;
}

// Whether the table stands on a live command (a beep otherwise).
bool onCommand(CommandDesk& d) {
  if (!d.gcmd.eof() && !d.gcmd.deleted()) return true;
  d.tk.beepErr();
  return false;
}

void say(CommandDesk& d, const std::string& text) {
  d.tk.mesErr(text);
}

}  // namespace

CommandFields commandBuffer(Runtime& rt) {
  CommandFields c;
  c.cod = rt.getVar("GCMD_COD").str();
  c.nume = rt.getVar("GCMD_NUME").str();
  c.aplic = rt.getVar("GCMD_APLIC").str();
  for (std::size_t i = 0; i < c.expl.size(); ++i)
    c.expl[i] = rt.getVar("GCMD_EXPL" + std::to_string(i + 1)).str();
  // A script may have set the flag as a logical or as text; true becomes "D", false "N", and text
  // is taken as it is.
  Value open = rt.getVar("GCMD_DESCH");
  c.desch = open.isLogical() ? (open.logical() ? "D" : "N") : open.str();
  c.cmd = rt.getVar("GCMD_CMD").str();
  return c;
}

void setCommandBuffer(Runtime& rt, const CommandFields& c, double counter) {
  rt.setVar("GCMD_COD", Value::chr(c.cod));
  rt.setVar("GCMD_NUME", Value::chr(c.nume));
  rt.setVar("GCMD_APLIC", Value::chr(c.aplic));
  for (std::size_t i = 0; i < c.expl.size(); ++i)
    rt.setVar("GCMD_EXPL" + std::to_string(i + 1), Value::chr(c.expl[i]));
  rt.setVar("GCMD_DESCH", Value::chr(c.desch));
  rt.setVar("GCMD_CMD", Value::memo(c.cmd));
  rt.setVar("GCMD_NB_UPD", Value::num(counter));
}

bool editModeOf(const std::string& name, EditMode* mode) {
  // Case and outer blanks don't matter, so the menu text "Cu editor extern" matches. An empty name
  // means the internal editor, and an unknown one leaves *mode untouched.
  std::string n = upperTrimmed(name);
  if (n.empty() || n == "I" || n == "CU EDITOR INTERN")
    *mode = EditMode::Internal;
  else if (n == "E" || n == "CU EDITOR EXTERN")
    *mode = EditMode::External;
  else if (n == "M" || n == "IMPORT")
    *mode = EditMode::Import;
  else if (n == "D" || n == "DESCHIDE/INCHIDE")
    *mode = EditMode::OpenClose;
  else
    return false;
  return true;
}

bool addModeOf(const std::string& name, AddMode* mode) {
  std::string n = upperTrimmed(name);
  if (n.empty() || n == "C" || n == "CREARE")
    *mode = AddMode::Create;
  else if (n == "K" || n == "COPIERE")
    *mode = AddMode::Copy;
  else if (n == "M" || n == "IMPORT")
    *mode = AddMode::Import;
  else
    return false;
  return true;
}

std::string commandHelpFile(Runtime& rt) {
  int slot = slotOf(rt, "gcmd");
  auto& reg = coreState(rt).registry;
  // With no gcmd slot the result is empty, which makes the F1 key do nothing.
  if (slot <= 0 || static_cast<std::size_t>(slot) > reg.size()) return "";
  const auto& e = reg[static_cast<std::size_t>(slot - 1)];
  return e.file.empty() ? std::string() : e.file + ".HLP";
}

bool viewCommand(CommandDesk& d) {
  if (!onCommand(d)) return false;
  double counter = 0;
  CommandFields f = current(d, &counter);
  return commandForm(d.tk, d.gcmd, 'V', d.known, f, commandFormKeys(d));
}

bool editCommand(CommandDesk& d, EditMode mode) {
  if (!onCommand(d)) return false;
  // Remembered now because the save must go to the record that was read, wherever the table stands
  // after the form.
  std::uint32_t rec = d.gcmd.recNo();
  double counter = 0;
  CommandFields f = current(d, &counter);
  switch (mode) {
    case EditMode::Internal:
      // Only this path records the edit here; the external one hands the code to cmdEd instead.
      recordEdit(d, f.cod);
      return formAndSave(d, 'E', f, rec, counter);
    case EditMode::External:
      // A successful external edit still goes through the form, so the user can cancel before
      // anything is saved.
      if (!editExternally(d, f)) return false;
      return formAndSave(d, 'E', f, rec, counter);
    case EditMode::Import: {
      auto text = chooseImportFile(d);
      if (!text) return false;
      // A non-empty answer is the reason for refusal, for example a text with code XYZ imported
      // into ABC.
      std::string why = importIntoCommand(*text, f);
      if (!why.empty()) {
        say(d, why);
        return false;
      }
      return formAndSave(d, 'E', f, rec, counter);
    }
    case EditMode::OpenClose: {
      // Any value other than "D" becomes "D". The flip touches only the local copy, so leaving the
      // form with Esc drops it.
      f.desch = f.desch == "D" ? "N" : "D";
      if (!commandForm(d.tk, d.gcmd, 'O', d.known, f, commandFormKeys(d))) return false;
      bool saved = saveCommand(d.rt, d.gcmd, rec, counter, f) == CommandSave::Saved;
      if (saved) setCommandBuffer(d.rt, f.padded(), counter + 1);
      return saved;
    }
  }
  return false;
}

std::uint32_t addCommand(CommandDesk& d, AddMode mode) {
  CommandFields f;
  double counter = 0;
  if (mode == AddMode::Copy) {
    if (!onCommand(d)) return 0;
    f = current(d, &counter);
  } else if (mode == AddMode::Import) {
    auto text = chooseImportFile(d);
    if (!text) return 0;
    std::string why = importNewCommand(*text, d.known, f);
    if (!why.empty()) {
      say(d, why);
      return 0;
    }
  }
  if (!commandForm(d.tk, d.gcmd, 'A', d.known, f, commandFormKeys(d))) return 0;
  table::Table& t = d.gcmd;
  // The record is appended only after the form is accepted, so a cancelled add leaves the table as
  // it was.
  if (!t.append().ok()) return 0;
  std::uint32_t rec = t.recNo();
  // The new record gets counter 0 and its code, and is committed and unlocked, before saveCommand
  // is told to expect counter 0. The saved command then has counter 1, as the buffer below shows.
  bool ok = t.put(t.fieldPos(col::NB_UPD), Value::num(0)).ok() &&
            t.put(t.fieldPos(col::COD), Value::chr(f.padded().cod)).ok() && t.commit(true).ok();
  (void)t.unlockAll();
  if (ok && saveCommand(d.rt, t, rec, 0, f) == CommandSave::Saved) {
    setCommandBuffer(d.rt, f.padded(), 1);
    return rec;
  }
  // A refused add leaves no record behind.
  if (t.goTo(rec).ok() && t.lockRecord(rec).ok()) {
    (void)t.deleteRecord();
    (void)t.commit(true);
    (void)t.unlockRecord(rec);
  }
  // Record numbers start at 1, so 0 can't be mistaken for an added command.
  return 0;
}

bool deleteCommand(CommandDesk& d) {
  if (!onCommand(d)) return false;
  table::Table& t = d.gcmd;
  std::uint32_t rec = t.recNo();
  double counter = 0;
  CommandFields f = current(d, &counter);
  if (!commandForm(d.tk, t, 'D', d.known, f, commandFormKeys(d))) return false;
  // Uses the counter read before the confirmation, so a change made while the question was open
  // can be noticed.
  return removeCommand(d.rt, t, rec, counter) == CommandSave::Saved;
}

bool exportCommand(CommandDesk& d) {
  if (!onCommand(d)) return false;
  double counter = 0;
  (void)current(d, &counter);
  // The export receives only the runtime, so the call to current() above must fill the GCMD_
  // variables first; otherwise an earlier command would be written.
  return exportBufferCommand(d.rt);
}

bool printCommands(CommandDesk& d) {
  // No live record is required here: the listing walks the table or the desk's filtered view, not
  // the current command.
  return listCommands(d.rt, d.tk, d.gcmd, d.listed);
}

}  // namespace qv::scripts
