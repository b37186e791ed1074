// Report forms for formulas: FRM_LOAD fills a job object (H_NEWPRINT) from
// the bytes of a report form, and X_VARIABILE runs the variable loader of
// the current table.
//
// Layer: output, over the report-form reader (frm.h) and the job objects
// (jobvalue.h). The form's expressions, titles and group keys become code
// blocks of the job's slots, so the job prints through H_BEGPRINT /
// H_REPORT / X_LIST like any job a formula built.
// Guarantees: a damaged form gives "Fisier .FRM eronat" and leaves the job
// as it was.
#pragma once

#include <string>
#include <string_view>

#include "output/frm.h"
#include "output/jobvalue.h"

namespace qv::output {

// The loader options of the run's current work area: DBSKIP moves, EOF
// ends, and the table's loader (XF_/XR_/XI_VARIABILE) when registered.
FrmLoadOptions frmRunOptions(Runtime& rt);

// FRM_LOAD: false with *why = kFrmDamaged when the bytes are not a sound
// report form.
bool frmLoadInto(Runtime& rt, JobObject& job, std::string_view bytes, std::string* why);

// X_VARIABILE: the loader's value for the current table, nil for a table
// without a loader (or a loader that is not linked).
Value xVariabile(Runtime& rt);

}  // namespace qv::output
