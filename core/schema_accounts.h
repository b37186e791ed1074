// The structures of the customer and supplier account cards: the work
// tables facf (customers) and furf (suppliers) that each extraction empties
// and refills from the documents and the cash register.
//
// Layer: core (the schema is the one source of table structures); called
// by one line from the shared table list. The demo leaves both empty.
//
// Orders: 1 CHEIE (the card's grouping key, the row date as yyyymmdd and
// the row kind, so that a card reads opening, movements, totals).
#pragma once

#include <vector>

#include "core/schema.h"

namespace qv::schema {

// Appends facf and furf to the catalogue's list.
void appendAccountCardTables(std::vector<TableSchema>& v);

}  // namespace qv::schema
