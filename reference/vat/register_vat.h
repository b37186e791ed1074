// The VAT rate types and VAT operation codes offered to formulas and scripts
// by name: the entity icm (OP_ICM ... ICM_PRINT), VF_ICM and HLP_ICM with
// their own arguments, GET_TVACT GET_TVAC GET_TVAT VAL_TVAC CAUT_CTVA,
// ICM_VNIVEL ICM_FNIVEL ICM_CRT XVAL_ICM XHLP_ICM, VAL_OPTVA GET_OPTVA
// PUT_OPTVA READ_1OPTVA HLP_OPTVA.
//
// Layer: reference; called by registerReferenceFunctions.
#pragma once

#include "platform/formula/registry.h"

namespace qv::reference {

void registerVatFunctions(Registry& reg);

}  // namespace qv::reference
