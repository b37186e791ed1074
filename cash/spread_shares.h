// The spreading of a collection or payment over the partner's open
// documents: the documents in the order they are settled and the share of
// each generated row.
//
// Layer: cash, over fac (order 3: partner + date; order 5: journal +
// number) and tran (order 1: number; order 2: entry date + number). The
// tables are left on their orders and records.
//
// Collections: the named invoice, then the partner's invoices after it by
// date: validated ("V" or "P") invoices of journal "MVF  " with "F" in the
// list code, in the row's currency, with an open lei amount above 0 (not 0
// with the type's flag "-"). Payments: the named reception part, then the
// receptions entered after it: validated, "F" in the list code; of each its
// supplier part (the partner's, in the row's currency), and in a lei
// journal its customs and expenses parts whose creditor is the partner,
// each with an open amount above 0.
//
// Contents: OpenDocument, SpreadStart, spreadDocuments, Share, shareOf.
#pragma once

#include <string>
#include <vector>

#include "platform/formula/runtime.h"

namespace qv::cash {

struct OpenDocument {
  std::string number;  // NRFAC: the invoice's or the receipt's number
  std::string part;    // TIPFACT: " " for invoices, "F", "V", "C"
  double lei = 0, currency = 0;
};

struct SpreadStart {
  bool collection = true;
  std::string partnerKind, partner, currency;
  std::string number, part;  // the named document
  bool negative = false;     // flag "-": any amount not 0 is open
};

// The named document first (whatever its open amount), then the others.
std::vector<OpenDocument> spreadDocuments(Runtime& rt, const SpreadStart& s);

// The amounts of a generated row: the smaller of the rest and the
// document's open amount (a currency row: in currency, lei = currency x
// rate at 2 decimals).
struct Share {
  double lei = 0, currency = 0;
};
Share shareOf(double restLei, double restCurrency, const OpenDocument& d, double rate,
              bool foreign);

}  // namespace qv::cash
