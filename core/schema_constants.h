// The tables of the named constants and interval functions (cf, funi): their
// catalogue entries and demo rows, kept beside the shared schema lists.
//
// Layer: core (schema). Called from schema_tables.cpp and schema_demo.cpp.
#pragma once

#include <utility>
#include <vector>

#include "core/schema.h"
#include "core/schema_build.h"

namespace qv::schema {

// Appends the entries of cf and funi.
void appendConstantTables(std::vector<TableSchema>& v);
// The demo rows: {alias, rows}, in the order they are filled.
std::vector<std::pair<const char*, std::vector<Row>>> constantDemoRows();

}  // namespace qv::schema
