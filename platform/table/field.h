// Fields: the structure of a table and the text form of each value.
//
// Layer: platform/table. A FieldDesc is one column (name, type C/N/D/L/M,
// width, decimals) plus its byte offset in the record. encodeField writes a
// Value into the record bytes or refuses it (wrong type, a number that does
// not fit its width: never asterisks); decodeField reads it back. Memo fields
// are handled by the table (their bytes hold a DBT block number).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/os/status.h"
#include "platform/value/value.h"

namespace qv::table {

struct FieldDesc {
  std::string name;  // upper case, up to 10 characters
  char type = 'C';   // C N D L M
  int width = 0;
  int dec = 0;
  int offset = 0;  // in the record, after the deletion flag (so >= 1)
};

using Structure = std::vector<FieldDesc>;

// Checks names, types and widths and fills the offsets; Invalid when a field
// cannot exist (empty or duplicate name, width out of range, D not 8 ...).
Status normalizeStructure(Structure& fields);
// Record length (1 + widths) of a normalized structure.
int recordLength(const Structure& fields);

// Value -> field bytes (exactly f.width of them). Numeric overflow, a wrong
// type or a memo field give a failed status and leave out untouched.
Status encodeField(const FieldDesc& f, const Value& v, char* out);
// Field bytes -> Value (not for memo fields).
Value decodeField(const FieldDesc& f, const char* raw);
// The blank value of a field: what every field reads at end of file.
Value blankValue(const FieldDesc& f);

// Formats a number right-aligned in width with dec decimals, rounded by the
// value layer's one decimal rounding (as ROUND and STR do); false when it
// does not fit (or is not finite).
bool formatNumber(double d, int width, int dec, std::string* out);

}  // namespace qv::table
