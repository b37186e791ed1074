// The tables of the parties (firms, persons, warehouses, sections,
// localities, counties, countries, the envelope queue) and their demo rows.
//
// Layer: core (the schema is the one source of table structures); called
// by one line each from the shared table list and the demo builder.
#pragma once

#include <string>
#include <vector>

#include "core/schema.h"
#include "platform/os/env.h"

namespace qv::schema {

// Appends the parties' entries to the catalogue's list.
void appendPartyTables(std::vector<TableSchema>& v);
// Fills their demo rows (the tables exist, empty).
Status fillPartyTables(Env& env, const std::string& dir);

}  // namespace qv::schema
