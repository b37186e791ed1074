// The print job of a document printed through its type's print form: the
// page format of the type (TDOC_LUPG, TDOC_MSUS, TDOC_MJOS, TDOC_MSTI,
// TDOC_MSTP and the text width TDOC_LATXT, loaded by TDOC_FRMEXISTS) over
// the caller's job code and name; the copies it asks for (TDOC_NREX).
//
// Layer: entity, over the print jobs of output/.
//
// Unset variables give the default page format: 62 lines, margins 2 and 4,
// left margins 12, text 78 wide, one copy.
//
// Contents: documentPrint, documentCopies.
#pragma once

#include "output/printjob.h"
#include "platform/formula/runtime.h"

namespace qv::entity {

// The job of spec (code, name, flags kept) on the type's page format.
output::PrintJob documentPrint(Runtime& rt, output::JobSpec spec);
// The copies of the document: TDOC_NREX, at least 1.
int documentCopies(Runtime& rt);

}  // namespace qv::entity
