// The values a package hands over, checked against the field they go to
// before anything is written: outside input is never truncated, rounded
// past its field or taken as another type.
//
// Layer: scripts/packages, over the table layer's field descriptions.
//
// Rules (NIL is the field's empty value):
//   C, M  a text; a character field takes at most its width (trailing
//         blanks aside).
//   N     a finite number, or a text of one (sign, digits, point, digits;
//         blank is 0), that rounded to the field's decimals fits its width.
//   D     a date, or a text "aaaallzz", "zz/ll/aaaa" or "zz.ll.aaaa" naming a
//         real day (blank: the empty date).
//   L     a logical, or a text "T"/"D" (true), "F"/"N" or blank (false).
//
// Contents: kBadValue, badValueMessage, checkedValue, putChecked.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/table/field.h"
#include "platform/table/table.h"
#include "platform/value/value.h"

namespace qv::packages {

// "Valoare incorecta in campul " + field + " !"
std::string badValueMessage(std::string_view field);
// The same quoting the value given: "Valoare incorecta in campul " + field +
// ": " + its first kQuotedWidth characters (+ "..." when longer) + " !". A
// package line of megabytes never reaches a message or a log whole.
inline constexpr std::size_t kQuotedWidth = 80;
std::string badValueMessage(std::string_view field, const Value& given);
std::string quotedValue(const Value& given);

// The value as the field takes it, or nullopt when it does not fit the rules.
std::optional<Value> checkedValue(const table::FieldDesc& f, const Value& v);

// Writes the value into the current record's field after the check: "" when
// written or the table has no such field, else the refusal (badValueMessage,
// or the table's error).
std::string putChecked(table::Table& t, std::string_view field, const Value& v);

}  // namespace qv::packages
