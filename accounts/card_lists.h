// The lists of the account cards over the rows of the last extraction:
//   FACF_PENAL  "PENCLI" Penalitati clienti: the late-payment penalties row
//               by row, the percent per day asked in the window
//               "PARAMETRII CALCUL PENALITATI", the period end as the
//               calculation date.
//
// Layer: accounts, over the print jobs of output/ and the list frame of the
// entity template (entity/list_kit.h).
//
// Guarantees:
//  1. A broken row sequence prints only "Eroare structura fisier fise.
//     Reluati extragerea !" (the data are not touched).
//  2. A footer's balance is the sum of its rows' debits less credits.
//
// Contents: PenaltyList, penaltyJob, registerCardLists.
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

void registerCardLists(Registry& reg);

}  // namespace qv::accounts
