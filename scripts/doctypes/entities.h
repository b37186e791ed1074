// The document types (tdoc) and journal types (tjur) as entity definitions
// over the template: fields, the type's journal as a related row with its
// own counter, the model rule and page format at read and save, the journal
// last-level rules and save checks, the delete refusals.
//
// Layer: scripts/doctypes, over the entity template.
//
// Guarantees:
//   1. A type's save locks and re-checks its journal's tjur row: a journal
//      saved elsewhere since the type was read refuses the save, both
//      records unchanged.
//   2. A saved type holds only the sections its model keeps, and every
//      model but " " its page format.
//   3. A journal with a bank account is saved under a lock of the whole tjur
//      file.
//   4. A journal used by a type (prefix), a reception or a cash document
//      (where the catalogue has them), reserved or imported, is never
//      deleted.
//   5. TDOC_WRITE, from a formula, writes the buffer under the model rule
//      of guarantee 2 as the form's save does.
//
// Contents: docTypeEntity, applyTypeModelRule, writeDocType, journalEntity.
#pragma once

#include "entity/record/entity_def.h"

namespace qv::doctypes {

entity::EntityRef docTypeEntity();
// The buffer's sections cut to its model, the page format written in.
void applyTypeModelRule(Runtime& rt);
// TDOC_WRITE: the model rule, then the buffer into the (locked) record.
bool writeDocType(Runtime& rt, const entity::EntityDef& def);
entity::EntityRef journalEntity();

}  // namespace qv::doctypes
