// Reading the rows of a small set-up table (list catalogue, printer and
// paper types) into records by field name.
//
// Layer: output, over platform/table.
// Guarantees: a field the table lacks reads as the default (an older table
// without a newer field still reads); a value of another type reads as the
// default too; the walk stops quietly at the first failed move.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/table/table.h"

namespace qv::output {

// The text of field `name` of the current record, without surrounding
// blanks; "" when the field is absent or not a text.
std::string rowText(table::Table& t, std::string_view name);

// The whole number in field `name`; `dflt` when absent or not a number.
int rowNumber(table::Table& t, std::string_view name, int dflt = 0);

// Calls `each` on every record not deleted, from the top in the current
// order.
void forEachRow(table::Table& t, const std::function<void()>& each);

}  // namespace qv::output
