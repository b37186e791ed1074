// An entity offered to formulas and scripts by name: the record protocol's
// functions (entity/record/register_record.h) and the screens' OP_<E>
// <E>_ALL <E>_VIEW <E>_EDIT <E>_ADD <E>_DELETE <E>_GETS HLP_<E>.
//
// Layer: entity. A subsystem registers each of its entities once, from its
// own register...Functions(Registry&); callers in other subsystems reach
// them by these names only.
#pragma once

#include <string>
#include <vector>

#include "entity/record/entity_def.h"

namespace qv::entity {

void registerEntity(Registry& reg, const EntityRef& def);
// Every name registerEntity() adds for a definition.
std::vector<std::string> entityNames(const EntityDef& def);

}  // namespace qv::entity
