// The validation functions of the cash and bank register as formulas and
// scripts call them: INC_VALID, INC_INCEPUT / XI_VARIABILE / INC_SFIRSIT,
// INC_INITIALIZARE, TJUR_CONT, XI_SUMAIP with its forms (XF_SUMAINC,
// XI_SUMAINC, XR_SUMAPLA, XI_SUMAPLA), XI_SUMAMULTIIP and
// INC_SUMAMULTIFACTURA.
//
// Layer: cash.
#pragma once

#include "platform/formula/registry.h"

namespace qv::cash {

void registerValidationFunctions(Registry& reg);

}  // namespace qv::cash
