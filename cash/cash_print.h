// The list of the browsed cash rows (INC_PRINT; "V" adds the currency
// columns), the VAT operation of a row's settled document (OPTVA) and the
// user lists of the register (INC_REPO).
//
// Layer: cash, over the print jobs of output/ and the browse's rows; the
// settled documents read from fac (order 5) and tran (order 1).
//
// The list: journal, sheet, sheet date, kind, type "/" model, number and
// document date, the settled document ("F-"/"R-" + number), the partner
// (kind-code-name) or explanation 1; with "V" the currency collected, paid
// and balance, the currency and the rate; the lei collected, paid and
// balance (a row's amount goes to the column of its kind); in the lei list
// the VAT operation and the VAT share collected and paid; the state; a
// " TOTAL:" line with the sums.
//
// Guarantees:
//   1. inc's order, record and filter are the same after the list.
//   2. Every total is the sum of the amounts printed above it.
//
// Contents: vatOperationOf, cashListJob, registerCashPrint.
#pragma once

#include <string>

#include "output/printjob.h"
#include "platform/formula/runtime.h"
#include "platform/table/table.h"

namespace qv {
class Registry;
}

namespace qv::cash {

// OPTVA: the VAT operation of the current row's settled document: the
// receipt's for a payment of part "F", the invoice's for a collection;
// "???" when the document is missing, "" for balances and others.
std::string vatOperationOf(Runtime& rt, table::Table& inc);

// The job of the list over inc from its current row (the caller moves it).
output::JobSpec cashListJob(Runtime& rt, table::Table& inc, bool currency,
                            const std::string& journalName, const std::string& filter);

// INC_PRINT, OPTVA, INC_REPO.
void registerCashPrint(Registry& reg);

}  // namespace qv::cash
