// The package functions as formulas and scripts call them: the package
// record (PAC_WRITEFLD, PAC_READFLD), the section run (GCMDRUN), the
// generic exporter (PAC_EXPORT), the account and lot-card exporters
// (FURF_EXPORT, FACF_EXPORT, LOTF_EXPORT) and the browses' import/export
// menu (BLDIEMENU, B_IMPORT, B_EXPORT).
//
// Layer: scripts/packages (its own library; the archive-date edition links
// the command store without it).
#pragma once

#include "platform/formula/registry.h"

namespace qv::packages {

void registerPackageFunctions(Registry& reg);

}  // namespace qv::packages
