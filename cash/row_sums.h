// Sums of register rows for the formulas: the validated collections or
// payments of a journal (XI_SUMAIP and its forms) and the rows of one
// spread document (XI_SUMAMULTIIP).
//
// Layer: cash, over the table inc (order 1: NRJUR + NRFILA + TIPIP +
// DTOS(DATA); order 2: TIPDOC + NRDOC).
//
// Guarantees:
//  1. inc keeps its order and record.
//  2. Deleted rows count for nothing.
//
// Contents: IpFilter, IpSum, sumValidated, MultiSum, sumSubRows.
#pragma once

#include <string>

#include "platform/table/table.h"

namespace qv::cash {

// The validated rows of a kind ("I" / "P") in the journals whose code
// begins with `journal`; optionally dated on or before `upTo`, of a partner
// (TIPPART + "-" + PARTENER beginning with `partner`) and settling a
// document (NRFAC + TIPFACT beginning with `document`).
struct IpFilter {
  std::string kind, journal, partner, document;
  Date upTo;
};
struct IpSum {
  double lei = 0;
  int rows = 0;
};
IpSum sumValidated(table::Table& inc, const IpFilter& f);

// XI_SUMAMULTIIP over the current row: a row numbered base + "/" + 2
// digits sums the lei and currency amounts of the rows of its journal,
// sheet, kind and type with the same base and the same dates, and joins
// the first explanations of the validated ones with ", "; any other row
// gives its own values. ok is false with the reason when one of them is not
// validated, or when a cash collection of that base lies on another date or
// partner.
struct MultiSum {
  bool ok = true;
  std::string base, explanations, reason;
  double lei = 0, currency = 0;
};
MultiSum sumSubRows(table::Table& inc);

}  // namespace qv::cash
