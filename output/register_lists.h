// The stored-list, spreadsheet-error and report-form functions that
// formulas and scripts call.
//
// Layer: output. Called from registerOutputFunctions().
//   VF_LST3       a list of the catalogue by code (@name, @update counter)
//   HLP_PRAPL     the pick list of applications
//   A__           the descending form of "A" (for catalogue keys)
//   LIST_DPRINT LIST_PRINT X_VIEWLIST LIST_DELETE EXEC_PPRINT
//                 a stored list (the code given, else the utility's
//                 current list) printed, viewed, deleted or spooled
//   LIST_IMPL     the built-in spool command on H_GCMDPARAM
//   EXP_ERR       the error text of a spreadsheet export code
//   FRM_LOAD      a report form's bytes into a print job
//   X_VARIABILE   the current table's variable loader
#pragma once

namespace qv {
class Registry;
void registerListFunctions(Registry& reg);
}  // namespace qv
