// The package record's values as an importer takes them for the fields of
// its tables: checked against the field they go to (field_values.h), codes
// upper-cased and padded, the first refusal kept.
//
// Layer: scripts/packages, over the package record and the field checks.
//
// Rules:
//   - A reader that finds *why already set reads nothing (NIL or ""): the
//     first refusal of a header or row is the one told.
//   - A code is a text (or NIL), upper case, at most the field's width,
//     blank-padded to it; anything else is badValueMessage(package field).
//   - A value is "given" when it is not NIL, a blank text or an empty date.
//
// Contents: tableField, packageValue, packageCode, given, sameValue,
//           headerFields, headerChanged, dottedDate, cataloguedOnly.
#pragma once

#include <string>
#include <vector>

#include "platform/formula/runtime.h"
#include "platform/table/table.h"

namespace qv::packages {

// The description of a field of the table (it must exist).
const table::FieldDesc& tableField(table::Table& t, const char* field);

// The package field checked against a field of a table; NIL on a refusal.
Value packageValue(Runtime& rt, table::Table& t, const char* field, const char* pacField,
                   std::string* why);
// A code: a text, upper case, blank-padded to the field; "" on a refusal.
std::string packageCode(Runtime& rt, table::Table& t, const char* field, const char* pacField,
                        std::string* why);

bool given(const Value& v);
// Same type and same value (a remembered header field against the row's).
bool sameValue(const Value& a, const Value& b);
// A document's header fields as the record holds them, remembered at its
// first row; headerChanged: a later row whose header differs from them.
std::vector<Value> headerFields(Runtime& rt, const std::vector<std::string>& fields);
bool headerChanged(Runtime& rt, const std::vector<std::string>& fields,
                   const std::vector<Value>& remembered);
// A date as "aaaa.ll.zz".
std::string dottedDate(const Value& v);

// The aliases the catalogue holds, in their order.
std::vector<std::string> cataloguedOnly(Runtime& rt, const std::vector<std::string>& aliases);

}  // namespace qv::packages
