// The firm check key of the firm browse and pick list: F3 hands the current
// firm's fiscal code to the user command "HCIF" (in HCIF_CIF, with the
// document date in HCIF_DATA), which typically shows its VAT status from the
// tax authority's service (GET_CIFANAFWS, GET_ANAFWSTEXT).
//
// Layer: parties (subsystem 6), over the entity template and the command
// store.
// Guarantees:
//   1. Only where the run declares HCIF_CIF and HCIF_DATA; elsewhere the key
//      beeps. HCIF_CIF is cleared again after the command, whatever it did.
//
// Contents: kFirmCheckHelp, firmCheckKey.
#pragma once

#include "entity/record/entity_def.h"

namespace qv::parties {

inline constexpr char kFirmCheckHelp[] = "F3         - Verificare firma";

entity::BrowseKey firmCheckKey();

}  // namespace qv::parties
