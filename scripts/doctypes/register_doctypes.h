// The document and journal types as formulas call them: the two entities
// (OP_TDOC, TDOC_ALL ... OP_TJUR, TJUR_ALL, TJUR_GETS ...), the look-ups
// VF_TDOC, SR_TDOC, TDOC_VIZIBIL, the TJUR_ helpers, and the template
// engine's functions (TDOC_INIPROCESS ... TDOC_VFSINTAX, H_BLDDSCROBJ,
// XF_NEWPG, RUN_ACEXP).
//
// Layer: scripts/doctypes (its own library, above the entity template; the
// archive-date edition links the command store without it).
#pragma once

#include "platform/formula/registry.h"

namespace qv::doctypes {

void registerDocTypeFunctions(Registry& reg);

}  // namespace qv::doctypes
