// Formula bindings of the script editor and the screens' tools (see
// register_scripttools.h).
#include "scripts/bindings/register_scripttools.h"
#include "scripts/bindings/register_script_parts.h"

#include "core/access.h"
#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/paths.h"
#include "platform/value/text.h"
#include "scripts/bindings/register_uitools.h"
#include "scripts/cmdbrowse/ops.h"
#include "scripts/cmdbrowse/window.h"
#include "scripts/cmdtext/files.h"
#include "scripts/cmdtext/format.h"
#include "scripts/devtools/editor.h"
#include "scripts/devtools/menu.h"
#include "scripts/optools/menu.h"
#include "scripts/optools/seldelete.h"
#include "scripts/uitools/filedialog.h"
#include "scripts/uitools/files.h"
#include "scripts/uitools/forms.h"
#include "scripts/uitools/registry.h"
#include "ui/browse/browse_menu_hook.h"
#include "ui/toolkit/optionbox.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::scripts {

namespace {

// Makes the script editor, browse menu, file dialog and table registry tools callable by name: a
// binding converts its arguments, calls the tool and wraps the result as a Value.
// registerScriptToolFunctions is the entry point; it adds the editor group if asked, then the
// remaining tools, passes on to the file and form registrars, and finally installs the browse F10
// hook. Commands move between record variables and their text form through commandBuffer and
// setCommandBuffer. Further results go back through by-reference arguments or, for pop-up marks,
// through the caller's shared array.
constexpr char kMarker = '\x10';  // the pointer mark of a chosen entry

// Lets a caller pass one text or a list of them: 'A' becomes a list of one, an array gives the
// text of its elements in order, and any other type gives an empty list.
std::vector<std::string> texts(const Value& v) {
  std::vector<std::string> out;
  if (v.isText()) out.push_back(v.str());
  if (v.isArray())
    for (const Value& x : v.arrayRef()->items) out.push_back(x.str());
  return out;
}

// Slots count from 1 and the registry vector from 0, so slot 1 is registry[0]. A slot of 0 or less
// means the name was not found, and the result is an empty text.
std::string tempDir(Runtime& rt) {
  int slot = slotOf(rt, "tmp");
  return slot > 0 ? h_AddSl(coreState(rt).registry[static_cast<std::size_t>(slot - 1)].dir) : "";
}

// X_READEXTFILE / X_READIMPFILE: (@xResult, title part, default, name only).
Value fileDialog(Runtime& rt, Args& a, const std::string& title) {
  // A missing toolkit and a dialog without a result look the same to the caller: .F. comes back
  // and the by-reference argument keeps its old value.
  ui::Toolkit* tk = ui::uiOf(rt);
  if (!tk) return Value::logical(false);
  ExternalFileRequest req;
  req.title = title;
  if (a[2].isText()) req.defaultName = a[2].str();
  // The type is tested first, so an omitted or non-logical fourth argument counts as .F.
  req.nameOnly = a[3].isLogical() && a[3].logical();
  auto got = readExternalFile(rt, *tk, req);
  if (!got) return Value::logical(false);
  // The same optional text serves both modes: a file name goes back as a character value, anything
  // else as a memo.
  a.setRef(0, req.nameOnly ? Value::chr(*got) : Value::memo(*got));
  return Value::logical(true);
}

}  // namespace

// The right is checked before the buffer is read or a file written. The result tells whether the
// file was written, so it is true even without a toolkit, when no message can be shown.
bool exportBufferCommand(Runtime& rt) {
  if (!x_AccesTest(rt, "P")) return false;
  CommandFields c = commandBuffer(rt);
  auto path = exportCommandFile(runEnv(rt), tempDir(rt), c);
  ui::Toolkit* tk = ui::uiOf(rt);
  if (!path) {
    if (tk) tk->mesErr(kExportFailed + exportFileName(c.cod), 0);
    return false;
  }
  if (tk) {
    // Command names come padded with blanks to their field width; the copy is trimmed so that the
    // line in the box ends with the name.
    std::string name = c.nume;
    name = rtrimBlanks(name);
    auto w = ui::newOptions(
        *tk, "", std::nullopt, std::nullopt, std::string(kExportTitle), Value::chr(col::WARNING),
        {"Comanda/utilitar: " + c.cod + " -" + name, "Fisier export   : " + *path},
        {" Continuare"});
    tk->popupWindow(w);
  }
  return true;
}

