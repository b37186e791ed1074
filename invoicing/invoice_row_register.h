// The exit lots' functions for formulas and scripts: the entity's record
// protocol (FACR_INIT, FACR_READ, FACR_WRITE, FACR_RELLOCK, FACR_RELUPD,
// FACR_RELUNLOCK), VF_FACR, X_NRRIND, FAC_FL_NOR and HLP_NOMMP.
//
// Layer: invoicing. Registered after the row adds and deletes
// (invoice_line_append.h, invoice_line_delete.h), whose FACR_APPEND,
// FACR_DELETE and FACR_DELETEA it leaves as they are.
//
// Contents: nextRowNumber, itemPickMode, registerInvoiceRowFunctions.
#pragma once

#include <string>

#include "platform/formula/registry.h"
#include "platform/formula/runtime.h"

namespace qv::invoicing {

// X_NRRIND: the live rows of the document on fac + 1.
int nextRowNumber(Runtime& rt);
// HLP_NOMMP: the item pick list's mode by the flags: "v" with "m", "" with
// "E", else "l".
std::string itemPickMode(const std::string& flags);

void registerInvoiceRowFunctions(Registry& reg);

}  // namespace qv::invoicing
