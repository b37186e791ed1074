// The functions of forms and browses as formulas and scripts call them.
//
// Layer: ui. registerFormFunctions() adds the validation helpers of forms
// (H_VALID, H_VALDATE, H_VALRANGE, H_VALNAME, H__), the read settings
// (UPDATED, READEXIT, READINSERT, __KILLREAD), the browse filter matches
// (H_FDOT, H_FCAR, H_FDATE, H_FNUM, H_FEQNE, H_FNAME), H_NEXTSTR, the file
// chooser and directory table (H_ALIGNEXT, H_FILEMAN, H_NEWFILEMAN,
// H_RESCANFMAN, H_DIRDBF), the printer and paper pickers (VF_PRTS, VF_PAPS,
// HLP_PRTS, HLP_PAPS), the generic table browse (H_FBROWSE, H_DBFBROWSE), the
// code-name cache H_CODENAME, the one-value dialog H_GETPARAM, the number
// check of touch fields HT_VALSNR, the page-format help H_HELPFORMAT and the
// table screen H_FILEMENU; and, through registerFormWindowFunctions(), the
// browse and form windows built and run from formulas (H_NEWFCOLUMN,
// H_NEWFILEWINDOW, RUNFILEWINDOW, the HF_ moves, H_NEWGET, H_NEWGETWINDOW,
// H_READ, H_SETGETSTATUS).
#pragma once

#include "platform/formula/registry.h"

namespace qv::ui {

void registerFormFunctions(Registry& reg);
void registerFormWindowFunctions(Registry& reg);
// The further browse functions (HF_STABILIZE ..., H_SUMCOL, H_HLIST ...).
void registerBrowseFunctions(Registry& reg);

}  // namespace qv::ui
