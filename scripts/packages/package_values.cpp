// The package record's values for the fields of a table (see
// package_values.h).
#include "scripts/packages/package_values.h"

#include <cstdio>
#include <optional>

#include "entity/record/run_tables.h"
#include "platform/value/text.h"
#include "scripts/packages/field_values.h"
#include "scripts/packages/package_record.h"

namespace qv::packages {

// Turns the package record's fields into values fit for a table's fields, and compares a
// document's remembered header with the record's present one. packageValue and packageCode share
// the caller's `why`, which must be a valid string, empty at the start of a header or row: once
// one of them fills it, later calls return at once. Both look the target field up by name, whose
// position counts from 1 while the field list counts from 0.
const table::FieldDesc& tableField(table::Table& t, const char* field) {
  return t.fields()[static_cast<std::size_t>(t.fieldPos(field) - 1)];
}

Value packageValue(Runtime& rt, table::Table& t, const char* field, const char* pacField,
                   std::string* why) {
  if (!why->empty()) return Value();
  const Value given = readField(rt, pacField);
  std::optional<Value> v = checkedValue(tableField(t, field), given);
  if (!v) {
    *why = badValueMessage(pacField, given);
    return Value();
  }
  return *v;
}

std::string packageCode(Runtime& rt, table::Table& t, const char* field, const char* pacField,
                        std::string* why) {
  if (!why->empty()) return "";
  Value raw = readField(rt, pacField);
  const std::size_t width = static_cast<std::size_t>(tableField(t, field).width);
  std::string c = raw.isText() ? upperTrimmed(raw.str()) : std::string();
  // Trailing blanks are gone before the length is measured, so only real characters can be too
  // many. NIL passes as an empty code and comes back as `width` blanks, which differs from the ""
  // of a refusal.
  if ((!raw.isNil() && !raw.isText()) || c.size() > width) {
    *why = badValueMessage(pacField, raw);
    return "";
  }
  return padRight(c, width);
}

bool given(const Value& v) {
  return !(v.isNil() || (v.isText() && isBlank(v.str())) || (v.isDate() && v.date().empty()));
}

bool sameValue(const Value& a, const Value& b) {
  // The type letters are compared first, so a NIL and a blank text differ even where their
  // contents read alike.
  return a.typeLetter() == b.typeLetter() && a.str() == b.str() && a.num() == b.num() &&
         a.date().day == b.date().day && a.logical() == b.logical();
}

std::vector<Value> headerFields(Runtime& rt, const std::vector<std::string>& fields) {
  std::vector<Value> values;
  for (const std::string& f : fields) values.push_back(readField(rt, f));
  return values;
}

bool headerChanged(Runtime& rt, const std::vector<std::string>& fields,
                   const std::vector<Value>& remembered) {
  // Only positions present in both lists are compared; an empty `remembered` therefore counts as
  // unchanged.
  for (std::size_t i = 0; i < fields.size() && i < remembered.size(); ++i)
    if (!sameValue(readField(rt, fields[i]), remembered[i])) return true;
  return false;
}

std::string dottedDate(const Value& v) {
  int y = 0, m = 0, d = 0;
  v.date().toYmd(y, m, d);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d.%02d.%02d", y, m, d);
  return buf;
}

std::vector<std::string> cataloguedOnly(Runtime& rt, const std::vector<std::string>& aliases) {
  std::vector<std::string> out;
  for (const std::string& a : aliases)
    if (rundata::catalogued(rt, a)) out.push_back(a);
  return out;
}

}  // namespace qv::packages
