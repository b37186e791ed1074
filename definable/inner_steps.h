// The inner steps of the formula editor and of the lists, known to formulas
// by name: the panes and forms of a field's formulas (CMPF_WFILE,
// CMPE_WFILE, CB_COL, CMPE_GETS, BLD1GETS, BLD2GETS) and the pieces a list
// builds its columns and extracts from (COL_2ACTION_BLOCK, COL_2PICTURE,
// WRAPFLD, BLDCOLTITLE, BLDX, BLD12, TIP_FLUTURAS).
//
// Layer: definable (subsystem 13).
//
// Guarantee: each works only on the state its editor or list holds while
// it runs, and neither evaluates a formula that could reach it meanwhile;
// called from a formula, a step shows "<NAME>() -se executa numai in
// editorul de formule !" or "<NAME>() -se executa numai in timpul listarii
// !", changes nothing and answers false. The whole runs are OP_CMPF,
// SAL_PRINT, SAL_PRINTLC and SAL_PRINTF; a block of extracts is
// SAL_EF_PRINTF.
//
// Contents: registerInnerSteps.
#pragma once

namespace qv {
class Registry;
}

namespace qv::definable {

void registerInnerSteps(Registry& reg);

}  // namespace qv::definable
