// The field form of the field editor (CMPS_GETS): its memory variables
// (CMPS_INIT, CMPS_READ, CMPS_WRITE), its rows with the rules that enable
// each field in each mode, and the checks of each value.
//
// Layer: definable (subsystem 13), over the entity template's forms.
//
// Modes (entity::FormMode): op 'V', 'E', 'A' or 'D'; arg "" plain, "T"
// attach-only (marks and titles), or an export file code "E1".."EJ" (name,
// that export's condition, marks and titles).
//
// Guarantees:
//   1. Each check answers the form's message and keeps the cursor in the
//      field; an empty text accepts.
//   2. A change of type sets the width and decimals it starts with and
//      locks or frees the fields that depend on it; a date stores width 10.
//
// Contents: cmps_Init, cmps_Read, fieldRowFromBuffer, codePicture, cmpsFormFields,
// cmpsFormTitle, cmpsFieldHelps, nomAliases, nomOk, hlpRn, kNomenclatures.
#pragma once

#include <string>
#include <vector>

#include "definable/field_changes.h"
#include "entity/record/entity_def.h"
#include "ui/toolkit/toolkit.h"

namespace qv::definable {

// The nomenclature aliases a field may name (each only when catalogued).
extern const std::vector<std::string> kNomenclatures;

// CMPS_INIT over the declared buffer: a new field of the current file.
void cmps_Init(Runtime& rt);
// CMPS_READ's conversions after the template read the row: the logicals as
// "D"/"N", CMPS_LRN and CMPS_RN from RUBR and FISN, CMPS_TIPV the type as
// read (a change of type gives the new type's width); copy: not reserved.
void cmps_Read(Runtime& rt, bool copy);
// CMPS_WRITE: the buffer as the row to store.
FieldRow fieldRowFromBuffer(Runtime& rt);
// The picture of a field code of the file: its two characters held as they
// are (also the letters a picture takes for templates, as in N6 and X2),
// then the field's id of up to four characters, upper case.
std::string codePicture(const std::string& file);
// The form's rows for the mode.
std::vector<entity::FormField> cmpsFormFields(Runtime& rt, const entity::FormMode& mode);
// "     MODIFICARE CIMP / " + plural centred in 68, then "[Deschis]"/"[Inchis]".
std::string cmpsFormTitle(Runtime& rt, char op);
// The help texts of the form's fields (the dictionary letter, the marks,
// the file-window title), shown on the message line while each is entered.
void cmpsFieldHelps(ui::Window& form);
// The nomenclature aliases the editor knows, in the order HLP_RN lists
// them: the heritage files, the definable files with a main help window,
// then the master tables (each only when catalogued), 4 characters each.
std::vector<std::string> nomAliases(Runtime& rt);
// NOMOK: whether the alias (4 characters) is a nomenclature the editor knows.
bool nomOk(Runtime& rt, const std::string& alias);
// HLP_RN: F1 on the rubric or nomenclature value: for "D" the dictionary's
// rubrics of the running application, for "N" the aliases of nomAliases
// with their catalogue titles; Enter types the choice back. Both centred
// across the screen from row `top` to `bottom`.
void hlpRn(Runtime& rt, int top, int bottom);

}  // namespace qv::definable
