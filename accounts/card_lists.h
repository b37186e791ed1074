// The lists of the account cards over the rows of the last extraction:
//   FACF_PENAL  "PENCLI" Penalitati clienti: the late-payment penalties row
//               by row, the percent per day asked in the window
//               "PARAMETRII CALCUL PENALITATI", the period end as the
//               calculation date;
//   FACF_BALANTA "BALC" Balanta clienti: one line per card from the card
//               accumulator (with "T" the VAT on collection), totals per
//               grouping level;
//   FACF_BALPLREST "BALRC" Balanta incasari restante: one line per group of
//               the level before the invoices, the closing balances of its
//               overdue invoices spread over the brackets of "INT-NEINC".
//
// Layer: accounts, over the print jobs of output/ and the list frame of the
// entity template (entity/list_kit.h).
//
// Guarantees:
//  1. A broken row sequence prints only "Eroare structura fisier fise.
//     Reluati extragerea !" (the data are not touched).
//  2. A footer's balance is the sum of its rows' debits less credits.
//  3. A balance line satisfies opening + debits - credits = closing; a card
//     that does not prints the structure error instead of the list.
//
// Contents: PenaltyList, penaltyJob, BalanceList, balanceJob, ageJob,
//           registerCardLists.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "accounts/card_figures.h"
#include "accounts/card_rows.h"
#include "output/printjob.h"
#include "platform/formula/registry.h"

namespace qv::accounts {

struct PenaltyList {
  Side side = Side::Customers;
  PenaltyRun run;
  Levels levels;
  bool a4 = true;         // LATIME_A4 "DA"
  std::string selection;  // FACF_SELECTIE's text
  std::string filter;     // the browse's filter text
};
// The job over the rows (in CHEIE order, the totals rows included).
output::JobSpec penaltyJob(Runtime& rt, const PenaltyList& l, std::vector<CardRow> rows);

// The balance and age lists.
struct BalanceList {
  Side side = Side::Customers;
  Levels levels;
  bool vat = false;       // "T": the VAT columns
  bool currency = false;  // the currency columns (stored currency kind "V")
  bool a4 = true;
  Date when;  // the calculation date of the age list (period end)
  std::string selection, filter;
  std::vector<Bracket> brackets;  // the age list's
};
output::JobSpec balanceJob(Runtime& rt, const BalanceList& l, const std::vector<CardRow>& rows);
output::JobSpec ageJob(Runtime& rt, const BalanceList& l, const std::vector<CardRow>& rows);
// The first line of an age list without the brackets of its constant
// ("INT-NEINC" for customers, "INT-NEPLA" for suppliers).
std::string noBrackets(Side side);

void registerCardLists(Registry& reg);

}  // namespace qv::accounts
