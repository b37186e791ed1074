// The VAT operation code typed into a document header, checked the same way
// for receipts and outgoing documents: a valid code of its direction
// (VAL_OPTVA), one of the allowed list when the type's initialisation left
// one, and the VAT-on-collection table's rule for the firm's and the
// partner's statuses (VAL_OPTVAI; its message a warning, its refusal the
// field's).
//
// Layer: entity record; the VAT functions are reached by registry name.
//
// The partner's VAT-on-collection status at a date: a partner that is no
// firm " " before 2013 and "N" from 2013 on; a firm with "&" in its type
// " " before 2013 and "&" from 2013; any other firm the local register's
// status (GET_RTVAI) of its fiscal code at the date.
//
// Contents: VatOperationCheck, vatOperationRefusal, partnerVatStatus.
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

// `day` decides the year; `at` is the date the register is read at.
std::string partnerVatStatus(Runtime& rt, const std::string& kind, const std::string& code,
                             Date day, Date at);

}  // namespace qv::rundata
