// The list of the named constants and functions (CF_PRINT): per constant a
// block of its code, name, type, legal basis and meanings, with its value in
// the fixed-amount column, or, for a function, one row per interval (lower
// and upper limit, fixed amount, percentage); a rule between constants.
//
// Layer: reference (subsystem 5), over output/ (print jobs, the list dialog).
// Guarantees:
//   1. The list reads the constants in the browse's order and selection and
//      leaves the tables, their orders, filters and records as they were.
//
// Contents: constantsListJob, printConstants.
#pragma once

#include "output/printjob.h"
#include "platform/formula/runtime.h"
#include "platform/table/table.h"

namespace qv::reference {

output::JobSpec constantsListJob(Runtime& rt, table::Table& cf);
// CF_PRINT: the list over the constants' browse running now.
bool printConstants(Runtime& rt);

}  // namespace qv::reference
