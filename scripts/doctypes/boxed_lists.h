// The boxed lists of the two type tables: the document types' "Cuprins
// selectiv" (journal, type, model, name) and the journal types' "Listare
// selectiva" (journal, name, bank account, account, currency, applications,
// reserved), each row a line of the box, the box closed under the last row
// and followed by " TOTAL:" with the count of the rows printed.
//
// Layer: scripts/doctypes, over the print jobs (output/box_columns) and the
// entity lists' frame over a browse.
//
// Guarantees:
//   1. The lists print the table from where it stands (the browse's rows
//      when run from the table screen) and never write to it.
#pragma once

#include "output/printjob.h"
#include "platform/formula/runtime.h"
#include "platform/table/table.h"

namespace qv::doctypes {

// The jobs over `t` from its current record.
output::JobSpec typeContentsJob(table::Table& t);
output::JobSpec journalListJob(table::Table& t);

// The lists over the table screen's browse, through the list dialog, under
// the access right "P"; false when refused, abandoned or not printed.
bool listTypeContents(Runtime& rt);
bool listJournals(Runtime& rt);

}  // namespace qv::doctypes
