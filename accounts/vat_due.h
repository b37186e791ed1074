// The VAT on collection made due at the end of a period (FACF_TVAEX), for
// every invoice card (last level "F") whose VAT on collection is not due
// yet, as records "TVAI " of journal "MII  "; the invoice's TVAI grows by
// what each record makes due. Two rules, by the period of the cards:
//   up to 2013 (FACF_ETVAEX): the whole open VAT of an invoice whose VAT
//     due date falls in the period, one record dated the later of that date
//     and the period start (a record of the same invoice and date is
//     added to);
//   from 2014 (FACF_ITVAEX): the share of the VAT that the period's
//     collections make due and the collection rows did not, a new record at
//     the period end.
// The operations journal (FISAC_ + workstation) tells what was done.
//
// Layer: accounts, over the journalled transaction, the operations log and
// the file locks of inc and fac; the sheets by registry name (INC_EXSOLD).
//
// Guarantees:
//  1. A problem of the check pass leaves inc and fac as they were.
//  2. Each invoice's record and invoice change in one transaction.
//  3. A card whose VALFAC is 0 gets nothing (no division by zero).
//  4. A period across 01/01/2014 is refused.
//
// Contents: VatRule, vatRule, VatDue, vatMadeDue, vatDueShare.
#pragma once

#include <string>
#include <vector>

#include "accounts/card_rows.h"
#include "platform/formula/runtime.h"

namespace qv::accounts {

// The rule of the stored cards: none (empty cards, or refused with the
// reason), periods up to 2013, periods from 2014.
enum class VatRule { None, Before2014, From2014 };
VatRule vatRule(Runtime& rt, std::string* refusal);

struct VatDue {
  bool done = false;
  std::string message;             // a refusal before the journal ("" none)
  std::vector<std::string> lines;  // the operations journal after its heading
  int written = 0;
};

// The rule of the stored cards applied (nothing when it is None).
VatDue vatMadeDue(Runtime& rt);

// The VAT made due on a card from 2014: 0 when the open VAT rounds to 0 or
// nothing was invoiced; else VALTVA x (VALPLA / VALFAC) - INCTVA, at most
// the open VAT in its direction.
double vatDueShare(double valfac, double valpla, double valtva, double inctva);

}  // namespace qv::accounts
