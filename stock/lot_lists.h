// The lists of the lot browses (LOTM_PRINT(n)), each over the lots the
// browse shows, in its order, through the list dialog:
//   1, 6  "Loturi de intrare" / "Loturi de stoc  ": lot, item, unit prices,
//         quantities and values in, out and in stock, grouped by the
//         browse's order (receipt; warehouse and item; item and warehouse)
//   2     "CATALG" Catalog de preturi: delivery and sale prices, the VAT %
//   3     "STOC" Stocuri: stock, cost price, markup %, delivery and sale prices
//   4, 5  "VSTOC1" / "VSTOC2" Valori stocuri: prices and values of the stock
//   7     "INTART" Intrari pe articole: the lots of the validated receipts
//         of the working month by group, item and book price
//
// Layer: stock, over the print jobs of output/ and the lists of the entity
// template.
//
// Guarantees:
//  1. Every percentage divides through H_DIV: a zero price gives 0, never
//     a division by zero.
//  2. A value is ROUND(price x quantity, 2) per lot; a total is the sum of
//     the values printed, so the list adds up line by line.
//  3. The lot table is left on the record, order and filter it had.
//
// Contents: lotListJob, intartJob, registerLotLists.
#pragma once

#include "output/printjob.h"
#include "platform/formula/registry.h"
#include "platform/table/table.h"

namespace qv::stock {

// List n (1 to 6) over the lots of `t` from where it stands; `order` is the
// browse's index order (its groups).
output::JobSpec lotListJob(Runtime& rt, table::Table& t, int n, int order);

// The rows of "Intrari pe articole": the records of the lots that pass the
// table's filter, of validated receipts dated in the working month, by
// group + item + book price.
std::vector<std::uint32_t> monthEntries(Runtime& rt, table::Table& t);
// Its job over those records (the table is moved along them).
output::JobSpec intartJob(Runtime& rt, table::Table& t, std::vector<std::uint32_t> rows);

// LOTM_PRINT(n): the list n over the browse (7: "Intrari pe articole").
void registerLotLists(Registry& reg);

}  // namespace qv::stock
