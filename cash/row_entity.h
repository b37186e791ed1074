// The cash and bank register (table inc) as an entity of the template: its
// buffer INC_<FIELD> with the derived values of a row (INC_CURS, INC_FL,
// the open amounts of the settled document, the rest still to spread), its
// key (order 1: journal + sheet + kind + date) and its lookups.
//
// Layer: cash, over the entity template.
//
// Contents: incDefinition, kIncBufferVars.
#pragma once

#include <string>
#include <vector>

#include "entity/record/entity_def.h"

namespace qv::cash {

// The derived variables of the buffer, besides one per field.
extern const std::vector<std::string> kIncBufferVars;

entity::EntityRef incDefinition();

}  // namespace qv::cash
