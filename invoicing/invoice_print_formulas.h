// The larger formula functions the invoice types and scripts are offered:
// the weighted book price of an item over its lots and exits
// (XF_CALCCMP), the unpaid invoices of a partner (XF_SUMNEINC, also the
// rows of the pick list HLP_FACNEIN) and the collection of an invoice
// generated from its validation or read for its print (XF_INCASARE,
// through the cash register's INC_ADDEXT / INC_ANUEXT / INC_CITEXT reached
// by name, so invoicing links without the cash register).
//
// Layer: invoicing, over tran, lotm, fac, facr (read only) and the work
// areas by alias.
//
// XF_CALCCMP date limits (first date d1, second d2):
//   d1 and d2   exits up to d1, lots up to the later of the two
//   d2 only     lots up to d2, no exit counts
//   d1 only     lots and exits up to d1
//   neither     no limit
//
// Guarantees:
//  1. XF_CALCCMP gives back the orders and records of tran, lotm, fac and
//     facr and the selected area on every path, errors included.
//  2. XF_SUMNEINC closes the tables it opened and gives back the caller's
//     area, fac's order and record.
//
// Contents: CostLimits, costLimits, weightedCost, OpenInvoice, PartnerDebt,
//           partnerDebt, registerInvoiceFormulas.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/formula/registry.h"

namespace qv::invoicing {

// The date limits of XF_CALCCMP (empty: no limit; noExits: none counts).
struct CostLimits {
  Date lots, exits;
  bool noExits = false;
};
CostLimits costLimits(Date first, Date second);

// XF_CALCCMP(item, warehouse, d1, d2, decimals, conditions): nullopt after
// an error (its message shown).
std::optional<double> weightedCost(Runtime& rt, const Value& item, const Value& warehouse,
                                   Date first, Date second, const Value& decimals,
                                   const Value& conditions);

// One unpaid invoice of a partner, newest first.
struct OpenInvoice {
  std::string number;
  Date date, due;
  double open = 0, inProgress = 0;
};
struct PartnerDebt {
  double open = 0, overdue = 0, inProgress = 0;
  long maxDelay = 0;
  std::vector<OpenInvoice> invoices;
};
// XF_SUMNEINC's walk for partner `kind` + `code` as of `day` (empty: from
// the partner's last invoice, overdue judged at `today`); nullopt when fac,
// cf or funi cannot be opened.
std::optional<PartnerDebt> partnerDebt(Runtime& rt, const std::string& kind,
                                       const std::string& code, Date day, Date today);

// XF_CALCCMP, XF_SUMNEINC, XF_INCASARE.
void registerInvoiceFormulas(Registry& reg);

}  // namespace qv::invoicing
