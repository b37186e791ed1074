// The listing of a definable file's definitions (TFL_PRINT): grouped by
// kind, in three boxed columns, each definition's number, its name with its
// characteristics and its formulas and filters, one item a line.
//
// Layer: definable (subsystem 13), over the print jobs of output/.
//
// Guarantees:
//   1. Only definitions with a name are listed (an emptied one is not).
//   2. An empty formula line is left out, except an article line or a
//      continuation line that stands before a later non-empty one, so the
//      lines keep their order.
//
// Contents: caracteristici, frm_Flt, tflListSpec, tfl_Print.
#pragma once

#include <string>
#include <vector>

#include "output/printjob.h"
#include "platform/table/table.h"

namespace qv::definable {

// CARACTERISTICI: the items describing the current definition.
std::vector<std::string> caracteristici(table::Table& t);
// FRM_FLT: the formula and filter lines of the current definition.
std::vector<std::string> frm_Flt(table::Table& t);
// The job over tfl as it stands (the caller positions it and ends it).
output::JobSpec tflListSpec(Runtime& rt, table::Table& t);
// TFL_PRINT over the definitions browse.
bool tfl_Print(Runtime& rt);

}  // namespace qv::definable
