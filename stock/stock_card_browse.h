// The stock cards' browses over the entity template:
//   OP_LOTF1  the per-account cards: "Fise de magazie: " + period, columns
//             by the grouping of the extraction, the row view, the
//             extraction (" Extragere ": "Luna curenta", "Perioada    "),
//             the costing (" Calcul iesiri ": "C.M.P. lunar") and the lists
//   OP_LOTF0  the per-lot cards: "Fise de magazie", the row view, the
//             per-lot extraction and the lists
// Leaving either asks "Golire fise de magazie ? [D,N]:".
//
// Layer: stock, over the entity template's table screen.
//
// Contents: cardBrowseEntity, registerCardBrowse.
#pragma once

#include <string>

#include "entity/record/entity_def.h"
#include "platform/formula/registry.h"

namespace qv::stock {

// perAccount: OP_LOTF1's definition for the grouping letters (OP_LOTF0's
// when false).
entity::EntityRef cardBrowseEntity(bool perAccount, const std::string& letters);

// OP_LOTF1, OP_LOTF0, LOTF_INC, LOTF_CMPL, LOTF1_VIEW, LOTF0_VIEW, LOTF_REPO.
void registerCardBrowse(Registry& reg);

}  // namespace qv::stock
