// Validation ("V  ") and invalidation ("   ") of the current row of the
// cash and bank register (INC_VALID), with the settlement of the sales
// invoice or reception part it names, inside one journalled transaction.
//
// Layer: cash, over the journalled transaction, the operations log, the
// counted locks (entity::HeldLock), the document type's validation section
// (TDOC_VALPROCESS, by registry name) and the settlement (row_settlement.h).
//
// Steps, in order (each refusal shows its message and changes nothing):
//   1 access check for edit on inc; 2 the working month is defined;
//   3 not nested: file locks on fac (collections) or tran (payments) when
//   a document is named, and on inc; 4 state and counter as read into the
//   buffer INC_; balance rows and rows generated for a document ("F") are
//   never validated here, and a row already in the requested state is
//   refused; 5 the row's date after the archive date and in the working
//   month, the document type exists; 6 the named invoice or reception
//   exists in the row's currency (warnings for a row dated before it);
//   7 currency rows: no later validated revaluation of the same document;
//   8 not nested: begin JURVELTO; 9 the variables XI_, before-images,
//   "#INCEPUT", "#SFIRSIT"; 10 the settlement computed; 11 commit under
//   the operations log: the row, then the document; 12 release.
//
// Guarantees:
//  1. Whatever ends the run before the commit (a refusal, a section that
//     fails or turns the requested state the other way, "Depasire TVA
//     exigibil !", a refused operations-log lock), the row and the document
//     are as they were: the before-images are put back.
//  2. An invalidation moves back exactly what the validation moved (the
//     stored SUMAFAC, SUMAVAL, revaluation, provision and VAT share).
//  3. A kill at any point leaves a journal the next start rolls back.
//  4. Nested in a caller's transaction no lock is taken or released and
//     the transaction is neither begun, ended nor rolled back here: a
//     failure abandons the caller's script with "A".
//  5. A run releases only the locks it took.
//
// Contents: kValidated, kNotValidated, incValid, incValidationRunning.
#pragma once

#include <string>

#include "platform/formula/runtime.h"

namespace qv::cash {

inline constexpr const char* kValidated = "V  ";
inline constexpr const char* kNotValidated = "   ";

// INC_VALID(requested): true when the requested state was stored. It
// shows "Asteptati !" once its access is granted, until it ends.
bool incValid(Runtime& rt, const std::string& requested);
// The register's validation flag: true while INC_VALID runs (its sections
// and whatever they call included), false again after it, however it ended.
bool incValidationRunning(Runtime& rt);

}  // namespace qv::cash
