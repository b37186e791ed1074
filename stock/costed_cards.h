// The cards as the monthly costing left them, written back into lotf.
//
// Layer: stock, over the stock cards' rows (stock_card_rows.h).
//
// The costing extracts the month again under its locks; its rows are
// nearly always the cards lotf already holds, with the costed prices and
// values of the exits and totals. Then only the fields that differ are
// written over the records in place: the records keep their places and
// keys, so lotf's indexes stay as they are (no second build), and the
// stamp EXTRASLA stays the extraction's. When lotf holds other cards (a
// document validated since the extraction adds a row, a record counted
// or keyed otherwise, an index on more than CHEIE), or when a write in
// place fails, the rows are written whole by writeCards.
//
// Guarantees:
//  1. Afterwards lotf holds the rows given in CHEIE order, as writeCards
//     would leave them, but for EXTRASLA, which keeps the extraction's
//     stamp when the records were written in place.
//  2. False is returned when lotf is not open (it is left as it is) or
//     when writeCards fails (lotf is empty, writeCards' guarantee).
//
// Contents: writeCostedCards.
#pragma once

#include <vector>

#include "platform/formula/runtime.h"
#include "stock/stock_card_rows.h"

namespace qv::stock {

bool writeCostedCards(Runtime& rt, const std::vector<CardRow>& rows);

}  // namespace qv::stock
