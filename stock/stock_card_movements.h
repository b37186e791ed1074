// The movements and cards of the per-lot stock cards: the list "LISMS"
// (LOTF_PRINT 10 to 13: movements without and with monthly subtotals, then
// the same as cards, each card on a page of its own).
//
// Layer: stock, over the print jobs of output/ and the list dialog of the
// entity template.
//
// A card of the list is every row of lotf with one item, warehouse,
// receipt and unit price (a field left blank by the extraction's grouping
// is blank on every row), in that order; its rows go by date, entries
// before exits of the same day.
//
// Guarantees:
//  1. Each card opens with the stock and balance brought forward from the
//     rows dated before the chosen month; every row's stock and balance
//     equal the previous ones + in - out (3 and 2 decimals).
//  2. An exit of a journal "MVI..." without quantity is a value-only
//     correction: its exit value is -price.
//  3. A card whose item is missing from the catalogue stops the list
//     ("Reindexati Nomenclatorul !") before anything is printed.
//  4. A card with nothing brought forward and no row from the month on is
//     left out.
//
// Contents: MovementsList, movementsJob, printMovements.
#pragma once

#include <string>
#include <vector>

#include "output/printjob.h"
#include "platform/formula/runtime.h"
#include "stock/stock_card_rows.h"

namespace qv::stock {

// What LOTF_PRINT 10 to 13 ask for.
struct MovementsList {
  Date from;             // the first day of the month asked
  bool monthly = false;  // "cu defalcare pe luni"
  bool cards = false;    // "Fise": a page per card
};

// The job over the per-lot rows (in any order); *error gets the message
// that stops the list (guarantee 3) and the job is then empty.
output::JobSpec movementsJob(Runtime& rt, const std::vector<CardRow>& rows,
                             const MovementsList& list, std::string* error);

// LOTF_PRINT(n), n in 10..13: asks "De la anul si luna:" and prints through
// the list dialog; false when abandoned, stopped or not printed.
bool printMovements(Runtime& rt, int n);

}  // namespace qv::stock
