// The headers of named table columns, made from the schema.
//
// Layer: tools, over core (the schema). For every fixed table of a database
// (the catalogue FILES.DBF and every entry of schema::knownTables() that has
// a structure) one header core/columns/<alias>.h, and one aggregate header
// core/columns/columns.h that holds every column name once, so a file that
// reads several tables includes the constants of a shared column (NRFAC)
// only once. The texts are a function of the schema alone: the same schema
// always gives the same bytes, and clang-format leaves them as they are.
#pragma once

#include <map>
#include <string>

namespace qv::columns {

// File name (without folder) -> its whole text.
using GeneratedFiles = std::map<std::string, std::string>;

// Throws std::runtime_error when a field name is not an upper-case C++
// identifier or an alias would take the aggregate's name.
GeneratedFiles generateColumnHeaders();

// The C++ name of a table's namespace: the alias, with "_" added when the
// alias is a C++ keyword.
std::string namespaceOf(const std::string& alias);

}  // namespace qv::columns
