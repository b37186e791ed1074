// The journalled transaction and the operations log bound to a run: their
// files, workstation and tables taken from the core state (catalogue
// registry, work areas, program-wide access mode, memory variables).
//
// Layer: core, over the core state. The rollback borrows a table that the run
// has open in a work area and opens the others from their catalogue entry
// (file and index files).
#pragma once

#include "core/journal.h"
#include "core/oplog.h"
#include "core/params.h"
#include "platform/formula/runtime.h"

namespace qv {

// The journal of the run: directory of the catalogue entry jrn ("" when it is
// not catalogued), H_STATID, H_APPLCODE, tables by alias.
JournalConfig journalConfigFor(Runtime& rt);
// The operations log of the run: catalogue entry hlog, H_APPLCODE, version
// (slot 3 of H_APPLIDNT), DATAAPPL, and no change while a journal waits for
// its recovery.
OpLogConfig opLogConfigFor(Runtime& rt);
// Whether views and prints are logged: the parameter JURNAL_OPERATII /
// JRN_VIEWPRINT (yes/no, "NU" when absent).
bool viewPrintLogged(Runtime& rt);
// Makes the shutdown write a fatal end as a log record of operation "!" with
// the reason. The log must outlive the run.
void installFatalLog(Runtime& rt, OpLog& log);
// Makes the parameter getters read the memo DESCR of the state table's
// catalogue entry (read-only, first record) and evaluate values as formulas.
void installParamContext(Runtime& rt);

}  // namespace qv
