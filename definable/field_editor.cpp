// The field definition editor (see field_editor.h).
#include "definable/field_editor.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "core/access.h"
#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/interaction.h"
#include "definable/field_changes.h"
#include "definable/field_code_words.h"
#include "definable/field_form.h"
#include "definable/field_formula_editor.h"
#include "definable/field_listings.h"
#include "definable/registry.h"
#include "entity/record/buffer.h"
#include "entity/record/def_builders.h"
#include "entity/record/held_lock.h"
#include "entity/record/table_scope.h"
#include "entity/screen_parts.h"
#include "entity/screens.h"
#include "platform/formula/registry.h"
#include "platform/term/keys.h"
#include "platform/value/text.h"
#include "ui/browse/filter_match.h"
#include "ui/form/form.h"

namespace qv::definable {
namespace {

using entity::BrowseColumn;

// Runs the editor of field definitions: it describes the list with its columns, layouts and menus,
// supplies the dialogs for viewing, editing, adding, deleting and renaming, and registers the
// formula functions that start them. Those that open the editor build a fresh definition and hand
// it to opEntity; the definition's hooks lead to the dialogs. The dialogs share the CMPS_
// variables, so a row must be read or initialised there before its form is built. The update
// counter read with the row goes along with an edit or a deletion.
constexpr int kPaneTop = 17, kExportPaneTop = 8;

// Answers "" for a value that is not text, so numbers such as CMPS_NB_UPD have to be read with
// getVar directly.
std::string var(Runtime& rt, const char* field) {
  const Value v = rt.getVar(std::string("CMPS_") + field);
  return v.isText() ? v.str() : "";
}

Ask asker(Runtime& rt) {
  return
      [&rt](const std::string& q, const std::string& preset) { return entity::ask(rt, q, preset); };
}

int screenWidth(Runtime& rt) {
  ui::Toolkit* tk = entity::toolkitOf(rt);
  // Without a toolkit the width counts as 80, so a definition can still be built when there is no
  // screen.
  return tk ? tk->maxCol() + 1 : 80;
}

std::string centred(const std::string& text, int width) {
  const std::string t = trimBlanks(text);
  if (static_cast<int>(t.size()) >= width) return t.substr(0, static_cast<std::size_t>(width));
  // An odd blank goes to the right: F.fisier in 11 positions gets one blank before it and two
  // after.
  const std::size_t left = (static_cast<std::size_t>(width) - t.size()) / 2;
  return padRight(std::string(left, ' ') + t, static_cast<std::size_t>(width));
}

// The whole mark field of the row.
std::string markField(table::Table& t, const char* field) {
  const int p = t.fieldPos(field);
  return p ? t.get(p).str() : "";
}

// A mark column cut to its width; F1 the definitions of its kind.
BrowseColumn marks(const char* heading, const char* field, const char* kind, int width) {
  // A heading that fits keeps its own blanks. A narrower column has it trimmed and centred again,
  // so Liste in 9 positions gets two blanks on each side.
  BrowseColumn c = entity::columnOf(width >= static_cast<int>(std::string(heading).size())
                                        ? padRight(heading, static_cast<std::size_t>(width))
                                        : centred(heading, width),
                                    "");
  const auto cut = [width](const std::string& v) {
    return padRight(v, static_cast<std::size_t>(width)).substr(0, static_cast<std::size_t>(width));
  };
  c.data = [field, cut](Runtime&, table::Table& t) { return Value::chr(cut(markField(t, field))); };
  // A number typed under the column picks the fields marked at that
  // position of the whole mark field, also beyond the column's cut.
  c.matches = [field, cut](Runtime&, table::Table& t, const std::string& filter) {
    const std::string v = markField(t, field);
    const bool number = !filter.empty() && std::all_of(filter.begin(), filter.end(), [](char ch) {
      return std::isdigit(static_cast<unsigned char>(ch)) != 0;
    });
    // Anything but plain digits is matched against the text as cut for display, so what the user
    // sees decides.
    if (!number) return ui::hFcar(Value::chr(cut(v)), filter);
    // Three digits at most are accepted, which also keeps stoi within the range of an int.
    if (filter.size() > 3) return false;
    const std::size_t n = static_cast<std::size_t>(std::stoi(filter));
    // Positions count from 1: typing 12 finds the rows whose twelfth mark, v[11], is not blank. 0
    // and positions past the end match nothing.
    return n >= 1 && n <= v.size() && v[n - 1] != ' ';
  };
  c.helpRun = [kind](Runtime& rt, int top, int left, int bottom) {
    // The help does nothing when HLP_TFL is not registered.
    if (!rt.registry().find("HLP_TFL")) return;
    std::vector<Value> args{Value::num(top), Value::num(left), Value::num(bottom),
                            Value::logical(false), Value::chr(kind)};
    (void)rt.callFunction("HLP_TFL", args);
  };
  return c;
}

// The widths of the three mark columns of layout 1: 20 each, narrowed one
// position at a time in turn until the browse fits the screen.
std::array<int, 3> markWidths(int screen) {
  std::array<int, 3> w{20, 20, 20};
  const int fixed = 7 + 31 + 3;  // code, name, open flag (each and its separator)
  const int room = screen - 2;
  // With 80 columns room is 78 and the marks may take 34 together, so 26 steps down from 60 leave
  // 11, 11 and 12. From 106 columns on nothing is cut. The test for more than 3 ends the loop on a
  // very narrow screen, when each column is down to 1.
  for (int i = 0; fixed + w[0] + w[1] + w[2] + 3 > room && w[0] + w[1] + w[2] > 3; i = (i + 1) % 3)
    if (w[static_cast<std::size_t>(i)] > 1) --w[static_cast<std::size_t>(i)];
  return w;
}

std::vector<BrowseColumn> columns(int screen) {
  std::vector<BrowseColumn> v;
  BrowseColumn code = entity::columnOf(" Cimp ", col::COMP, 1);
  code.helpRun = [](Runtime& rt, int top, int left, int bottom) {
    if (!rt.registry().find("HLP_CMPS")) return;
    std::vector<Value> args{Value::num(top), Value::num(left), Value::num(bottom),
                            Value::logical(false), Value::chr(currentCode(rt))};
    (void)rt.callFunction("HLP_CMPS", args);
  };
  v.push_back(code);
  BrowseColumn name = entity::columnOf("           Denumire           ", col::DENUM);
  name.substring = true;
  name.picture = "@!";
  v.push_back(name);
  const std::array<int, 3> w = markWidths(screen);
  v.push_back(marks(" F.fisier ", col::FF, "2", w[0]));
  v.push_back(marks("F.articol ", col::FG, "3", w[1]));
  v.push_back(marks("     Liste     ", col::LL, "5", w[2]));
  BrowseColumn open = entity::columnOf("Ds", "");
  open.data = [](Runtime&, table::Table& t) {
    const int p = t.fieldPos(col::DESCH);
    // A missing column or a value that is not logical shows as N.
    return Value::chr(p && t.get(p).isLogical() && t.get(p).logical() ? "D" : "N");
  };
  open.filter = "D";
  v.push_back(open);
  // Columns 6 to 8 repeat 2 to 4 at the full 20 positions, for the layouts that show a single kind
  // of mark. The layouts in cmpsEntity address columns by their index here, so inserting or moving
  // one means changing those lists too.
  v.push_back(marks(" F.fisier ", col::FF, "2", 20));
  v.push_back(marks("F.articol ", col::FG, "3", 20));
  v.push_back(marks("     Liste     ", col::LL, "5", 20));
  return v;
}

// The fields of the current file only, while the editor runs.
bool limitToCurrentFile(Runtime& rt) {
  table::WorkAreas& a = coreState(rt).areas;
  table::Table* t = a.table(a.areaOf("cmps"));
  const std::string code = currentCode(rt);
  if (!t || code.empty()) return false;
  const int comp = t->fieldPos(col::COMP);
  // The filter keeps its own copy of the code and goes on limiting the table to that file even if
  // another becomes current, so a change of file needs a new call. It also holds a plain pointer
  // to the table and must not outlive it.
  t->setFilter([t, comp, code] { return t->get(comp).str().compare(0, 2, code) == 0; },
               "LEFT(COMP,2) == '" + code + "'");
  (void)t->setOrder(1);
  (void)t->seek(Value::chr(code), table::SeekMode::Soft);
  // The soft seek can run off the end when the file has no fields at or after its code; the table
  // then goes back to the top.
  if (t->eof()) (void)t->goTop();
  return true;
}

// Whether the row of the buffer's field still has the counter read.
bool stillAsRead(Runtime& rt) {
  FieldRow row;
  // Compares the stored row's counter with the one in the buffer. A row that can no longer be read
  // also counts as changed.
  return readFieldRow(rt, var(rt, col::COMP), &row) &&
         static_cast<int>(row[col::NB_UPD].num()) ==
             static_cast<int>(rt.getVar("CMPS_NB_UPD").num());
}

// Stands the editor's table on the field and reads it into the buffer.
bool reread(Runtime& rt, const entity::EntityDef& def, const std::string& code) {
  table::Table* t = entity::entityTable(rt, def);
  if (!t) return false;
  (void)t->setOrder(1);
  // The key is the code in upper case padded to 6, so c305 is sought as C305 and two blanks. The
  // buffer is filled only after an exact hit.
  if (!t->seek(Value::chr(padRight(upperAscii(trimBlanks(code)), 6)), table::SeekMode::Exact)
           .ok() ||
      !t->found())
    return false;
  return entity::readBuffer(rt, def);
}

// The field form with its formula pane, as one dialog (op 'V', 'E', 'A').
// The buffer holds the field. True when the field was saved.
bool fieldDialog(Runtime& rt, const entity::EntityDef& def, char op, const std::string& arg) {
  ui::Toolkit* tk = entity::toolkitOf(rt);
  if (!tk) return false;
  const bool attach = arg == "T";
  // The argument is either T for attaching, a two-character export code, or something else that
  // selects neither.
  const std::string exportCode = !attach && arg.size() == 2 ? arg : "";
  rt.declarePrivate("X_FISEXP", Value::chr(exportCode.empty() ? "  " : exportCode));
  // Viewing goes straight to the formula pane and ends with it, so the form is displayed but not
  // read.
  bool saved = false, toPane = op == 'V';
  // Each round builds the form and the pane again from the buffer, so a changed op or a newly read
  // row shows at once. The rounds alternate between form and pane until one of them is left.
  for (;;) {
    // A field being added has no stored code yet, so its pane starts with an empty one.
    const std::string code = op == 'A' ? "" : var(rt, col::COMP);
    const entity::FormMode mode{op, false, 1, arg};
    ui::WindowRef form = entity::getsEntity(rt, def, mode);
    cmpsFieldHelps(*form);
    const int paneTop = exportCode.empty() ? kPaneTop : kExportPaneTop;
    form->top = 1;
    form->bottom = paneTop - 1;
    form->title = cmpsFormTitle(rt, op);
    // Both keys end the form with a text value. Further down isText() tells this jump to the pane
    // from an ordinary end of the form.
    auto swap = [](ui::Toolkit&, const ui::KeyCall&) { return Value::chr("TAB"); };
    tk->setExitKey(form.get(),
                   ui::Key{key::Tab, "Tab        - Salt la fereastra de formule", swap});
    tk->setExitKey(form.get(),
                   ui::Key{key::ShiftTab, "Shift Tab  - Salt la fereastra de formule", swap});
    ui::WindowScope shown(*tk, form);
    FormulaPane pane(rt, code, paneTop, exportCode.empty() ? "  " : exportCode);
    if (toPane) {
      const PaneEnd end = pane.run(op != 'V' && !attach);
      // Any end other than Leave returns to the form, except when viewing.
      if (end == PaneEnd::Leave || op == 'V') return saved;
      toPane = false;
    }
    const Value v = ui::readForm(*tk, *form);
    // A logical false means the form was abandoned. The answer is still saved, because an earlier
    // round may already have written the field.
    if (v.isLogical() && !v.logical()) return saved;
    const FieldRow row = fieldRowFromBuffer(rt);
    // The code is noted before saving, since it is needed afterwards to find the stored row again.
    const std::string now = row.at(col::COMP).str();
    // Opened and left as it was: nothing to write.
    if (op == 'E' && fieldRowUnchanged(rt, row)) {
      if (!v.isText()) return saved;
      // An unchanged field skips the save but still follows the jump to the pane.
      toPane = true;
      continue;
    }
    const bool ok =
        op == 'A'
            ? saveNewField(rt, row)
            : saveEditedField(rt, row, static_cast<int>(rt.getVar("CMPS_NB_UPD").num()), asker(rt));
    if (!ok) {
      // After a refused save the user gets the form again. If the stored counter no longer matches
      // the buffer, the dialog ends instead, as another try would go out with the same outdated
      // counter.
      if (op == 'E' && !stillAsRead(rt)) return saved;
      continue;
    }
    saved = true;
    // Once stored, a new field is treated as an existing one: the next round takes its code from
    // the buffer and saves through saveEditedField.
    op = 'E';
    // Reading the row back gives the next save the counter as it is stored now; with the old one
    // the dialog's own save would look like a foreign change.
    if (!reread(rt, def, now)) return saved;
    if (!v.isText()) return saved;
    toPane = true;
  }
}

bool viewField(Runtime& rt, const entity::EntityDef& def, const std::string& arg) {
  // The argument - belongs to the separator line in the list of exports, so choosing it shows
  // nothing.
  if (arg == "-" || !entity::readBuffer(rt, def)) return true;
  (void)fieldDialog(rt, def, 'V', arg);
  return true;
}

// MODIFICARE COD CIMP: the new code, then the change everywhere.
bool renameDialog(Runtime& rt) {
  ui::Toolkit* tk = entity::toolkitOf(rt);
  if (!tk) return false;
  const std::string code = trimBlanks(var(rt, col::COMP));
  FieldRow row;
  if (!readFieldRow(rt, code, &row)) return false;
  // Both refusals come before the new code is asked for. The index keys name columns, hence the S
  // put before the code in the second test.
  std::string refusal;
  if (row[col::REZ].isLogical() && row[col::REZ].logical())
    refusal = "Cimp rezervat. Codul nu poate fi modificat !";
  else if (cmps_IsIKey(rt, "S" + code))
    refusal = "Cimp referit din expresiile cheilor de index !";
  if (!refusal.empty()) {
    tk->mesErr(refusal);
    return false;
  }
  // The entry starts with the two characters of the file and four blanks. The value is shared
  // between the input item and this function, which reads it once the window has closed.
  auto fresh = std::make_shared<Value>(Value::chr(padRight(code.substr(0, 2), 6)));
  std::vector<ui::FormItem> items;
  items.push_back(ui::sayItem(1, 1, "Cimpul: " + code + " --> " + trimBlanks(var(rt, col::DENUM))));
  items.push_back(
      ui::sayItem(3, 1, "Vechiul cod referit in formulele din descrierile de cimpuri,"));
  items.push_back(
      ui::sayItem(4, 1, "formule de calcul si operatii/ferestre/liste, va fi inlocuit"));
  items.push_back(ui::sayItem(5, 1, "cu cel nou."));
  items.push_back(ui::sayItem(6, 1, "ATENTIE ! Operatie critica, in caz de incident restaurati !"));
  items.push_back(ui::sayItem(8, 1, "Cod vechi: " + padRight(code, 6)));
  items.push_back(ui::sayItem(8, 22, "Cod nou:"));
  auto g = ui::newGet("CODNOU", ui::bindValue(fresh), 8, 31, codePicture(code.substr(0, 2)));
  g->postValidate = [&rt, code](ui::Get& get, bool) {
    const std::string c = get.bufferValue().isText() ? get.bufferValue().str() : "";
    std::string why = newCodeError(rt, c);
    // A code that passes newCodeError must still keep the file's prefix: for C305 an entry of X310
    // is refused.
    if (why.empty() && upperAscii(trimBlanks(c)).compare(0, 2, code.substr(0, 2)) != 0)
      why = "Cimp vid!";
    return ui::hValid(why.empty(), why);
  };
  // F1: the file's fields.
  g->cargo.f1 = [&rt](ui::Toolkit& k, ui::Get&) {
    if (!rt.registry().find("HLP_CMPS")) return;
    std::vector<Value> args{Value::num(7), Value::num(10), Value::num(k.maxRow() - 2),
                            Value::logical(false), Value::chr(currentCode(rt))};
    (void)rt.callFunction("HLP_CMPS", args);
  };
  items.push_back(g);
  auto w =
      ui::newGetWindow(*tk, "", 5, 8, 18, 73, "MODIFICARE COD CIMP", Value(), std::move(items));
  const Value v = tk->popupWindow(w);
  // Only a logical true confirms the window; any other result leaves the field as it is.
  if (!v.isLogical() || !v.logical()) return false;
  const std::string renamed = fresh->isText() ? fresh->str() : "";
  const bool ok = renameField(rt, code, renamed, asker(rt));
  // The editor's list at once: its table limited to the file again and on
  // the field under its new code; the wait message gone.
  (void)limitToCurrentFile(rt);
  if (ok) {
    table::WorkAreas& a = coreState(rt).areas;
    if (table::Table* t = a.table(a.areaOf("cmps")))
      (void)t->seek(Value::chr(padRight(upperAscii(trimBlanks(renamed)), 6)),
                    table::SeekMode::Exact);
  }
  tk->mesHlp("");
  return ok;
}

// CMPS_DESCH on the editor's current field.
bool openOrClose(Runtime& rt) {
  table::WorkAreas& a = coreState(rt).areas;
  table::Table* t = a.table(a.areaOf("cmps"));
  if (!t || t->eof() || !x_AccesTest(rt, "E")) return false;
  // The code comes from the table row and not from the buffer, so no row has to be read first.
  const std::string code = t->get(t->fieldPos(col::COMP)).str();
  return toggleField(rt, code, asker(rt));
}

bool deleteDialog(Runtime& rt, const entity::EntityDef& def) {
  entity::OperationScope op(rt, def, 'D');
  ui::Toolkit* tk = entity::toolkitOf(rt);
  if (!tk || !x_AccesTest(rt, "D") || !entity::readBuffer(rt, def)) return false;
  // The lock is taken before the form appears and held until the function returns, so it covers
  // the user's answer as well as the deletion.
  entity::HeldLock lock(rt, "cmps");
  if (!lock.ok()) return false;
  ui::WindowRef form = entity::getsEntity(rt, def, {'D', false, 1, ""});
  form->top = 1;
  form->bottom = kPaneTop - 1;
  form->title = cmpsFormTitle(rt, 'D');
  // The form and the pane are only set up here: neither readForm nor run is called, and the one
  // dialogue with the user goes through the asker given to deleteField.
  ui::WindowScope shown(*tk, form);
  FormulaPane pane(rt, var(rt, col::COMP), kPaneTop);
  return deleteField(rt, var(rt, col::COMP), static_cast<int>(rt.getVar("CMPS_NB_UPD").num()),
                     asker(rt));
}

std::uint32_t addDialog(Runtime& rt, const entity::EntityDef& def, const std::string& mode) {
  entity::OperationScope op(rt, def, 'A');
  table::Table* t = entity::entityTable(rt, def);
  if (!t || !x_AccesTest(rt, "A")) return 0;
  entity::HeldLock lock(rt, "cmps");
  if (!lock.ok()) return 0;
  // Mode o starts the new field as a copy of the current row, so it needs one; other modes start
  // from an initialised buffer.
  if (mode == "o") {
    if (t->eof() || !entity::readBuffer(rt, def)) return 0;
    cmps_Read(rt, true);
  } else {
    entity::initBuffer(rt, def);
  }
  // The limit to the current file is taken off while the dialog runs, so finding the new row does
  // not depend on it. Condition and text are kept together and put back afterwards, whether or not
  // a field was saved.
  const std::function<bool()> filter = t->filter();
  const std::string filterText = t->filterText();
  t->clearFilter();
  const bool saved = fieldDialog(rt, def, 'A', "");
  if (filter) t->setFilter(filter, filterText);
  // The answer is the record the table stands on after saving, or 0 when nothing was added.
  return saved && !t->eof() ? t->recNo() : 0;
}

// The column exports of this file ("7" definitions of kind "C" towards a
// registered export file): their export codes and plural names.
std::vector<std::pair<std::string, std::string>> columnExports(Runtime& rt) {
  std::vector<std::pair<std::string, std::string>> out;
  entity::TableScope s(rt, "tfl", 1);
  table::Table* t = s.table();
  const std::string code = currentCode(rt);
  if (!t || code.empty()) return out;
  (void)t->seek(Value::chr(code + "7"), table::SeekMode::Soft);
  // The loop stops at the first row of another file or kind, which relies on order 1 keeping the
  // rows of one file and kind together. For file C3 the rows read are those with C37.
  for (; !t->eof() &&
         t->get(t->fieldPos(col::FIS)).str() + t->get(t->fieldPos(col::ORD)).str() == code + "7";
       (void)t->skip(1)) {
    const std::string nr = t->get(t->fieldPos(col::NR)).str();
    if (trimBlanks(t->get(t->fieldPos(col::DENUM)).str()).empty() ||
        t->get(t->fieldPos(col::TIPL)).str() != "C" || nr.size() < 2)
      continue;
    // The second character of the number picks the export file: a number ending in 2 gives E2.
    // Unregistered targets are left out.
    const std::string target = std::string("E") + nr[1];
    if (!registeredCode(rt, target)) continue;
    const Value plural = get_XFisObj(rt, target, kPlural);
    // An export file without a plural text is listed under its code.
    out.push_back({target, plural.isText() ? trimBlanks(plural.str()) : target});
  }
  return out;
}

}  // namespace

entity::EntityRef cmpsEntity(Runtime& rt) {
  const int sw = screenWidth(rt);
  auto d = std::make_shared<entity::EntityDef>();
  d->alias = "cmps";
  d->title = "Descrieri cimpuri";
  d->prefix = "CMPS";
  d->keyField = col::COMP;
  d->opens = {"cmpf", "tfl"};
  d->opensIfCatalogued = {"dict", "cf"};
  d->bufferVars = {"CMPS_LRN", "CMPS_RN", "CMPS_TIPV"};
  d->formFor = cmpsFormFields;
  d->browseTitleOf = [](Runtime& r) {
    const Value plural = entrySlot(r, currentIndex(r), kPlural);
    return "Cimpuri / " + (plural.isText() ? trimBlanks(plural.str()) : std::string());
  };
  d->columns = columns(sw);
  // The numbers are positions in the vector built by columns(): the first layout shows the
  // narrowed marks 2 to 4, the others one full-width mark column each, with the open flag last.
  d->layouts = {{"Denumire", {0, 1, 2, 3, 4, 5}},
                {"Denumire+f.fisier", {0, 1, 6, 5}},
                {"Denumire+f.articol ", {0, 1, 7, 5}},
                {"Denumire+liste", {0, 1, 8, 5}}};
  d->markLayouts = true;
  d->menu.layouts = "Fereastra";
  // Narrow screens get shorter captions: an 80-column screen has both the short View and Edit
  // entries and the plain Esc.
  d->menu.view = sw <= 83 ? "Vizualiz." : "Vizualizare";
  d->menu.edit = sw <= 83 ? "Modific." : "Modificare";
  d->menu.add = "Adaugare";
  d->menu.create = "Creare ";
  d->menu.copy = "Copiere";
  d->menu.remove = "Stergere";
  d->menu.lists = "";
  d->menu.back = sw <= 88 ? "Esc" : "Esc-revenire";
  const auto exports = columnExports(rt);
  std::size_t longest = 0;
  for (const auto& [c, name] : exports) longest = std::max(longest, name.size());
  // The separator is as long as the longest export name, but at least 30 characters.
  const std::string line(std::max<std::size_t>(longest, 30), '\xC4');
  d->viewModes = {{"Cimp", ""}};
  d->editModes = {{"Cimp", ""}, {"Atasare cimp la ferestre/liste", "T"}, {"Cod cimp", "R"}};
  if (!exports.empty()) {
    // The argument - marks the line as a mere separator; viewField and editOther both do nothing
    // for it.
    d->viewModes.push_back({line, "-"});
    d->editModes.push_back({line, "-"});
    for (const auto& [c, name] : exports) {
      d->viewModes.push_back({name, c});
      d->editModes.push_back({name, c});
    }
  }
  entity::MenuEntry desch;
  desch.caption = "Desch/inch";
  desch.name = "CMPS_DESCH";
  desch.beforeLists = true;
  entity::MenuEntry lists;
  lists.caption = "Listare sel.";
  lists.entries = {{"Descriere completa", "CMPS_CPRINT"}, {"Formule de calcul", "CMPS_FPRINT"}};
  if (!exports.empty()) {
    lists.entries.push_back({line, ""});
    // Actions are matched to entries by position. At this point there are three entries, two
    // listings and the separator, so the resize gives them empty actions and each export then adds
    // one item to both vectors.
    lists.actions.resize(lists.entries.size());
    for (const auto& [c, name] : exports) {
      lists.entries.push_back({name, "CMPS_EPRINT"});
      // The action carries the export code itself, because the name CMPS_EPRINT is the same for
      // each export.
      lists.actions.push_back([c](Runtime& r) { (void)cmps_EPrint(r, c); });
    }
  }
  lists.beforeLists = true;
  d->extraMenu = {desch, lists};
  // These hooks tie the list to the buffer: the table is limited right after opening, and
  // cmps_Read or cmps_Init completes the variables once a row is read or initialised.
  d->afterOpen = limitToCurrentFile;
  d->afterRead = [](Runtime& r) { cmps_Read(r, false); };
  d->afterInit = cmps_Init;
  // The hooks take a plain pointer to the definition. A shared pointer stored inside the object it
  // owns would keep it alive for good. The pointer is valid as long as the hook is, since both
  // belong to the definition.
  d->viewOther = [self = d.get()](Runtime& r, const std::string& arg) {
    return viewField(r, *self, arg);
  };
  d->editOther = [self = d.get()](Runtime& r, const std::string& arg) -> std::optional<bool> {
    if (arg == "-") return false;
    // Renaming branches off before the lock below is taken; the other edits hold that lock for as
    // long as their dialog runs.
    if (arg == "R") return renameDialog(r);
    entity::HeldLock lock(r, "cmps");
    if (!lock.ok()) return false;
    return fieldDialog(r, *self, 'E', arg);
  };
  d->addOther = [self = d.get()](Runtime& r, const std::string& mode) {
    return addDialog(r, *self, mode);
  };
  d->deleteOther = [self = d.get()](Runtime& r) { return deleteDialog(r, *self); };
  return d;
}

void registerFieldEditor(Registry& reg) {
  reg.addCallable("OP_CMPS", [](Runtime& rt, Args& a) {
    // The operation is trimmed and put in upper case, but the argument stays as given, since
    // addDialog compares its mode o in lower case.
    const std::string op = a[0].isText() ? upperAscii(trimBlanks(a[0].str())) : "";
    const std::string arg = a[1].isText() ? a[1].str() : "";
    // The definition is built for each call because its columns depend on the screen width and its
    // export entries on the current file.
    const entity::EntityRef def = cmpsEntity(rt);
    (void)entity::opEntity(rt, *def, op, arg);
    return Value::logical(true);
  });
  // op on the current field with the argument at `at` (or `dflt`).
  auto on = [](const char* op, int at, const char* dflt) {
    // The values are captured by copy, as the returned function outlives this call; the pointers
    // stay valid because string literals are passed.
    return [op, at, dflt](Runtime& rt, Args& a) {
      const std::string given = a[at].isText() ? a[at].str() : dflt;
      const entity::EntityRef def = cmpsEntity(rt);
      (void)entity::opEntity(rt, *def, op, given);
      return Value::logical(true);
    };
  };
  reg.addCallable("CMPS_VIEW", on("V", 1, ""));
  reg.addCallable("CMPS_EDIT", [](Runtime& rt, Args& a) {
    const bool attach = a[0].isLogical() && a[0].logical();
    const std::string exp = a[1].isText() ? a[1].str() : "";
    // A true first argument selects attaching and overrides an export code in the second.
    const entity::EntityRef def = cmpsEntity(rt);
    (void)entity::opEntity(rt, *def, "E", attach ? "T" : exp);
    return Value::logical(true);
  });
  reg.addCallable("CMPS_ADD", on("A", 0, "r"));
  reg.addCallable("CMPS_DELETE", on("D", 0, ""));
  reg.addCallable("CMPS_CHNGFLDN", [](Runtime& rt, Args&) {
    // Renaming runs as an edit with the argument R, which editOther passes on to renameDialog.
    const entity::EntityRef def = cmpsEntity(rt);
    (void)entity::opEntity(rt, *def, "E", "R");
    return Value::logical(true);
  });
  reg.addCallable("CMPS_DESCH", [](Runtime& rt, Args&) { return Value::logical(openOrClose(rt)); });
  reg.addCallable("CMPS_INIT", [](Runtime& rt, Args&) {
    // Works directly on the CMPS_ variables without opening the editor, as CMPS_READ does too.
    cmps_Init(rt);
    return Value::logical(true);
  });
  reg.addCallable("CMPS_READ", [](Runtime& rt, Args& a) {
    cmps_Read(rt, a[0].isLogical() && a[0].logical());
    return Value::logical(true);
  });
  reg.addCallable("CMPS_CPRINT",
                  [](Runtime& rt, Args&) { return Value::logical(cmps_CPrint(rt)); });
  reg.addCallable("CMPS_FPRINT",
                  [](Runtime& rt, Args&) { return Value::logical(cmps_FPrint(rt)); });
  reg.addCallable("CMPS_EPRINT", [](Runtime& rt, Args& a) {
    return Value::logical(cmps_EPrint(rt, a[0].isText() ? a[0].str() : ""));
  });
  reg.addCallable("HLP_RN", [](Runtime& rt, Args& a) {
    ui::Toolkit* tk = entity::toolkitOf(rt);
    // Without a screen the bottom row defaults to 22; the top row defaults to 5 when the first
    // argument is not a number.
    const int bottom = tk ? tk->maxRow() - 2 : 22;
    hlpRn(rt, a[0].isNum() ? static_cast<int>(a[0].num()) : 5,
          a[2].isNum() ? static_cast<int>(a[2].num()) : bottom);
    return Value::logical(true);
  });
  reg.addCallable("NOMOK", [](Runtime& rt, Args& a) {
    return Value::logical(nomOk(rt, a[0].isText() ? a[0].str() : ""));
  });
}

}  // namespace qv::definable
