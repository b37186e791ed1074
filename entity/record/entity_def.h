// The definition of a master table over the entity template: what the
// template needs to know about one table to give it every operation.
//
// Layer: entity/record, over core. An EntityDef is data plus a few hooks; it
// holds no state of a run. The record protocol (record_protocol.h) reads it
// without screens; the screens (entity/) read the same definition for the
// browse, the form, the pick list and the lists. Whatever a hook is not given
// for, the template does the common thing.
//
// Names every entity gets (E = the upper-case prefix, by default the alias):
//   buffer        a private memory variable <E>_<FIELD> per table field
//   operations    OP_<E> <E>_ALL <E>_VIEW <E>_EDIT <E>_ADD <E>_DELETE <E>_INIT
//                 <E>_READ <E>_GETS <E>_WRITE <E>_RELLOCK <E>_RELUPD <E>_RELUNLOCK
//   look-ups      VF_<E> (key, @name, @counter) and HLP_<E> (top, left, bottom, lEnter)
//
// Contents: FormField, RelatedRow, DeleteGuard, BrowseColumn, ModeEntry, Layout, ListDef,
//           BrowseKey, MenuEntry, MenuCaptions, EntityDef and its name helpers.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/columns/columns.h"
#include "platform/formula/runtime.h"
#include "platform/table/table.h"

namespace qv::ui {
class Window;
}

