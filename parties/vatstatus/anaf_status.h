// A firm's VAT status at a date (GET_ANAFWSSTATUS): the statuses its
// declaration classification and the local register give, replaced by the
// tax authority's service when it answers for that firm and date.
//
// Layer: parties (subsystem 6), over the classification (parties/d394) and
// the service (anaf_service.h).
// Guarantees:
//   1. byService is true only for an answer whose "cui", "data" and
//      non-empty "denumire" match the question and whose three statuses are
//      logicals; otherwise the defaults stand and the call still succeeds.
//
// Contents: PartnerStatus, partnerStatus.
#pragma once

#include <string>

#include "platform/formula/runtime.h"
#include "platform/value/date.h"

namespace qv::parties::vatstatus {

struct PartnerStatus {
  bool ok = false;
  std::string active = "D", payer = "N", onReceipt = "N", message;
  bool byService = false;
};
// partner: a typed partner code; date non-empty (checked by the caller).
PartnerStatus partnerStatus(Runtime& rt, const std::string& partner, Date date);

}  // namespace qv::parties::vatstatus
