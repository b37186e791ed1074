// Receipt validation (TRAN_VALID): final validation "V  ", calculation
// "C  " and cancellation "   " of the receipt on the current record of
// tran, with every lot of it, inside one journalled transaction.
//
// Layer: stock, over the journalled transaction, the operations log, the
// locks with their waiting rule and the document type's validation
// section (TDOC_VALPROCESS, by registry name).
//
// Steps, in order (each refusal shows its message and ends the run):
//   1 access check for edit; 2 the tolerances of section INTRARI;
//   3 nested when the run's transaction is active already; 4 the working
//   month is defined; 5 not nested: nomm open, file locks on tran, lotm and
//   (when catalogued) inc; 6 the document type exists; 7 state and counter
//   as read into the form; 8 the entry date after the archive date and in
//   the working month; 9 the payments of the receipt in inc; 10 the header
//   variables; 11 final only: the partner's VAT status; 12 not nested:
//   begin JURVELTO; 13 "#INCEPUT", each lot's "#RIND" and its prices,
//   "#SFIRSIT", the tolerance warnings, the VAT-on-payment rules; 14 the
//   outcome; 15 commit: header, state, UPD_ID, counter under the operations
//   log; 16 release; 17 nested failure: abandon the caller's script with
//   "A"; 18 after a final validation the declaration-394 class of the
//   supplier and the product-code warning.
//
// States (of the stored STARE, see the table of the tests):
//   open --"V  " kept--> "V  " (UPD_ID) ; open --"C  " kept--> "   " prices
//   written, no UPD_ID ; validated --"   " kept--> "   " (UPD_ID) ; a script
//   that changes the requested state the other way rolls everything back.
//
// Guarantees:
//  1. Whatever ends the run before step 15 (a refusal, "#ABANDON", a script
//     error, a refused operations-log lock at the commit), the receipt and
//     every lot are as they were: the before-images are put back.
//  2. A kill at any point leaves a journal that the next start rolls back:
//     header and lots are as before or as after a complete validation.
//  3. Nested in a caller's transaction no lock is taken or released and
//     the transaction is neither ended nor rolled back here: a failure
//     abandons the caller's script with "A".
//  4. A run releases only the locks it took: a table the caller had locked
//     keeps its locks.
//  5. The header's VAT check of the lots uses the supplier document date,
//     or the entry date when the document date is empty.
//
// Contents: kValidate kCalculate kCancel, tranValid, validationRunning.
#pragma once

#include <string>

#include "platform/formula/runtime.h"

namespace qv::stock {

inline constexpr const char* kValidate = "V  ";
inline constexpr const char* kCalculate = "C  ";
inline constexpr const char* kCancel = "   ";

// TRAN_VALID(requested): true when the requested outcome was stored.
bool tranValid(Runtime& rt, const std::string& requested);

// Whether a validation runs (the module flag "V" that XR_PLATAFURN reads).
bool validationRunning(Runtime& rt);

}  // namespace qv::stock