namespace qv::entity {

// Field states of a form (as the form windows number them).
inline constexpr int kRequired = 1;
inline constexpr int kEditable = 3;
inline constexpr int kLocked = 4;

// What the form is opened for: the operation letter of X_OPER, and for an
// add whether it copies the current record.
struct FormMode {
  char op = 'V';      // 'V' view, 'E' edit, 'A' add, 'D' delete
  bool copy = false;  // add by copying
  int layout = 1;     // the browse layout (X_FLGECRAN)
  std::string arg;    // the mode argument of OP_<E>, <E>_VIEW, <E>_EDIT ("" = none)
};

// One field of the record form.
struct FormField {
  std::string label;    // "Cod:"
  std::string field;    // buffer suffix: the variable is <E>_<field>
  std::string picture;  // "" = from the table field
  // When given, the picture of the form being built (a width read from the
  // buffer, say); it takes the place of `picture`.
  std::function<std::string(Runtime&)> pictureOf;
  // When given, the label from the buffer; a field that names this one in
  // `refreshes` shows the label and the picture (`pictureOf`) again (an
  // amount that becomes a quantity, say).
  std::function<std::string(Runtime&)> labelOf;
  // The field's state in a mode; empty = required in an add of the key,
  // locked in view and delete, editable otherwise.
  std::function<int(const FormMode&)> state;
  // When given, the state from the buffer too (a field locked by another
  // field's value); it takes the place of `state`.
  std::function<int(Runtime&, const FormMode&)> stateOf;
  // Validation: an empty text accepts, any other text is the refusal shown.
  std::function<std::string(Runtime&, const Value&)> valid;
  // When given, run after `valid` accepts a value the user changed in this
  // field: the fields it moves (a price chain, say). A field shown again
  // because another one changed is only checked, never moved from.
  std::function<void(Runtime&, const Value&)> onChange;
  std::string help;  // F1: a registry name called as (top, left, bottom, lEnter)
  // F1 when given, in place of `help`: a list that takes other arguments
  // (a rubric of the dictionary, say), called with the rows of its window.
  std::function<void(Runtime&, int top, int left, int bottom)> helpRun;
  std::vector<std::string> refreshes;   // buffer suffixes shown again after a change
  std::function<Value(Runtime&)> init;  // the value of a new record; empty = blank
  bool optional = false;                // left out of the form when the table lacks `field`
  // Where the label stands in the form (row from 0, column); the value
  // follows the label. Not given (-1): one row each, values aligned.
  int row = -1, col = 1;
  // When given, the field is entered only while it answers true (a field
  // that depends on another's value).
  std::function<bool(Runtime&)> when;
  bool sameRow = false;  // placed after the previous field, on its row
  // When given, a text shown after the value ("--> " + the name of the row
  // the value refers to), drawn again whenever the field changes.
  std::function<std::string(Runtime&)> note;
  // When given, a line shown and never entered (a related row's name, say):
  // its text from the buffer, drawn again when a field that names it in
  // `refreshes` changes; `field` is only its name there.
  std::function<Value(Runtime&)> shows;
  // A line of box characters across the form on this field's row, never
  // entered (rows of one kind set apart from the next); `field` only names it.
  bool rule = false;
  // When given, the message line while the field is entered (its codes,
  // say).
  std::string hint;
};

// A row of another table that the record refers to: locked during a save and
// checked against the counter captured when the reference was validated.
struct RelatedRow {
  std::string alias;                   // "grm"
  std::string keyField;                // the buffer suffix holding its key ("GRUPA")
  std::string field = col::COD;        // the key field of the related table
  int order = 1;                       // the order its key is sought in
  std::string nameField = col::DENUM;  // of the related table
  std::string nameVar;                 // "GRM_DENUM"
  std::string counterVar;              // "GRM_NB_UPD"
  int nameWidth = 30;                  // blanks of a name not found
  // The refusal of a key the related table lacks (a blank key is accepted).
  std::string missing = "Cod INEXISTENT !";
  // A table of another subsystem: where the catalogue lacks it, the key is
  // neither checked nor locked.
  bool ifCatalogued = false;
  // When given, the row is locked and checked only while it answers true.
  std::function<bool(Runtime&)> when;
};

// A reason not to delete: a row of another table using the record.
struct DeleteGuard {
  std::string alias;     // "lotm"
  int order = 0;         // 0: a scan of the whole table
  std::string keyField;  // buffer suffix of the key sought; "" = the entity's key
  // When given, the key sought (say a type letter + "-" + the code).
  std::function<std::string(Runtime&)> key;
  // A table the catalogue does not list is not checked (it belongs to a
  // subsystem or an application this installation lacks).
  bool onlyIfCatalogued = false;
  // When given, a row found must also pass it (or, for a scan, only it decides).
  std::function<bool(Runtime&, table::Table&)> verify;
  // When given, the guard runs (its progress told) only while it answers
  // true (the record is of the kind whose documents it looks for, say).
  std::function<bool(Runtime&)> when;
  std::string progress;  // "Se verifica daca exista in ..."
  std::string message;   // "... STERGERE ABANDONATA !"
};

// A browse column: heading, what it shows, picture, index order and F1.
struct BrowseColumn {
  std::string heading;
  std::string field;                                   // a field of the table; or
  std::function<Value(Runtime&, table::Table&)> data;  // computed
  std::string picture;
  int order = 0;           // index order of its quick search, 0 none
  std::string help;        // F1: a registry name, "" none
  bool substring = false;  // the typed filter matches anywhere, case ignored
  std::string flags;       // the browse's column flags ("N" hidden)
  bool optional = false;   // hidden (and left out of lists) when the table lacks `field`
  std::string filter;      // the filter typed in advance ("D": pre-filtered)
  // F1 when given, in place of `help` (as FormField::helpRun).
  std::function<void(Runtime&, int top, int left, int bottom)> helpRun;
  // When given, whether the column searches its index `order` with a prefix
  // filter (true) or, without an index, anywhere in the value, case ignored
  // (false); read when the browse is built (a parameter, say).
  std::function<bool(Runtime&)> ordered;
  // When given, whether the current row passes a typed filter, in place of
  // the match the column's type chooses (a whole field behind a narrowed
  // column, say).
  std::function<bool(Runtime&, table::Table&, const std::string& filter)> matches;
};

// A further key of the table screen's browse (and, when asked, of the pick
// list): its help line and what it does to the browse window; the run
// answers false to beep.
struct BrowseKey {
  int key = 0;
  std::string help;
  std::function<bool(Runtime&, ui::Window&)> run;
  bool inPickList = false;
};

// An entry of the view or edit pull-down: its caption and the mode argument
// the record window is opened with, offered only while `when` answers true.
struct ModeEntry {
  std::string caption;
  std::string arg;
  std::function<bool(Runtime&)> when;
};

// A browse layout: a caption of the "Fereastra" menu and its columns
// (indexes into EntityDef::columns, 0-based).
struct Layout {
  std::string caption;
  std::vector<int> columns;
  // A layout of the supplementary fields (those after NB_UPD): `columns`,
  // then one column per supplementary field; offered only when the table
  // has any. While they do not fit the screen, the columns at the positions
  // `dropOrder` (into `columns`) are dropped, in that order; the column at
  // position `narrow` (when >= 0) then takes the width left, at most its
  // own, and is left out when that is under 8. Without supplementary
  // fields the column at `narrow` alone takes the width the others leave.
  bool supplementary = false;
  std::vector<int> dropOrder;
  int narrow = -1;
  // A field the table must have for the layout to be offered ("!" + a
  // field: one it must lack); "" always.
  std::string needs;
  // The browse's title in this layout; "" = the table's title and the
  // caption in brackets.
  std::string title;
  // When given, the rows this layout shows: added to the table's own filter
  // (as `rowsText`) while the layout is chosen; the table's filter comes
  // back when the table screen ends.
  std::function<bool(Runtime&, table::Table&)> rows;
  std::string rowsText;
  // When above 0, a separator line of that many box characters stands
  // before the layout's entry in the pull-down.
  int ruleBefore = 0;
  // When given, the layout is offered only while it holds, and its columns
  // are those it gives in place of `columns`: both read again after each
  // command of the bar (the rows a command rebuilt may change them).
  std::function<bool(Runtime&)> when;
  std::function<std::vector<int>(Runtime&)> columnsNow;
  // When >= 0, the column at this position (into `columns`) takes the width
  // the others leave on the screen, at most `fillMost`; its heading is
  // padded to it, or loses its blanks first when narrower.
  int fill = -1;
  int fillMost = 0;
};

// A list of the browse selection.
struct ListDef {
  std::string caption;       // the menu entry
  std::string code;          // list code ("NOMM")
  std::string name;          // its name ("Nomenclator de articole")
  std::vector<int> columns;  // indexes into EntityDef::columns; empty = every one
  // When given, the entry runs this registry name (the entity's table
  // selected; with `argument` as its one argument when not 0) instead of a
  // list of the columns.
  std::string call;
  int argument = 0;
  // When given, the list ends with this text and the count of the rows
  // printed right-aligned in `totalWidth` (" TOTAL:", 5).
  std::string total;
  int totalWidth = 5;
  // When given, the entry is offered only while it answers true; asked
  // when the table screen opens, when its layout changes (X_FLGECRAN holds
  // the new one) and after each command of its menu.
  std::function<bool(Runtime&)> when;
  // Columns printed as a second line under another of `columns` (a second
  // name under the first): {the column under, the column above}.
  std::vector<std::pair<int, int>> under;
};

// A further command of the table screen's menu bar: its caption and its
// entries, each a caption and the registry name of what it runs (called
// without arguments with the entity's table selected; an empty name draws a
// separator line); no entries: the command itself runs `name`.
struct MenuEntry {
  std::string caption;
  std::string name;
  std::vector<std::pair<std::string, std::string>> entries;
  bool beforeLists = false;   // placed after the delete, before the lists
  bool beforeAdd = false;     // placed after the edit, before the add
  bool beforeDelete = false;  // placed after the add, before the delete
  // When given, entry i runs actions[i] (when set) in place of its name.
  std::vector<std::function<void(Runtime&)>> actions;
  // When given, entry i is offered only while offered[i] (when set) answers
  // true; asked as ListDef::when.
  std::vector<std::function<bool(Runtime&)>> offered;
  // A command without entries that refills the table: the browse shows it
  // again from its first row (nothing left above the window).
  bool fromTop = false;
};

// The captions of the table screen's own commands. An empty caption leaves
// its command out (view, edit, add, copy, delete); an empty `create` makes the add
// one command that opens a new empty record.
struct MenuCaptions {
  std::string layouts = "Fereastra", view = "Vizual.", edit = "Modif.", add = "Adaugare",
              create = "Creare", copy = "Copiere", remove = "Stergere", lists = "Listare sel.",
              back = "Esc";
};

struct EntityDef {
  std::string alias;   // lower case, as catalogued
  std::string title;   // when the catalogue has none
  std::string prefix;  // buffer prefix, "" = the alias in upper case
  std::string keyField = col::COD;
  int keyOrder = 1;
  std::string nameField = col::DENUM;  // VF_<E> hands back its value
  std::string formTitle;               // "ARTICOL"; "" = the title in upper case
  // When given, the form's title from the buffer (after the mode's prefix).
  std::function<std::string(Runtime&)> formTitleOf;
  std::string noun;                // "articol": after the pick list's key texts
  std::vector<std::string> opens;  // further aliases the dispatcher opens
  // Tables of other subsystems opened only when the catalogue lists them.
  std::vector<std::string> opensIfCatalogued;

