// The screens of the entity template: what every master table shows over
// its definition (entity/record/entity_def.h) and saves through the record
// protocol (entity/record/record_protocol.h).
//
// Layer: entity, over the toolkit (ui/), printing (output/) and the user
// commands (scripts/); below the subsystems, which give only their
// definitions and the few functions they do differently.
//
// Operations (E = the entity's prefix; each is registered by name):
//   OP_<E>(cOp, cArg)   dispatcher: opens the tables, checks access, runs one
//                       operation ("V" "A" "E" "D") on the current record or
//                       the browse; closes what it opened; always true
//   <E>_ALL             table screen: a menu bar over the browse, until Esc
//   <E>_VIEW            read-only record window, paging through the browse
//   <E>_EDIT / _ADD / _DELETE   the record windows and their saves
//   <E>_GETS(cMode)     the form for the current X_OPER
//   HLP_<E>             pick list; hands the chosen code back to the field
// Guarantees:
//   1. Every operation declares X_OPER and the record buffer private for its
//      run, so scripts and callbacks called meanwhile see them, and nothing
//      of them outlives it.
//   2. A refusal (access, lock, stale record, guard) leaves the data as it
//      was and is told with the template's message.
//   3. The dispatcher leaves every table it found open as it found it
//      (order, filter, record), except that after an add the caller's table
//      stands on the added record.
//
// Contents: opEntity allEntity viewEntity editEntity addEntity deleteEntity
//           getsEntity supplementaryRows readWithHook hlpEntity pickStartValue dictionaryHelp
//           partnerHelp
//           shorterWithSupplementary NameOrder nameOrderToggle nameOrderKey browseTitle
//           narrowWidth.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "entity/record/entity_def.h"
#include "ui/toolkit/toolkit.h"

namespace qv::entity {

bool opEntity(Runtime& rt, const EntityDef& def, const std::string& op, const std::string& arg);
bool allEntity(Runtime& rt, const EntityDef& def, const std::string& op);
// browse: the table screen's browse when called from it (PgDn/PgUp page).
// arg: the mode argument (FormMode::arg) of the form.
bool viewEntity(Runtime& rt, const EntityDef& def, ui::Window* browse = nullptr,
                const std::string& arg = "");
bool editEntity(Runtime& rt, const EntityDef& def, const std::string& arg = "");
// mode "o" copies the current record; anything else starts empty. Answers
// the record added (0 when none).
std::uint32_t addEntity(Runtime& rt, const EntityDef& def, const std::string& mode);
bool deleteEntity(Runtime& rt, const EntityDef& def);
// The form of the buffer for `mode`.
ui::WindowRef getsEntity(Runtime& rt, const EntityDef& def, const FormMode& mode);
// A document type's own fields (its flag "p"): one form field per
// supplementary field of `t`, a row each from `firstRow`, locked in view
// and delete; their names into the array variable `namesVar` (when given).
// None, and the warning "Mariti fereastra, campurile suplimentare nu pot fi
// afisate!", when the screen has no room for all of them.
std::vector<FormField> supplementaryRows(Runtime& rt, table::Table& t, int firstRow,
                                         const std::string& namesVar = "");
// X_READ: reads the form; accepted, the validation hook "V" + E runs when
// the command store has it, and a false answer or XRETURN cleared reads the
// form again. False when the form was abandoned.
bool readWithHook(Runtime& rt, const EntityDef& def, ui::Window& form, const FormMode& mode = {});
// HLP_<E>: true when a code was handed back. prefix: put before the code
// handed back (a typed partner code's "P-"), and taken off the start value.
// arg: the argument after lEnter (the definition's pickColumnsOf reads it).
// select: the caller's select flag when it is a code block: called with the
// code chosen, its result is typed into the field instead (no prefix, no Enter).
bool hlpEntity(Runtime& rt, const EntityDef& def, int top, std::optional<int> left,
               std::optional<int> bottom, bool enter, const std::string& prefix = "",
               const Value& arg = Value(), const Value& select = Value());

// Where a pick list starts: the value of the form field being read, or of
// the browse column from which F1 (or the right button) called the list;
// "" otherwise. fromField: whether a form field called it.
std::string pickStartValue(ui::Toolkit& tk, bool* fromField = nullptr);

// F1 of a field or column holding a term of the dictionary's `rubric` (12
// characters): the terms' pick list (HELP_DICT, by name; a beep without
// it), centred, typing the chosen term over the value.
std::function<void(Runtime&, int top, int left, int bottom)> dictionaryHelp(
    const std::string& rubric);

// F1 of the code field of a typed partner: the pick list of the kind the
// buffer variable `kindVar` holds ("F" when it is not a variable name but
// the letter itself), at the date in `dateVar` (HLP_PART, by name), typing
// the code chosen into the field without the kind's prefix; a beep without
// the list.
std::function<void(Runtime&, int top, int left, int bottom)> partnerHelp(
    const std::string& kindVar, const std::string& dateVar);

// The captions `menu` over a table without supplementary fields; over one
// with them the "Fereastra " entry takes room: the lists read
// "Listare sel. " and the return "Esc-rev." (EntityDef::menuFor).
std::function<MenuCaptions(const table::Table&)> shorterWithSupplementary(MenuCaptions menu);

// The name column of a browse whose index order the Ins key switches.
struct NameOrder {
  std::string alias;    // the entity's table
  std::string heading;  // the column's trimmed heading begins with it
  int order = 2;        // the index of the names
  // When given, Ins works only while it answers true.
  std::function<bool(Runtime&)> when;
};
// On the name column with no typed filter, the column switches between the
// index order (a prefix search) and no index (a search anywhere in the name,
// case ignored) and the browse is drawn again; false elsewhere (a beep).
bool nameOrderToggle(Runtime& rt, ui::Window& w, int column, const NameOrder& name);
// The key Ins "Ins        - Ordonare DA/NU pt.filtru vid" doing it on the
// browse's active column; in the pick list too when `inPickList`.
BrowseKey nameOrderKey(NameOrder name, bool inPickList);

// The browse title: the table's title and, with layouts, the layout's
// caption without trailing blanks in brackets.
std::string browseTitle(const std::string& title, const std::string& caption);

}  // namespace qv::entity
