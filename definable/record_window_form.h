// The form of a record window (SAL_GETS): one line per open field marked
// for the window, label, ":" 20 columns further, the input 22 columns
// further, in one or two columns, each field with its status, picture,
// help and built-in validation joined to its validation formula.
//
// Layer: definable (subsystem 13), over the toolkit's forms. The fields
// edit the field variables (field_vars.h) of the window.
//
// Layout: the form spans rows 1 to the row above the message line, less the
// memo window's height when the window has a memo field. Lines run down the
// first column, then down a second column starting at the middle of the
// screen; in a mixed window ("m") the second column starts below the last
// first-column field too wide for it (wider than half the screen less 25).
// Fields beyond the second column are left out.
//
// Built-in checks and helps: dates must be valid; a text field bound to a
// dictionary rubric must hold one of its terms ("Termen INEXISTENT !", when
// not wider than a term), F1 the rubric's terms; a text field bound to a
// nomenclature alias passes the alias's lookup, F1 its pick list
// (nomenclature_aliases.h), F2 the help-window menu of its file when that file has
// more than one; F1 of another text field "T" the character table. F10
// offers the record operations marked "A" and "R".
//
// Contents: FormSpec, windowFields, formLayout, sal_Gets, memoField.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/formula/runtime.h"
#include "ui/toolkit/toolkit.h"

namespace qv::definable {

// One record window being built.
struct FormSpec {
  std::string number;  // the window's number ("01")
  char mode = 'V';     // V view, E edit, A add, D delete
  std::string title;   // the window's title (its name by default)
  bool mixed = false;  // column kind "m"
};

// The open fields marked at position n of the record-window marks, in
// field order (memo fields included).
std::vector<Value> windowFields(Runtime& rt, const std::string& number);
// The first open memo field marked for the window (nil when none).
Value memoField(Runtime& rt, const std::string& number);

// Where a field's line goes: client row and the label's column; nullopt
// when it does not fit.
struct FieldPlace {
  int row = 0, col = 0;
};
// Places fields of these widths (input widths) in rows lines over a screen
// width columns wide.
std::vector<std::optional<FieldPlace>> formLayout(const std::vector<int>& widths, int rows,
                                                  int width, bool mixed);

// SAL_GETS: the form window (not yet read).
ui::WindowRef sal_Gets(Runtime& rt, ui::Toolkit& tk, const FormSpec& spec);

}  // namespace qv::definable