  std::vector<FormField> fields;
  // The form's own size (columns, rows), centred on the screen; 0 = the
  // screen's width and as many rows as the fields take.
  int formWidth = 0, formHeight = 0;
  // When given, the size from the buffer (a form of its own for some kinds
  // of record); it takes the place of formWidth and formHeight.
  std::function<std::pair<int, int>(Runtime&, const FormMode&)> formSizeOf;
  // When given and not negative, the form's top row (centred otherwise).
  std::function<int(Runtime&, const FormMode&)> formTopOf;
  // When given, the form shows the table's supplementary fields (those
  // after NB_UPD) on the rows after its own, in this state per mode; a
  // last row "Campuri neafisate: nn" stands for those that do not fit.
  std::function<int(const FormMode&)> supplementaryState;
  // When given and false, the supplementary fields are shown locked in
  // every mode (an installation that keeps them from being edited).
  std::function<bool(Runtime&)> supplementaryEditable;
  // Further variables of the buffer, declared private with it: values an
  // entity derives or captures that are no field of the table or the form.
  std::vector<std::string> bufferVars;
  std::vector<RelatedRow> related;
  std::vector<DeleteGuard> guards;
  std::vector<BrowseColumn> columns;
  std::vector<Layout> layouts;  // empty: one layout of every column
  // The layouts' pull-down shows a mark column of 2 characters before each
  // caption: the character 16 and a blank on the chosen layout, 2 blanks on
  // the others.
  bool markLayouts = false;
  // When given, whether the layouts ("Fereastra") are offered over this
  // table at all (the first layout only otherwise).
  std::function<bool(Runtime&, table::Table&)> layoutsWhen;
  // When given, the layout the browse opens on (1-based; one not offered
  // leaves the first offered).
  std::function<int(Runtime&, table::Table&)> firstLayout;
  // The view and edit commands as pull-downs of modes (empty: one command).
  std::vector<ModeEntry> viewModes, editModes;
  // When given, the browse title (the layout's caption follows it).
  std::function<std::string(Runtime&)> browseTitleOf;
  // When given, a text appended to every layout's title (the period the
  // rows belong to, say), read again after each command of the bar.
  std::function<std::string(Runtime&)> titleNote;
  // When given, run after each command of the table screen's bar (the
  // variables titles and offered entries read, say), before the entries are
  // offered again and the title is read again.
  std::function<void(Runtime&)> afterCommand;
  std::vector<ListDef> lists;
  std::vector<int> pickColumns;  // columns of HLP_<E>; empty: the first two
  // When given, the pick list's columns from the run (a parameter, the
  // argument after lEnter, the window's left column); replaces pickColumns.
  std::function<std::vector<BrowseColumn>(Runtime&, table::Table&, const Value& arg, int left)>
      pickColumnsOf;
  // When given, the column the pick list starts on (1-based).
  std::function<int(Runtime&, table::Table&)> pickStartColumn;
  // Keys of the pick list only.
  std::vector<BrowseKey> pickKeys;
  // The pick list has only Enter and Esc (no record operations, no F10).
  bool pickPlain = false;
  // The pick list's F10 text, and which of its record keys (M edit, A add,
  // C copy) it offers when called from a form field.
  std::string pickF10 = "F10        - Meniu de operatii";
  std::string pickRecordKeys = "MAC";
  // When given, the copy key's text in place of the template's.
  std::string pickCopyText;
  // Further keys of the pick list when it is called from a form field.
  std::vector<BrowseKey> pickFieldKeys;
  // Further entries of the layouts' pull-down, read when the table screen
  // opens: a caption and what it runs (none: a separator line). Choosing
  // one leaves the columns as they are.
  std::function<std::vector<std::pair<std::string, std::function<void(Runtime&)>>>(Runtime&)>
      windowLinks;
  MenuCaptions menu;
  // When given, the captions from the table (a field the table may have
  // makes one shorter, say); it takes the place of `menu`.
  std::function<MenuCaptions(const table::Table&)> menuFor;
  std::vector<MenuEntry> extraMenu;  // after the lists (or the delete), before Esc
  // Further pull-downs after extraMenu, read when the table screen opens
  // (those a subsystem linked after the entity's own offers, say).
  std::function<std::vector<MenuEntry>(Runtime&)> openMenu;
  // Further entries of the add pull-down after "create": a caption and the
  // registry name it calls (an empty name draws a separator line).
  std::vector<std::pair<std::string, std::string>> addEntries;
  // Entries of the add pull-down in place of "create": a caption and the
  // mode argument the add form opens with (FormMode::arg; initAdd sees it).
  std::vector<std::pair<std::string, std::string>> addModes;
  // After the buffer of a new record was initialised, with the add's mode
  // argument (a kind chosen in the add pull-down, say).
  std::function<void(Runtime&, const std::string& mode)> initAdd;
  std::vector<BrowseKey> browseKeys;
  // Run as the table screen is left, the browse and its menu still shown
  // (a question whose answer clears the screen's work table, say).
  std::function<void(Runtime&)> leaving;
  // The entity's own record windows and table screen: called by the
  // dispatcher, once the tables are open and the access passed, in place of
  // the template's (op "V" "A" "E" "D", anything else the table screen).
  std::function<void(Runtime&, const std::string& op, const std::string& arg)> operation;
  // Called by the dispatcher once the tables are open (filters of the
  // tables it reads, say); false abandons the operation.
  std::function<bool(Runtime&)> afterOpen;

