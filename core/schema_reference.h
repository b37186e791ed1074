// The tables and demo rows of the items' reference tables that the item
// catalogue itself does not bring: the supplier and customer item lists, the
// VAT types with a history and
// the dictionary rubrics of the VAT operations and partner kinds.
//
// Layer: core (part of the schema, see schema.h and schema_demo.h).
#pragma once

#include <string>
#include <vector>

#include "core/schema.h"
#include "platform/os/env.h"

namespace qv::schema {

// Appends the entries to the list of every table (called once by the schema).
void appendReferenceTables(std::vector<TableSchema>& tables);
// Fills the demo rows of those tables and of icm (called once by the demo build).
Status fillReferenceDemo(Env& env, const std::string& dir);

}  // namespace qv::schema
