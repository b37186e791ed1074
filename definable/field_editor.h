// The field definition editor (OP_CMPS): the browse of the current
// definable file's fields (CMPS_ALL) with its four layouts and menus, and
// the dialogs that view, edit, add, delete, open or close a field and give
// it a new code, each saving through field_changes.h.
//
// Layer: definable (subsystem 13), over the entity template's table screen.
//
// Guarantees:
//   1. Editing, adding and deleting hold the file lock of cmps for the
//      whole dialog: one station at a time changes a file's description.
//   2. Enter on the last field, Ctrl-W, Tab and Shift Tab save the field
//      before anything else; an add then goes on as an edit of the new
//      field, so that formulas can be added at once.
//
// Contents: cmpsEntity, registerFieldEditor.
#pragma once

#include "entity/record/entity_def.h"

namespace qv::definable {

// The definition of cmps over the entity template for the run's screen.
entity::EntityRef cmpsEntity(Runtime& rt);
// OP_CMPS, CMPS_VIEW, CMPS_EDIT, CMPS_ADD, CMPS_DELETE, CMPS_DESCH,
// CMPS_CHNGFLDN, CMPS_INIT, CMPS_READ, CMPS_RECOP.
void registerFieldEditor(Registry& reg);

}  // namespace qv::definable
