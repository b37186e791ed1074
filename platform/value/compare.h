// Comparison of values: the formula language's rules and the exact ones.
//
// Layer: platform/value.
//   - compareExact: plain byte order of texts; what the system's own C++
//     code uses (keys, sorting, look-ups).
//   - textEquals / compareText: the formula language's "=" and "< <= > >=".
//     With EXACT off, "=" is a prefix test on the right operand's length
//     ("ABC"="AB" is true, "X"="" is true) and the ordering compares the
//     left text only as far as the right one reaches. With EXACT on both
//     compare whole texts, trailing blanks ignored.
//   - sameValue: identity of two values (hash keys, "==" on texts).
// Bytes compare unsigned (code page order).
#pragma once

#include <string_view>

#include "platform/value/value.h"

namespace qv {

// <0, 0, >0 by unsigned byte order; a proper prefix sorts first.
int compareExact(std::string_view a, std::string_view b);
// "=" of the formula language under the given EXACT setting.
bool textEquals(std::string_view left, std::string_view right, bool exact);
// "< <= > >=" of the formula language: <0, 0, >0.
int compareText(std::string_view left, std::string_view right, bool exact);
// Same type and same content (texts byte-identical, Character and Memo
// alike); arrays, hashes, blocks and objects by reference.
bool sameValue(const Value& a, const Value& b);

}  // namespace qv
