// The print of a receipt from its print model (TRAN_MODEL) and the posting
// of the validated receipts (TRAN_CONTARE), both through the document
// type's sections reached by registry name (TDOC_FRMEXISTS,
// TDOC_FRMPROCESS, TDOC_CNTEXISTS, TDOC_CNTPROCESS), with the XR_
// variables private to the run.
//
// Layer: stock, over the print engine and its list dialog.
//
// Print: refused for an incomplete receipt ("X") and for a missing type; a
// job "R" + number titled "Receptie: " + type + " " + number with the
// type's page length, margins and text width; for each copy (XR_NREX, 1 to
// the type's copies) the header and "#INCEPUT", each lot's "#RIND", then
// XR_SF, TRAN_SFIRSIT and "#SFIRSIT", the page sections "#SFIRSITPAGINA" /
// "#INCEPUTPAGINA" around every page break.
//
// Posting: tran on order 2 from the start key while the posting run's
// period filter (TRAN_FILTER "D", by name; none: every receipt) accepts the
// date; Esc abandons ("ESC apasat => Abandon", false); receipts the run's
// journal/type/number filter (TRAN_FILTER "") rejects are skipped; each
// validated receipt whose type has a posting block runs "#INCEPUT" (X_SUBOP
// "MR-I", centre CENTDOC), each lot's "#RIND" ("MR-R", the lot's centre, or
// the document's), "#SFIRSIT" ("MR-S"); the notes of missing items and of
// receipts not validated go to the run's log (CEXP_LOG, by name).
//
// Contents: printReceipt, postReceipts.
#pragma once

#include <string>

#include "platform/formula/runtime.h"

namespace qv::stock {

// TRAN_MODEL(cMode) on the current tran record; true when printed.
bool printReceipt(Runtime& rt, const std::string& mode);

// TRAN_CONTARE(cStart): false when abandoned.
bool postReceipts(Runtime& rt, const std::string& start);

}  // namespace qv::stock
