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
// The VAT-on-collection status of a document whose type allows "Iz" or
// "Ix" (the caller asks): the company's status at the document's date (an
// error text refuses and, with the type's "J", empties the allowed list and
// the VAT operation); unless asked not to, the partner's status into the
// buffer; with "J" the allowed list becomes the operations GET_LOPTVA gives
// for the two statuses and the VAT operation the first of them.
//
// Contents: kVatDueWhenUnpaidUntil, VatOperationCheck, vatOperationRefusal, vatOnCollectionRefusal,
//           partnerVatStatus, VatOnCollection, vatOnCollection.
#pragma once

#include <string>

#include "platform/formula/runtime.h"

namespace qv::rundata {

// Until 1 January 2014 the VAT of a document on collection fell due on a
// fixed day after the document (SCADENTA-TVA days on, its DSCADTVA) even when
// it was not paid; from that day on it falls due only with the payment.
inline const Date kVatDueWhenUnpaidUntil = Date::fromYmd(2014, 1, 1);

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
// Its last step alone: the VAT-on-collection table's rule for the firm's
// status at the day and the partner's (a message of the table warns).
std::string vatOnCollectionRefusal(Runtime& rt, const Value& code, const VatOperationCheck& c);

// `day` decides the year; `at` is the date the register is read at.
std::string partnerVatStatus(Runtime& rt, const std::string& kind, const std::string& code,
                             Date day, Date at);

struct VatOnCollection {
  std::string prefix;       // the buffer: "TRAN_", "FAC_" (its FL, OPTVA)
  std::string journal;      // "MR   ", "MV   "
  Value typeList;           // the operations the type allows
  std::string allowedVar;   // "XR_LOPTVA", "XF_LOPTVA"
  std::string statusField;  // the partner's status: "TVAIFURN", "TVAIBENEF"
  Date companyDay;          // the company's status is read at it
  std::string kind, code;   // the partner
  Date partnerDay;          // the partner's register is read at it
  bool readPartner = true;
};
// "" when done, else the refusal's text (" ": told already).
std::string vatOnCollection(Runtime& rt, const VatOnCollection& c);

}  // namespace qv::rundata
