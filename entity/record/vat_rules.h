// The VAT operation code typed into a document header, checked the same way
// for receipts and outgoing documents: a valid code of its direction
// (VAL_OPTVA), one of the allowed list when the type's initialisation left
// one, and the VAT-on-collection table's rule for the firm's and the
// partner's statuses (VAL_OPTVAI; its message a warning, its refusal the
// field's).
//
// Layer: entity record; the VAT functions are reached by registry name.
//
// Contents: VatOperationCheck, vatOperationRefusal.
#pragma once

#include <string>

#include "platform/formula/runtime.h"

namespace qv::rundata {

struct VatOperationCheck {
  std::string direction;      // "I" purchase, "E" sale
  std::string journal;        // "MR" receipts, "MV" outgoing documents
  std::string allowedVar;     // the allowed list: "XR_LOPTVA", "XF_LOPTVA"
  std::string partnerStatus;  // the partner's VAT-on-collection status
  Date day;                   // the date the firm's status is read at
};

// "" when the code may stand; " " when a function told the user already;
// else the refusal's text.
std::string vatOperationRefusal(Runtime& rt, const Value& code, const VatOperationCheck& c);

}  // namespace qv::rundata