// Marks entry n, counted from 1, and clears the mark of the others by rewriting the first
// character of their texts. With {' Unu', {' Doi', NIL}, ' Trei'} and n = 2, the second entry's
// text becomes the marker followed by Doi and "Doi" is returned. An n outside the list clears all
// marks and returns an empty text, as does a value that is no array.
std::string markPopupEntry(Value& items, int n) {
  if (!items.isArray()) return "";
  auto& list = items.arrayRef()->items;
  std::string chosen;
  for (std::size_t i = 0; i < list.size(); ++i) {
    Value& item = list[i];
    Value* text = &item;
    // For an entry given as an array the text is its first element. The pointer makes the write
    // below land in the list itself, not in a copy.
    if (item.isArray() && !item.arrayRef()->items.empty()) text = &item.arrayRef()->items[0];
    if (!text->isText()) continue;
    std::string s = text->str();
    // An empty text has no first character to overwrite, so it is widened to one blank; if chosen,
    // it still returns an empty text.
    if (s.empty()) s = " ";
    // The first character is replaced whatever it was, so entries must begin with a spare blank:
    // 'Unu' without one would turn into ' nu'.
    s[0] = static_cast<int>(i) + 1 == n ? kMarker : ' ';
    if (static_cast<int>(i) + 1 == n) chosen = s.substr(1);
    *text = Value::chr(s);
  }
  return chosen;
}

// The table is whichever work area is current when the menu is opened, so a caller must have
// selected the browsed table beforehand.
void browseOperationsMenu(Runtime& rt) {
  (void)xExecIeF10(rt, "O", coreState(rt).areas.alias());
}

namespace {

// The script editor's and the developer tools' functions.
void registerScriptEditorFunctions(Registry& reg) {
  // ---- Commands in their text form, the external editor ----------------------
  reg.add(
      "GCMD_EXPSTR",
      +[](Runtime& r, Args&) { return Value::memo(formatCommandText(commandBuffer(r))); });
  reg.add(
      "GCMD_IMPSTR",
      +[](Runtime& r, Args& a) {
        // Parsing works on a copy of the buffer, so a refused text returns before setCommandBuffer
        // and leaves the record variables as they were.
        CommandFields c = commandBuffer(r);
        if (!parseCommandText(a[0].str(), c)) return Value::logical(false);
        // The present value of GCMD_NB_UPD is handed back with the fields, so the import does not
        // choose a count of its own.
        setCommandBuffer(r, c, r.getVar("GCMD_NB_UPD").num());
        return Value::logical(true);
      },
      1, 1);
  reg.add(
         "CMD_ED",
         +[](Runtime& r, Args& a) {
           return Value::logical(cmdEd(r, a[0].str(), a[1].str(), a[2].str(), a[3].str()));
         },
         3, 4)
      .scriptsOnly();
  // The same editor call as CMD_ED, with an empty fourth text and the last flag set to true.
  reg.add(
         "CMD_F1",
         +[](Runtime& r, Args& a) {
           return Value::logical(cmdEd(r, a[0].str(), a[1].str(), a[2].str(), "", true));
         },
         3, 3)
      .scriptsOnly();
  reg.add(
         "WRITE_SEDITORE",
         +[](Runtime& r, Args& a) {
           // The arguments fill the structure by position, so the order of the members in
           // EditorSettings is part of this function's calling convention.
           EditorSettings s{a[0].str(), a[1].str(), a[2].str(), a[3].str()};
           return Value::logical(writeEditorSettings(runEnv(r), editorSettingsFile(r), s));
         },
         0, 4)
      .scriptsOnly();
  reg.add(
      "GET_SEDITORE",
      +[](Runtime& r, Args& a) {
        return Value::chr(
            editorSetting(readEditorSettings(runEnv(r), editorSettingsFile(r)), a[0].str()));
      },
      1, 1);

  // ---- The command browser ---------------------------------------------------------
  reg.add(
      "GCMD_ALL", +[](Runtime& r, Args&) { return Value::logical(opGcmd(r)); }, 0, 0);

  // ---- Developer tools -----------------------------------------------------------
  reg.add(
         "X_DEZVOPT",
         +[](Runtime& r, Args& a) {
           // Defaults to true: no argument, or one that is not a logical, counts as .T., and only
           // an explicit .F. turns it off. X_SETDELDOL below does the opposite and needs an
           // explicit .T.
           xDezvOpt(r, a.count() == 0 || !a[0].isLogical() || a[0].logical());
           return Value();
         },
         0, 1)
      .scriptsOnly();
  reg.add(
         "X_SETDELDOL",
         +[](Runtime& r, Args& a) {
           return Value::logical(setTroubleshooting(r, a[0].isLogical() && a[0].logical()));
         },
         1, 1)
      .scriptsOnly();
}

}  // namespace

void registerFileToolFunctions(Runtime& rt) {
  Registry& reg = rt.registry();
  reg.add(
         "X_DELTREE",
         +[](Runtime& r, Args& a) {
           // The type test comes first, so NIL or a number never reaches deleteTree and gives .F.
           // A tree that does not exist counts as deleted and gives .T.
           return Value::logical(a[0].isText() && deleteTree(r, a[0].str()));
         },
         1, 1)
      .scriptsOnly();
  reg.add(
      "X_NUMEPROGRAM",
      +[](Runtime& r, Args&) {
        // An unknown program name comes back as NIL, which callers can tell from an empty text.
        auto name = programName(r);
        return name ? Value::chr(*name) : Value();
      },
      0, 0);
}

void registerScriptToolFunctions(Runtime& rt) {
  registerScriptToolFunctions(rt, true);
}

