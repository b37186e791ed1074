// The installation's settings that the documents share, read once per run:
// the cost-centre kinds (GET_CENTRU), the remembered cost centre
// (CENT_HLPKEY), the workstation's fiscal-receipt type (GET_BONF), the
// operator edition's per-workstation stores and document types
// (H_GESTALLOWED, H_TDOCALLOWED) and the firm's VAT-on-receipt status
// (GET_STVAISOC).
//
// Layer: business, over core's parameters; GET_TVAISOC and X_FSIMPL are
// reached by name through the registry. The caches hang off the run
// (BusinessRun), never off the process.
// Guarantees:
//   1. The workstation limits fail closed: a store or type is compared with
//      the list's codes exactly (trailing blanks ignored); an argument that
//      is not text or is empty is refused; a setting that cannot be read
//      refuses with the reader's message "parametru QBRANO/<name>" and is
//      read again next time. An empty or absent list allows everything.
//   2. Without simplified documents (X_FSIMPL false or not registered), or
//      without a workstation number, every store and type is allowed.
//   3. The firm's status is computed again only when the date changes or
//      the kept status is not one of "D", "N", " ".
//
// Contents: BusinessRun businessRun, centreKind centreKeyQuery
//           rememberCentre, fiscalReceiptType, Allowed workstationAllows,
//           FirmVatStatus firmVatStatus.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/formula/runtime.h"
#include "platform/value/date.h"

namespace qv::business {

enum class Limit { Stores, DocTypes };

struct BusinessRun {
  std::vector<std::string> centres;  // the six kinds, empty until read
  std::optional<std::string> centreKey, centreValue;
  std::string fiscalReceipt;
  struct Codes {
    bool read = false;
    std::vector<std::string> codes;
  } limits[2];
  Value firmStatus;  // NIL until computed
  Date firmStatusDate;
  std::string firmStatusMessage;
};
BusinessRun& businessRun(Runtime& rt);

// GET_CENTRU: the dictionary kind of cKey padded to 12; nullopt when the
// key is not one of R, LR, V, LV, I, C (the binding ends the run).
std::optional<std::string> centreKind(Runtime& rt, const std::string& key, bool reload);
inline constexpr char kCentreRefused[] = "Centru inadmis: ";

// CENT_HLPKEY "s" and "q".
void rememberCentre(Runtime& rt, const Value& key, const Value& value);
std::string centreKeyQuery(Runtime& rt, const Value& key, const Value& value);

// GET_BONF.
std::string fiscalReceiptType(Runtime& rt, bool reset);

// H_GESTALLOWED / H_TDOCALLOWED.
struct Allowed {
  bool allowed = true;
  std::string message;  // the reader's, when the setting could not be read
};
Allowed workstationAllows(Runtime& rt, Limit limit, const Value& code);

// GET_STVAISOC.
struct FirmVatStatus {
  Value status;  // "D", "N", " " or ""
  std::string message;
};
FirmVatStatus firmVatStatus(Runtime& rt, const Value& date);

}  // namespace qv::business
