// The receipt's VAT-on-receipt status and its allowed VAT operations
// (TRAN_LOPTVA), over the form's buffer.
//
// Layer: stock; the statuses and the operation table come from other
// subsystems by registry name (GET_TVAISOC, GET_RTVAI, GET_LOPTVA).
//
// Only when the type's allowed list (XR_LOPTVA as its "#INCEPUT" left it,
// kept in TRAN_LTVA) holds "Iz" or "Ix":
//   1. the company's status at the entry date; its error text refuses and,
//      with "J", empties the allowed list and the VAT operation;
//   2. unless the cursor is in the VAT operation field, the supplier's
//      status: a partner that is no firm " " before 2013 and "N" from 2013
//      on; a firm with "&" in its type " " before 2013 and "&" from 2013;
//      any other firm the local register's status at the document date;
//      it goes into TRAN_TVAIFURN;
//   3. with "J": XR_LOPTVA becomes the operations allowed for the two
//      statuses, and the VAT operation the first of them.
//
// Contents: vatOnReceipt.
#pragma once

#include <string>

#include "platform/formula/runtime.h"

namespace qv::stock {

// "" when done (or nothing to do), else the refusal's text.
std::string vatOnReceipt(Runtime& rt, bool inVatField);

}  // namespace qv::stock
