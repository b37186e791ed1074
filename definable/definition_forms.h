// The forms of the definition editor (TFL_GETS): one layout per kind of
// definition, with the fields that depend on others, the checks of numbers,
// option letters and formulas, and the option pop-ups of F1.
//
// Layer: definable (subsystem 13), over the entity template's forms.
//
// Guarantees:
//   1. Every formula field accepts an empty text or a formula that compiles
//      ("Formula eronata !" otherwise); list headers are checked piece by
//      piece between ";" ("Eroare de sintaxa !").
//   2. A field that another one switches off is emptied with it: a filter
//      value without its field, a help window's returned key when the window
//      type is set back to blank, the extracts across the page of a list
//      that is no extract.
//
// Contents: tflKindTitle, tflFormHeight, tflFormFields, valLOper1, the option pop-ups
// (x_HopF, x_HopA, x_HopO, x_HCol).
//
// Names: the x_Xxx functions keep the names of the formulas they are
// (x_HCol is X_HCOL); the registry holds those names as data.
#pragma once

#include <string>
#include <vector>

#include "entity/record/entity_def.h"

namespace qv::definable {

// The form title of a kind ("TIP LISTA / " + the plural name).
std::string tflKindTitle(Runtime& rt, const std::string& kind);
// The form's height by kind, frame included (kind " " 10 rows ... "7" 14);
// any other kind from row 1 to the row above the last.
int tflFormHeight(Runtime& rt, const std::string& kind);
// The fields of the form of the buffer's kind (TFL_ORD) in a mode.
std::vector<entity::FormField> tflFormFields(Runtime& rt, const entity::FormMode& mode);
// VALLOPER1: every non-empty piece between ";" compiles.
bool valLOper1(Runtime& rt, const std::string& text);
// The option pop-ups: the chosen letter is typed into the active field.
void x_HopF(Runtime& rt);
void x_HopA(Runtime& rt);
void x_HopO(Runtime& rt);
void x_HCol(Runtime& rt);

}  // namespace qv::definable
