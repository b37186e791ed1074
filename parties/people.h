// Persons, warehouses and sections (tables per, gest, sect) as entity
// definitions over the entity template, and what they do differently: the
// persons of one firm, the person's firm and locality as related rows, the
// section's fiscal identifier, the envelope of a person, the pick lists'
// typed prefixes.
//
// Layer: parties, over the entity template.
// Guarantees:
//   1. A person added from a firm's list belongs to that firm: the field is
//      preset and locked.
//   2. A person, warehouse or section is not deleted while a document, a
//      lot, a cash document or another application's record names it (each
//      table checked only when the catalogue lists it).
//   3. OP_PER has no delete: "D" opens the browse as any other letter.
//
// Contents: personsEntity storesEntity sectionsEntity, personPlic,
//           registerPeople.
#pragma once

#include <string>

#include "entity/record/entity_def.h"

namespace qv::parties {

entity::EntityRef personsEntity();
entity::EntityRef storesEntity();
entity::EntityRef sectionsEntity();

// PER_PLIC: "firma" the person's firm's address, "domiciliu" the person's.
// "" when queued, else the refusal.
std::string personPlic(Runtime& rt, const std::string& mode);

// The entities, HLP_PER HLP_GEST HLP_SECT with their prefixes, OP_PER,
// PER_PLIC, FIRM_PERSOANE (the persons of the current firm).
void registerPeople(Registry& reg);

}  // namespace qv::parties
