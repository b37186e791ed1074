// The record windows of a definable file: view, edit, add and delete of the
// current file's records through a record-window definition (tfl kind "3"),
// in one record or in a cycle over the browse.
//
// Layer: definable (subsystem 13), over the form (record_window_form.h) and the save
// sequences (record_window_save.h).
//
// Memory variables of a window (private to it): the field variables,
// X_OPER, X_SUBOPER, X_MESERR, NRORD; the shared NRFER holds the window's
// number while it is open ("  " otherwise).
//
// Guarantees:
//   1. A window number without definition ends the program (level 1,
//      "fereastra de articol nedefinita: " + number).
//   2. The browse's filter is off while records are added and comes back.
//   3. A text an action formula left in X_MESERR is shown when the window
//      ends.
//
// Contents: sal_View, sal_Edit, sal_Add, sal_Delete, x_Read.
//
// Names: the sal_Xxx functions keep the names of the formulas they are
// (sal_Add is SAL_ADD); the registry holds those names as data.
#pragma once

#include <string>

#include "platform/formula/runtime.h"

namespace qv::definable {

bool sal_View(Runtime& rt, const std::string& number, const std::string& title = "");
bool sal_Edit(Runtime& rt, bool cycle, const std::string& number, const std::string& title = "");
bool sal_Add(Runtime& rt, bool cycle, const std::string& number, const std::string& title = "");
bool sal_Delete(Runtime& rt, const std::string& number, const std::string& title = "");

}  // namespace qv::definable