  // ---- Hooks (each optional) ----------------------------------------------
  // Whether the table screen's copy ('C') and delete ('D') may act on the
  // current record; false beeps and does nothing.
  std::function<bool(Runtime&, char op)> actsOn;
  // After the buffer was read / initialised (derived variables, look-ups).
  std::function<void(Runtime&)> afterRead, afterInit;
  // Before the form of an edit or delete opens ('E', 'D'), the buffer read:
  // a non-empty text refuses the operation with that message.
  std::function<std::string(Runtime&, char op)> mayOpen;
  // The pick list: positions the table where the list starts (after the
  // template's soft seek of the starting value) and turns the chosen code
  // into the text handed back.
  std::function<void(Runtime&, table::Table&, const std::string& start)> pickPosition;
  std::function<std::string(Runtime&, const std::string& code)> pickResult;
  // When given, the code chosen in the pick list goes to it in place of the
  // hand-back (a marks field set in place, a code typed without Ctrl-Y).
  std::function<void(Runtime&, const std::string& code)> pickChosen;
  // When given, called with the pick list's window as it closes (a filter
  // typed in it kept for the next call, say).
  std::function<void(Runtime&, ui::Window&)> pickClosed;
  // When given, the pick list's title (in place of the table's).
  std::function<std::string(Runtime&)> pickTitleOf;
  // Adjusts a copied buffer before the add form (a proposed code ...).
  std::function<void(Runtime&)> adjustCopy;
  // Whether another live record than `self` (the record being added) has
  // the buffer's key; given, it takes the place of the check by keyField
  // (a key made of several fields).
  std::function<bool(Runtime&, table::Table&, std::uint32_t self)> keyTaken;
  // The form's fields for a mode, when they differ by mode (replaces fields).
  std::function<std::vector<FormField>(Runtime&, const FormMode&)> formFor;
  // A view that is no form for some mode arguments (a web page, say): true
  // when it handled the view.
  std::function<bool(Runtime&, const std::string& arg)> viewOther;
  // An edit that is no plain form (a header with its lines, say), the buffer
  // read: nullopt when it is left to the form, else whether it saved.
  std::function<std::optional<bool>(Runtime&, const std::string& arg)> editOther;
  // An add or a delete that is no plain form (a header with its lines, say):
  // when given, it takes the place of the template's whole record window
  // (<E>_ADD answers the record added, 0 for none).
  std::function<std::uint32_t(Runtime&, const std::string& mode)> addOther;
  std::function<bool(Runtime&)> deleteOther;
  // After the form is accepted, before the validation hook: "" accepts, a
  // buffer suffix reads the form again from that field.
  std::function<std::string(Runtime&, const FormMode&)> formCheck;
  // When given, called as the record form is built: further keys of the
  // form (a list opened from any field, say).
  std::function<void(Runtime&, ui::Window& form, const FormMode&)> formKeys;
  // When given, the validation hook "V" + E runs only while it answers true.
  std::function<bool(Runtime&)> hookWhen;
  // Whether a save or delete locks the whole file instead of the record.
  std::function<bool(Runtime&, char op)> lockFile;
  // Runs after the counter check, before anything is written: a non-empty
  // text refuses the save with that message (nothing written yet).
  std::function<std::string(Runtime&, char op)> prepare;
  // Further counters to re-check at the save (after the related rows).
  std::function<bool(Runtime&)> relUpd;
  // Inside the operations-log bracket, before the record is written (or
  // deleted); false abandons the write.
  std::function<bool(Runtime&, char op)> preWrite;

  // ---- Flags ---------------------------------------------------------------
  bool noSaveQuestion = false;  // accepting the form saves
  bool continuousAdd = false;   // after an add a new form opens until Esc
  bool logLockFirst = false;    // the log is locked before the record
  // The record is locked first, then the log; the check runs inside the
  // log bracket (so two workstations' adds of one key are serialised).
  bool checkUnderLog = false;

  // ---- Names ---------------------------------------------------------------
  std::string upper() const;                        // the prefix
  std::string var(const std::string& field) const;  // <E>_<FIELD>
  std::string counterVar() const { return var(col::NB_UPD); }
  std::string hookName() const { return "V" + upper(); }  // the form's validation hook
};

using EntityRef = std::shared_ptr<const EntityDef>;

}  // namespace qv::entity
