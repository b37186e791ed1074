// The account functions `cnts`: which stock, difference, revenue and
// discharge accounts apply to an item group in a warehouse, in the
// financial and in the management accounting. An entity over the template
// (warehouse and group as related rows, the two layouts, the form "FUNCTIE
// DE CONTURI"), the look-up CNTS_GETCONT the document formulas call, the
// key look-up, the pick list by warehouse or group and the list.
//
// Layer: accounting, over the entity template and the chart routines
// (qkald_chart.h). The accounts are codes of the accounting product's chart,
// shown with their titles and never checked against it.
// Guarantees:
//  1. CNTS_GETCONT answers from the warehouse's rows in index order: every
//     row whose group is empty or a prefix of the group asked for applies,
//     and the last one wins (the blank group first, shorter prefixes before
//     longer ones). Nothing applies: false, "??" and eleven "?" per account,
//     which the posting run reports as erroneous entries.
//  2. One row per warehouse and group: an add or an edit that would make a
//     second is refused with "Cont de stoc EXISTENT !".
//  3. The caller's work area, and the table's order, filter and record,
//     come back after every look-up and list.
//
// Contents: StockAccounts, cntsGetCont, stockAccountsEntity, vfCnts,
//           hlpCnts, cntsListJob.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "entity/record/entity_def.h"
#include "output/printjob.h"

namespace qv::accounting {

// The item type and the eight accounts: financial stock, difference,
// revenue, discharge, then management stock, settlement, revenue, discharge.
struct StockAccounts {
  bool found = false;
  std::string type = "??";
  std::array<std::string, 8> accounts;
  StockAccounts() { accounts.fill(std::string(11, '?')); }
};

// CNTS_GETCONT: key's first 4 characters are the warehouse.
StockAccounts cntsGetCont(Runtime& rt, const std::string& key, const std::string& group);

entity::EntityRef stockAccountsEntity();

// VF_CNTS: a row whose warehouse + group begins with key; its counter.
bool vfCnts(Runtime& rt, const std::string& key, double* counter);

// HLP_CNTS: start key given: order 1 on it; otherwise order 2, only the
// rows whose group is a prefix of `group`, on the group. Hands back the
// warehouse code.
bool hlpCnts(Runtime& rt, const entity::EntityDef& def, int top, std::optional<int> left,
             std::optional<int> bottom, bool enter, const std::string& startKey,
             const std::string& group);

// The list of CNTS_PRINT over the rows of t from where it stands.
output::JobSpec cntsListJob(Runtime& rt, table::Table& t);

}  // namespace qv::accounting
