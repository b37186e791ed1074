// The global hot keys (see hot_keys.h).
#include "programs/startup/hot_keys.h"

#include <memory>

#include "core/by_name.h"
#include "core/columns/columns.h"
#include "core/company.h"
#include "core/core_state.h"
#include "core/interaction.h"
#include "core/startup.h"
#include "platform/os/env.h"
#include "platform/term/keys.h"
#include "platform/value/text.h"
#include "ui/memo/memoedit.h"
#include "ui/viewer/textview.h"

namespace qv::operations {
namespace {

// Runs body unless it is already running (then beeps).
void once(ui::Toolkit& tk, bool& open, const std::function<void()>& body) {
  // The flag is tested before Release exists, so a refused second press does not clear the flag of
  // the window still open.
  if (open) {
    tk.beepWar();
    return;
  }
  open = true;
  // The destructor clears the flag even when body leaves by an exception; otherwise the key would
  // only beep for the rest of the run.
  struct Release {
    bool& flag;
    ~Release() { flag = false; }
  } release{open};
  body();
}

// Which of the hot keys' windows is open (an extension of the runtime).
struct HotKeysOpen {
  // Kept on the runtime rather than in the key handlers, so a window opened by X_GETINFO or
  // XNOTITE from a formula also blocks its hot key.
  bool rates = false, info = false, notes = false;
};

// Builds a key that calls fn by name and drops the result. The handler keeps the pointer fn, not a
// copy of the text, so pass a literal; args are copied into it.
ui::Key byName(int code, const char* help, const char* fn, std::vector<Value> args, Runtime& rt) {
  Runtime* r = &rt;
  return ui::Key{code, help, [r, fn, args](ui::Toolkit&, const ui::KeyCall&) {
                   callByName(*r, fn, args);
                   return Value();
                 }};
}

// Ctrl F5: the command and utility editor, which may switch "$" mode.
void developerTools(HotKeyHost& h) {
  Runtime& rt = *h.rt;
  const Registry::Entry* e = rt.registry().find("X_DEZVOPT");
  if (!e) return;
  bool dollar = h.ed->mode == "$";
  Value values[4] = {Value::logical(h.inMainMenu && *h.inMainMenu), Value::chr(dollar ? "$" : ""),
                     Value::chr(h.ed->mode), Value::logical(dollar)};
  // A separate copy serves as the by-reference third argument, so the edition's mode changes only
  // after the call, and only if a text comes back.
  Value mode = values[2];
  Value* refs[4] = {nullptr, nullptr, &mode, nullptr};
  Args a(values, refs, 4);
  e->call(rt, a);
  // Any text other than "$" becomes "", which keeps mode to its two values.
  if (mode.isText()) h.ed->mode = mode.str() == "$" ? "$" : "";
}

}  // namespace

std::vector<std::string> infoLines(const HotKeyHost& h) {
  Runtime& rt = *h.rt;
  // Index 2 is the program version in the array built by applIdentity; at() throws if the array is
  // shorter.
  std::string version = rt.getVar("H_APPLIDNT").arrayRef()->items.at(2).str();
  std::string dbVersion = h.dbVersion ? h.dbVersion() : "";
  bool readOnly = coreState(rt).accessMode == "R";
  std::vector<std::string> env = splashLines(runEnv(rt), coreState(rt).dataDir);
  std::vector<std::string> lines = {
      "",
      "Gestiunea si contabilitatea activitatii comerciale, financiare, a stocurilor",
      h.ed->product() + " versiunea " + version,
      "",
      "Proprietar program     : " + x_SocProg(rt),
      "Proprietar baza de date: " + x_SocData(rt),
      "",
      "Versiune program       : " + version + " " + h_Build(runEnv(rt).systemName()),
      "Versiune baza de date  : " + dbVersion,
      "",
      std::string("Regim:   \xFE ") + (readOnly ? "Consultare" : "Consultare si actualizare")};
  // Only the first environment line carries the label; the others start with nine blanks, the
  // width of "Mediu:   ", so the marks line up.
  for (std::size_t i = 0; i < env.size(); ++i)
    lines.push_back((i == 0 ? "Mediu:   \xFE " : "         \xFE ") + env[i]);
  lines.push_back("");
  return lines;
}

void xGetInfo(HotKeyHost& h) {
  // The lines are gathered inside the guarded body, so a refused press does no work beyond the
  // beep.
  once(*h.tk, h.rt->ext<HotKeysOpen>().info, [&] {
    auto w = h.tk->newMessage("", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                              std::string(kInfoTitle), Value::chr(col::HELP), infoLines(h));
    h.tk->popupWindow(w);
  });
}

void xNotite(HotKeyHost& h) {
  // The notes kept as the definable file J_: its browse, unless it is open
  // already (the notes are in use).
  if (slotOf(*h.rt, "J_") > 0) {
    Runtime& rt = *h.rt;
    std::optional<Value> n = callByName(rt, "SAL_FINDEX", {Value::chr("J_")});
    // Beeps when SAL_FINDEX is not registered, when it gives no positive number, or when j_
    // already has a work area.
    if (!n || !n->isNum() || n->num() <= 0 || coreState(rt).areas.areaOf("j_")) {
      h.tk->beepWar();
      return;
    }
    // The browse works on the file chosen through X_SETFIS, so the earlier choice is kept and set
    // again afterwards; 0 stands in when X_INDEX is missing or not a number.
    const Value previous = rt.hasVar("X_INDEX") ? rt.getVar("X_INDEX") : Value::num(0);
    (void)callByName(rt, "X_SETFIS", {*n});
    (void)callByName(rt, "OP_SAL");
    (void)callByName(rt, "X_SETFIS", {previous.isNum() ? previous : Value::num(0)});
    return;
  }
  once(*h.tk, h.rt->ext<HotKeysOpen>().notes, [&] {
    // The file is named after the product in capitals: "qVELTO" gives QVELTO.NOT in notesDir.
    std::string file = h.notesDir + upperAscii(h.ed->product()) + ".NOT";
    // Both the host's permission and a run that is not "R" are needed to edit; otherwise the notes
    // are only viewed.
    bool writable = h.notesWritable && coreState(*h.rt).accessMode != "R";
    if (writable) {
      // The first notes of a database start from an empty file.
      Env& env = runEnv(*h.rt);
      if (!env.exists(file)) {
        // The handle goes out of scope at the end of this block, before the editor opens the same
        // file by name.
        std::unique_ptr<File> f;
        OpenOptions o;
        o.write = o.create = true;
        (void)env.open(file, o, &f);
      }
      ui::editFile(*h.tk, file, "Notite", 80, 60);
    } else
      ui::viewFile(*h.tk, file, "Notite", 80, 60);
  });
}

void installHotKeys(HotKeyHost& h) {
  Runtime& rt = *h.rt;
  HotKeyHost* p = &h;
  // Shadows the toolkit's usual name, so each key set below passes the edition's hotKey test
  // first; a key added through h.tk directly would skip it.
  struct Chosen {
    HotKeyHost& h;
    void setGlobalKey(ui::Key k) {
      if (h.ed->hotKey(k.code)) h.tk->setGlobalKey(std::move(k));
    }
  } tk{h};
  tk.setGlobalKey(byName(key::F4, "F4         - Insumare coloana selectata", "H_SUMCOL", {}, rt));
  tk.setGlobalKey(
      byName(key::shiftF(4), "Shift F4   - Afisare continut coloana", "H_CONTCOL", {}, rt));
  tk.setGlobalKey(byName(key::ctrlF(4), "Ctrl  F4   - Vizualizare campuri", "X_VIEWCOL", {}, rt));
  tk.setGlobalKey(
      ui::Key{key::F5, "F5         - Cursuri de schimb", [p](ui::Toolkit& t, const ui::KeyCall&) {
                // Tested before once, so without OP_CSCH the key stays silent and the rates flag
                // is never touched.
                if (isRegistered(*p->rt, "OP_CSCH"))
                  once(t, p->rt->ext<HotKeysOpen>().rates, [p] {
                    callByName(*p->rt, "OP_CSCH", {Value::chr("H"), Value::chr("r")});
                  });
                return Value();
              }});
  tk.setGlobalKey(ui::Key{key::ctrlF(5), "Ctrl  F5   - Editare Comenzi/Utilitare",
                          [p](ui::Toolkit&, const ui::KeyCall&) {
                            developerTools(*p);
                            return Value();
                          }});
  tk.setGlobalKey(ui::Key{key::F6, "F6         - Modificare temporara luna curenta",
                          [p](ui::Toolkit&, const ui::KeyCall&) {
                            // The host may leave this function empty, and calling an empty
                            // std::function throws.
                            if (p->temporaryMonth) p->temporaryMonth();
                            return Value();
                          }});
  tk.setGlobalKey(
      ui::Key{key::F7, "F7         - Informatii", [p](ui::Toolkit&, const ui::KeyCall&) {
                xGetInfo(*p);
                return Value();
              }});
  tk.setGlobalKey(byName(key::F8, "F8         - Imprimare", "H_PRINT", {}, rt));
  tk.setGlobalKey(byName(key::F9, "F9         - Calculator", "H_CALCULATOR", {}, rt));
  tk.setGlobalKey(byName(key::shiftF(9), "Shift F9   - Calendar  ", "H_CALENDAR", {}, rt));
  tk.setGlobalKey(
      ui::Key{key::CtrlF1, "Ctrl F1    - Notite", [p](ui::Toolkit&, const ui::KeyCall&) {
                xNotite(*p);
                return Value();
              }});
}

}  // namespace qv::operations
