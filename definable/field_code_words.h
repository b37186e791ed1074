// Field codes as whole words of formula texts: the search and the
// replacement a field's new code needs, and whether a data-file column is
// used by an index key of the current file.
//
// Layer: definable (subsystem 13).
//
// A code occurs as a whole word where neither the character before it nor
// the one after it is an identifier character (digits, "_" and upper-case
// letters); the comparison is case-sensitive, so a code written in lower
// case and longer identifiers containing it are left alone.
//
// Contents: CMPS_FLDINCL, CMPS_TRAN, CMPS_ISIKEY.
#pragma once

#include <string>

#include "platform/formula/runtime.h"

namespace qv::definable {

// CMPS_FLDINCL: whether the trimmed code occurs in the text as a whole word
// outside the string literals: a code quoted in a message is no use of it.
bool codeOccursInText(const std::string& text, const std::string& code);
// CMPS_TRAN: every whole-word occurrence of the trimmed old code outside the
// string literals ('...' or "...") replaced by the trimmed new one, the rest
// of the text kept: a message naming the field keeps its words.
std::string renameCodeInText(const std::string& text, const std::string& oldCode,
                             const std::string& newCode);
// CMPS_ISIKEY: whether the column name is a whole word of one of the index
// keys the catalogue gives the current definable file (false when the
// file is not catalogued).
bool cmps_IsIKey(Runtime& rt, const std::string& column);

}  // namespace qv::definable
