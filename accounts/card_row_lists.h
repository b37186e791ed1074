// The lists of the account cards that print row by row:
//   FACF_PRINT  "FACF" Facturi clienti/incasari: one line per invoice,
//               return, collection and opening row, the amount columns
//               totalled per grouping level;
//   FACF_FISA   "FISEC" Fise clienti: the cards with their running balances
//               (lei, currency on the currency screen, with "T" the VAT not
//               yet due), every grouping level closed by its balances and
//               each card by " Total: " and its label.
// The supplier side: "FURF" Facturi furnizori/plati, "FISEF" Fise furnizor.
//
// Layer: accounts, over the print jobs of output/ and the list frame of the
// entity template.
//
// Guarantees:
//  1. The "D2 " rows are never printed; a broken row sequence prints only
//     the structure error.
//  2. A card's closing running balance equals its totals row (debits less
//     credits, lei, currency and VAT), and a footer's balance the sum of its
//     rows' debits less credits.
//  3. In the cards, the opening row of a card grouped last by invoice is
//     left out when all its amounts are zero.
//
// Contents: RowList, documentsJob, cardsJob, registerCardRowLists.
#pragma once

#include <string>
#include <vector>

#include "accounts/card_rows.h"
#include "output/printjob.h"
#include "platform/formula/registry.h"

namespace qv::accounts {

struct RowList {
  Side side = Side::Customers;
  Levels levels;
  bool vat = false;       // "T": the VAT on collection (payment) columns
  bool currency = false;  // the currency screen's columns
  bool a4 = true;         // LATIME_A4 "DA"
  std::string selection;  // FACF_SELECTIE's text
  std::string filter;     // the browse's filter text
};

// FACF_PRINT's job over the rows (in CHEIE order, totals rows included).
output::JobSpec documentsJob(Runtime& rt, const RowList& l, const std::vector<CardRow>& rows);
// FACF_FISA's job.
output::JobSpec cardsJob(Runtime& rt, const RowList& l, const std::vector<CardRow>& rows);

// FACF_PRINT, FACF_FISA (flag "T") and their supplier twins.
void registerCardRowLists(Registry& reg);

}  // namespace qv::accounts
