// The VAT on collection made due at the end of a period from 2014 on
// (FACF_TVAEX, FACF_ITVAEX): for every invoice card (last level "F") with
// VAT on collection still not due, the share of its VAT that its
// collections in the period make due and the collection rows did not, as a
// record "TVAI " of journal "MII  " at the period end; the invoice's TVAI
// grows by it. The operations journal (FISAC_ + workstation) tells what was
// done.
//
// Layer: accounts, over the journalled transaction, the operations log and
// the file locks of inc and fac; the sheets by registry name (INC_EXSOLD).
//
// Guarantees:
//  1. A problem of the check pass leaves inc and fac as they were.
//  2. Each invoice's record and invoice change in one transaction.
//  3. A card whose VALFAC is 0 gets nothing (no division by zero).
//  4. A period across 01/01/2014 is refused; a period before it is not
//     handled here (the generator of those periods is not offered).
//
// Contents: VatDue, vatMadeDue, vatDueShare.
#pragma once

#include <string>
#include <vector>

#include "accounts/card_rows.h"
#include "platform/formula/runtime.h"

namespace qv::accounts {

struct VatDue {
  bool done = false;
  std::string message;             // a refusal before the journal ("" none)
  std::vector<std::string> lines;  // the operations journal after its heading
  int written = 0;
};

VatDue vatMadeDue(Runtime& rt);

// The VAT made due on a card: 0 when the open VAT rounds to 0 or nothing was
// invoiced; else VALTVA x (VALPLA / VALFAC) - INCTVA, at most the open VAT
// in its direction.
double vatDueShare(double valfac, double valpla, double valtva, double inctva);

}  // namespace qv::accounts
