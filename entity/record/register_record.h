// The record protocol of an entity offered to formulas and scripts by name:
// <E>_INIT <E>_READ <E>_WRITE <E>_RELLOCK <E>_RELUPD <E>_RELUNLOCK and VF_<E>.
//
// Layer: entity/record. The screens (entity/register_entity.h) add the rest
// of the operations over the same definition.
#pragma once

#include <string>
#include <vector>

#include "entity/record/entity_def.h"

namespace qv::entity {

void registerEntityRecord(Registry& reg, const EntityRef& def);
// The names registerEntityRecord() adds for a definition.
std::vector<std::string> entityRecordNames(const EntityDef& def);

}  // namespace qv::entity
