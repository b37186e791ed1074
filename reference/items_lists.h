// The lists of the item catalogue over the rows of its browse: the
// catalogue (1, "NOMM"), the price catalogues in lei (2, "NOMMCPL") and in
// the currency (3, "NOMMCPV"); the user list reports (NOMM_REPO).
//
// Layer: reference (subsystem 5), over printing (output/): the print job,
// the list dialog and the browse's selection.
// Guarantees:
//   1. A list runs over the rows the browse shows (its order and filters);
//      the table's record, order and filter are as they were afterwards.
//   2. The price catalogues group by item group when the browse is in the
//      group order; otherwise a separator line follows every fifth row.
//
// Contents: itemListJob, registerItemLists.
#pragma once

#include "output/printjob.h"
#include "platform/formula/runtime.h"
#include "platform/table/table.h"

namespace qv::reference {

// The print job of list n (1-3) over the table's current row onwards.
// byGroup: one group per item group (lists 2 and 3 only).
output::JobSpec itemListJob(Runtime& rt, table::Table& t, int n, bool byGroup);

// NOMM_PRINT(n), NOMM_REPO.
void registerItemLists(Registry& reg);

}  // namespace qv::reference
