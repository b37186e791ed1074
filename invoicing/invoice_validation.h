// Invoice validation (FAC_VALID): final validation "V  ", proforma "P  ",
// calculation "C  " and cancellation "   " of the outgoing document on the
// current record of fac, with every row and its stock lot, inside one
// journalled transaction.
//
// Layer: invoicing, over the journalled transaction, the operations log,
// the locks with their waiting rule, the document type's validation
// sections (TDOC_VALPROCESS) and the user command "FAC_ES", the VAT-status
// functions and the messages reached by registry name.
//
// Steps, in order (each refusal shows its message and ends the run):
//   1 access check for edit; 2 the working month; 3 for "V" and "P": the
//   company's VAT-on-collection status and, with IESIRI/VALID_ANAF "DA",
//   the partner's status from the tax authority's service (before any lock:
//   a slow service holds up no other station; a failure only warns);
//   4 not nested: file locks on fac, lotm, facr and, for invoices, inc;
//   5 the document type; 6 state and counter as read into the form; 7 the
//   date after the archive date and in the working month; 8 the
//   collections of an invoice; 9 a return's invoice; 10 no validated return
//   on an invoice; 11 the sections (a return without its own takes its
//   invoice's); 12 not nested: begin JURVELTO; 13 "#INCEPUT", each row
//   (lot, FAC_RIND, rate, VAT, "#RIND", row, stock), the totals form,
//   "#SFIRSIT", the return's settlement, the VAT-on-collection rules, and
//   last the e-invoice and e-transport sections of "FAC_ES"; 14 the
//   outcome; 15 commit of the header under the operations log; 16 release.
//
// States (of the stored STARE):
//   open --"V  "--> "V  " stock out ; open --"P  "--> "P  " ; open --"C  "-->
//   open, prices and totals written ; "P  " --"V  "--> "V  " stock out ;
//   "V  " or "P  " --"   "--> open, stock back.
//
// Guarantees:
//  1. Whatever ends the run before the commit (a refusal, a script error, a
//     refused negative stock, a refused operations-log lock at the commit),
//     the header, the rows, the lots and a return's invoice are as they were.
//  2. A kill at any point leaves a journal that the next start rolls back.
//  3. Nested (the caller's transaction is open, or a validation runs
//     already): no transaction is begun, ended or rolled back here, and no
//     lock of the caller is released (a lock is given back only by the run
//     that took it); a failure abandons the caller's script with "A".
//  4. Stock moves with the "V" the rows were written with: a script that
//     takes the "V" away (or adds it) after the rows rolls the run back.
//  5. A return settles its invoice only when its list code has "F", and its
//     cancellation gives back exactly what it settled.
//  6. The e-invoice and e-transport sections run after the last step that
//     can refuse: nothing leaves for a document that is not stored.
//
// Contents: StockPolicy, facValid, stockTooLow, invoiceValidationRunning,
//           registerInvoiceValidation.
#pragma once

#include <optional>
#include <string>

#include "platform/formula/registry.h"
#include "platform/formula/runtime.h"

namespace qv::invoicing {

// The negative-stock policy: nullopt asks, false refuses, true accepts.
using StockPolicy = std::optional<bool>;

// FAC_VALID(requested, policy): true when the requested outcome was stored.
bool facValid(Runtime& rt, const std::string& requested, StockPolicy policy);

// Whether the stock a row leaves in its lot is too low to pass unasked:
// below -0.0009 (rounding noise passes) on a lot that had stock (STOCI 0
// never asks).
bool stockTooLow(double stoci, double after);

// Whether a validation of an outgoing document runs.
bool invoiceValidationRunning(Runtime& rt);

// FAC_VALID, FAC_IMPLGET, FAC_INITIALIZARE, FAC_LOTMFILT, FAC_TERMINARE and
// FAC_CONTARE by name.
void registerInvoiceValidation(Registry& reg);

}  // namespace qv::invoicing
