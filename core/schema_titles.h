// Column titles of the catalogued tables: the heading a generic browse
// ("Tabele") shows over a field in place of its name.
//
// Layer: core, beside the schema (the one description of the tables).
// Guarantees:
//   1. A title is looked up by alias and field name, case ignored; "" when
//      the table has none for that field (the caller shows the name).
//   2. The update counter NB_UPD has the same title in every table.
#pragma once

#include <string>
#include <string_view>

namespace qv::schema {

std::string columnTitle(std::string_view alias, std::string_view field);

}  // namespace qv::schema
