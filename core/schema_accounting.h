// The tables and demo rows of the accounting postings subsystem kept in our
// own database: the account functions `cnts` (the stock, difference,
// revenue and discharge accounts of an item group in a warehouse) and the
// dictionary rubric of item types they name.
//
// Layer: core (part of the schema, see schema.h and schema_demo.h).
#pragma once

#include <string>
#include <vector>

#include "core/schema.h"
#include "platform/os/env.h"

namespace qv::schema {

// Appends the entries to the list of every table (called once by the schema).
void appendAccountingTables(std::vector<TableSchema>& tables);
// Fills the demo rows (called once by the demo build, after the warehouses,
// the item groups and the dictionary).
Status fillAccountingDemo(Env& env, const std::string& dir);

}  // namespace qv::schema
