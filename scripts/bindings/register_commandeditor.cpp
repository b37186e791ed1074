// The command editor's functions as formulas and scripts call them (see
// register_scripts.h). They work on the command browser's current command
// while it is open, else as OP_GCMD finds one.
#include "core/core_state.h"
#include "platform/value/text.h"
#include "scripts/bindings/register_scripts.h"
#include "scripts/cmdbrowse/ops.h"
#include "scripts/cmdbrowse/rules.h"
#include "scripts/cmdbrowse/save.h"
#include "scripts/cmdbrowse/window.h"
#include "scripts/devtools/editor.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::scripts {

namespace {

Value onDesk(Runtime& rt, const std::function<bool(CommandDesk&)>& f) {
  return Value::logical(withCommandDesk(rt, f));
}

// GCMD_GETS / GCMD_MEMO(cMode): the form and the memo over the record
// buffer; an accepted edit goes back into the buffer (nothing is saved).
Value bufferForm(Runtime& rt, Args& a) {
  std::string m = a[0].isText() && !a[0].str().empty() ? a[0].str().substr(0, 1) : "V";
  char mode = upperAscii(m[0]);
  if (mode != 'V' && mode != 'A' && mode != 'E' && mode != 'D') mode = 'V';
  return onDesk(rt, [mode](CommandDesk& d) {
    CommandFields f = commandBuffer(d.rt);
    double counter = d.rt.getVar("GCMD_NB_UPD").num();
    if (!commandForm(d.tk, d.gcmd, mode, d.known, f, commandFormKeys(d))) return false;
    setCommandBuffer(d.rt, f, counter);
    return true;
  });
}

// VAL_CODINFIS([nRecord]): whether the buffer's command may be saved beside
// the other live commands (record nRecord, the one edited, left out).
Value valCodInFis(Runtime& rt, Args& a) {
  std::uint32_t self = a[0].isNum() ? static_cast<std::uint32_t>(a[0].num()) : 0;
  return onDesk(rt, [self](CommandDesk& d) {
    CommandFields f = commandBuffer(d.rt).padded();
    CodeUse mine{f.cod, f.aplic, f.desch == "D"};
    if (codeFreeForApplications(mine, otherCommandRows(d.gcmd, self))) return true;
    d.tk.mesErr(kOpenDuplicate);
    return false;
  });
}

}  // namespace

void registerCommandEditorFunctions(Runtime& rt) {
  Registry& reg = rt.registry();
  reg.add(
      "GCMD_VIEW", +[](Runtime& r, Args&) { return onDesk(r, viewCommand); }, 0, 0);
  reg.add(
         "GCMD_EDIT",
         +[](Runtime& r, Args& a) {
           EditMode m;
           if (!editModeOf(a[0].isText() ? a[0].str() : std::string(), &m))
             return Value::logical(false);
           return onDesk(r, [m](CommandDesk& d) { return editCommand(d, m); });
         },
         0, 1)
      .scriptsOnly();
  reg.add(
         "GCMD_ADD",
         +[](Runtime& r, Args& a) {
           AddMode m;
           if (!addModeOf(a[0].isText() ? a[0].str() : std::string(), &m))
             return Value::logical(false);
           return onDesk(r, [m](CommandDesk& d) { return addCommand(d, m) != 0; });
         },
         0, 1)
      .scriptsOnly();
  reg.add(
         "GCMD_DELETE", +[](Runtime& r, Args&) { return onDesk(r, deleteCommand); }, 0, 0)
      .scriptsOnly();
  reg.add(
      "GCMD_EXP", +[](Runtime& r, Args&) { return onDesk(r, exportCommand); }, 0, 0);
  reg.add(
      "GCMD_PRINT", +[](Runtime& r, Args&) { return onDesk(r, printCommands); }, 0, 0);
  reg.add("GCMD_GETS", &bufferForm, 0, 1);
  reg.add("GCMD_MEMO", &bufferForm, 0, 1);
  reg.add("VAL_CODINFIS", &valCodInFis, 0, 1);
  reg.add(
      "READ_SEDITORE",
      +[](Runtime& r, Args&) {
        EditorSettings s = readEditorSettings(runEnv(r), editorSettingsFile(r));
        return Value::array({Value::chr(s.editor), Value::chr(s.dataPath), Value::chr(s.applCode),
                             Value::chr(s.commandCode)});
      },
      0, 0);
  reg.add(
         "SET_SEDITORE",
         +[](Runtime& r, Args& a) {
           return Value::chr(setEditor(r, a[0].isLogical() && a[0].logical()));
         },
         0, 1)
      .scriptsOnly();
  reg.add(
      "OP_GCMD",
      +[](Runtime& r, Args& a) {
        return Value::logical(opGcmd(r, a[0].isText() ? a[0].str() : std::string()));
      },
      0, 1);
}

}  // namespace qv::scripts
