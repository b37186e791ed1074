// The functions of forms and browses as formulas and scripts call them.
//
// Layer: ui. registerFormFunctions() adds the validation helpers of forms
// (H_VALID, H_VALDATE, H_VALRANGE, H_VALNAME, H__), the read settings
// (UPDATED, READEXIT, READINSERT, __KILLREAD), the browse filter matches
// (H_FDOT, H_FCAR, H_FDATE, H_FNUM, H_FEQNE, H_FNAME) and H_NEXTSTR.
#pragma once

#include "platform/formula/registry.h"

namespace qv::ui {

void registerFormFunctions(Registry& reg);

}  // namespace qv::ui
