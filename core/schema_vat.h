// The tables of the VAT status and the 394 declaration read by the parties:
// the local VAT-on-receipt register (p2), the VAT correspondence table (p1),
// the declarations' folder (e5p, where "D394/D394.INI" is looked for), and
// their demo rows.
//
// Layer: core (the schema is the one source of table structures); called
// by one line each from the shared table list and the demo builder.
#pragma once

#include <string>
#include <vector>

#include "core/schema.h"
#include "platform/os/env.h"

namespace qv::schema {

// Appends the entries to the catalogue's list.
void appendVatTables(std::vector<TableSchema>& v);
// Fills their demo rows (the tables exist, empty).
Status fillVatTables(Env& env, const std::string& dir);

}  // namespace qv::schema
