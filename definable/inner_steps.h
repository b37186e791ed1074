// The inner steps of the formula editor, of the lists and of the export pass,
// known to formulas by name: the panes and forms of a field's formulas
// (CMPF_WFILE, CMPE_WFILE, CB_COL, CMPE_GETS, BLD1GETS, BLD2GETS), the pieces
// a list builds its columns and extracts from (COL_2ACTION_BLOCK,
// COL_2PICTURE, WRAPFLD, BLDCOLTITLE, BLDX, BLD12, TIP_FLUTURAS) and the
// steps of an export (X_EXPORTA, X_EXPORTC, EXP_REC, MYFILTER, BLD_FEXPLST,
// CALCVALTOT).
//
// Layer: definable (subsystem 13).
//
// Guarantee: each works only on the state its editor, list or export holds
// while it runs (the export's own formulas, run meanwhile, would break the
// pass they run in by starting a step of another); called from a formula, a
// step shows "<NAME>() -se executa numai in editorul de formule !", "...
// in timpul listarii !" or "... in timpul exportului !", changes nothing
// and answers false. The whole runs are OP_CMPF, SAL_PRINT, SAL_PRINTLC,
// SAL_PRINTF, X_EXPORT and OPEXPORT; a block of extracts is SAL_EF_PRINTF.
//
// Contents: registerInnerSteps.
#pragma once

namespace qv {
class Registry;
}

namespace qv::definable {

void registerInnerSteps(Registry& reg);

}  // namespace qv::definable
