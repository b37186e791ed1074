// The tables of the document and journal types (tdoc, tjur) and of the
// month's accounting entries (cexp, whose structure the posting work table
// cexp1 takes), with their demo rows: the journal families and a few types
// whose sections validate, print and post.
//
// Layer: core (the schema is the one source of table structures); called
// by one line each from the shared table list and the demo builder.
#pragma once

#include <string>
#include <vector>

#include "core/schema.h"
#include "platform/os/env.h"

namespace qv::schema {

// Appends tdoc, tjur and cexp to the catalogue's list.
void appendDocTypeTables(std::vector<TableSchema>& v);
// Fills the demo journals and document types (the tables exist, empty).
Status fillDocTypeTables(Env& env, const std::string& dir);

}  // namespace qv::schema
