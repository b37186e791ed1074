// The three ways a definable file becomes other data, run from formula text
// in this order by OPEXPORTSEL: the export pass (export_pass.h), the
// centralisation (export_central.h) and the external export
// (export_extern.h); and the list kind "X", a spreadsheet of a list's
// fields (SAL_PRINTX).
//
// Layer: definable (subsystem 13).
//
// Guarantees:
//   1. A refused or abandoned step ends the run of the rest and the answer
//      is false (after the step's message); a run of every step asked
//      answers true.
//   2. CODEXPORT, FISSURSA, CODCIMP and DENUMIRECIMP are reset at the end,
//      the operation's field filter is as before, the caller's work area is
//      selected again and the current file stands on its first record.
//
// Contents: opExportSel, sal_PrintX, registerExports.
#pragma once

#include <string>

#include "platform/formula/registry.h"
#include "platform/formula/runtime.h"

namespace qv::definable {

// OPEXPORTSEL(export code, selection, summary list, format, file name,
// list); a step runs when its argument is a text.
bool opExportSel(Runtime& rt, const Value& exportCode, const Value& selection,
                 const Value& summaryList, const Value& format, const Value& fileName,
                 const Value& list);

// SAL_PRINTX: list n of the current file as a spreadsheet in its outside
// file (catalogue entry code + "x"; X_1 gets its name + ".XML"), then the
// general command "RUND".
bool sal_PrintX(Runtime& rt, const std::string& number);

// OPEXPORT, OPEXPORTSEL, X_EXTERN, INELIST, BLD_FILTCB, DEXTEXP,
// SPERIOADA, SAL_PRINTX and the functions of the export pass and the
// centralisation.
void registerExports(Registry& reg);

}  // namespace qv::definable