// Passing false leaves out just the editor and developer group; the browse menus, dialogs,
// registry, file and form tools are registered either way.
void registerScriptToolFunctions(Runtime& rt, bool scriptEditor) {
  Registry& reg = rt.registry();
  if (scriptEditor) registerScriptEditorFunctions(reg);

  // ---- Browse operation menus ---------------------------------------------------
  reg.add(
      "X_F10", +[](Runtime& r, Args& a) { return Value::logical(xF10(r, a[0].str(), a[1])); }, 1,
      2);
  reg.add(
      "X_EXECIEF10",
      +[](Runtime& r, Args& a) {
        return Value::logical(xExecIeF10(r, a[0].str(), a[1].str(), a[2]));
      },
      2, 3);
  // The command is rebuilt by listedCommandOf, as in BLD_OPBLOCK, so both functions take the same
  // arguments.
  reg.add(
         "F10_EXEC",
         +[](Runtime& r, Args& a) {
           return Value::logical(f10Exec(r, listedCommandOf(a[0], a[1])));
         },
         1, 2)
      .scriptsOnly();
  reg.add(
      "X_XLS", +[](Runtime& r, Args&) { return Value::logical(xXls(r)); }, 0, 0);
  reg.add(
      "X_VIEWCOL", +[](Runtime& r, Args&) { return Value::logical(xViewCol(r)); }, 0, 0);
  reg.add(
         "X_WWWRUND", +[](Runtime& r, Args& a) { return Value::logical(xWwwRund(r, a[0].str())); },
         1, 1)
      .scriptsOnly();
  reg.add(
         "X_SELDELETE", +[](Runtime& r, Args&) { return Value::logical(xSelDelete(r)); }, 0, 0)
      .scriptsOnly();
  reg.add(
      "X_MESQRY",
      +[](Runtime& r, Args& a) {
        ui::Toolkit* tk = ui::uiOf(r);
        // The third argument is both the proposed answer and the place for the result. It is
        // written back even when the question fails or there is no toolkit, in which case it
        // returns the text it came with.
        std::string answer = a[2].str();
        bool ok = tk && xMesQry(*tk, a[0].str(), a[1].str(), answer);
        a.setRef(2, Value::chr(answer));
        return Value::logical(ok);
      },
      2, 3);
  reg.add(
      "X_MARCPDOPT",
      +[](Runtime&, Args& a) {
        Value items = a[0];  // arrays are shared: the caller's list is marked
        return Value::chr(markPopupEntry(items, static_cast<int>(a[1].num())));
      },
      2, 2);
  reg.add(
      "X_READEXTFILE",
      +[](Runtime& r, Args& a) { return fileDialog(r, a, a[1].isText() ? a[1].str() : ""); }, 1, 4);
  // Differs from X_READEXTFILE only in the title: here the second argument is a part that
  // importTitle completes, there it is the whole title.
  reg.add(
      "X_READIMPFILE",
      +[](Runtime& r, Args& a) { return fileDialog(r, a, importTitle(a[1].str())); }, 1, 4);
  reg.add(
      "X_READ_HLPCOL",
      +[](Runtime& rt, Args& a) {
        std::vector<Value> names;
        for (auto& n : readHelpColumns(rt, a[0].str(), a[1].str())) names.push_back(Value::chr(n));
        return Value::array(std::move(names));
      },
      2, 2);
  reg.add(
      "X_FILEMAN", +[](Runtime&, Args&) { return Value(); }, 0, 5);

  // ---- Table registry ------------------------------------------------------------
  reg.add(
      "X_SAVE_1FILE",
      +[](Runtime& r, Args& a) { return saveRegistrySlot(r, static_cast<int>(a[0].num())); }, 1, 1);
  reg.add(
      "X_SAVE_FILE", +[](Runtime& r, Args& a) { return saveRegistry(r, a[0]); }, 1, 1);
  reg.add(
      "X_REST_FILE",
      +[](Runtime& r, Args& a) {
        restoreRegistry(r, a[0], a[1]);
        return Value();
      },
      1, 2);
  // A single entry is restored by its text, whereas X_SAVE_1FILE selects the one to save by slot
  // number.
  reg.add(
      "X_REST_1FILE",
      +[](Runtime& r, Args& a) {
        restoreRegistryEntry(r, a[0].str(), a[1]);
        return Value();
      },
      2, 2);
  reg.add(
      "X_DEL_FILE",
      +[](Runtime& r, Args& a) {
        removeRegistryEntries(r, texts(a[0]));
        return Value();
      },
      1, 1);

  registerFileToolFunctions(rt);
  registerUiToolFunctions(rt);

  // The hook captures nothing and finds the Runtime through the toolkit that received the key; if
  // the toolkit has none, F10 does nothing.
  ui::setBrowseMenuHook(rt, [](ui::Toolkit& tk, ui::Window&) {
    if (Runtime* r = ui::runtimeOf(tk)) browseOperationsMenu(*r);
  });
}

}  // namespace qv::scripts
