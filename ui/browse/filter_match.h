// The matches of a browse column's typed filter against a value, and the
// first key after a prefix (for index ranges).
//
// Layer: ui. The browse asks them through each column's match function;
// formulas reach them as H_FDOT, H_FCAR, H_FDATE, H_FNUM, H_FEQNE, H_FNAME,
// H_NEXTSTR.
#pragma once

#include <string>

#include "platform/value/value.h"

namespace qv::table {
class Table;
}

namespace qv::ui {

// A value as a column shows it without a picture (text, date by the run's
// format, T/F, number by its width and decimals), or through the picture.
std::string valueText(const Value& v, const std::string& picture);
// valueText for a column `width` wide: a date without picture whose year
// would be cut shows its year in two digits.
std::string columnText(const Value& v, const std::string& picture, std::size_t width);

// Filter matches (value, filter). A lone sign character matches all.
bool hFdot(const Value& v, const std::string& f);
bool hFcar(const Value& v, const std::string& f);
// H_FCAR with a key: a filter beginning with "~" keeps the leaf codes only,
// the records whose trimmed key (ownKey) does not begin the key that follows
// in order `order` of t (read from the index: t does not move and its filter
// is not applied); the rest of the filter matches as in hFcar. Without an
// index order every record matching the rest passes.
bool hFcarLeaf(const Value& v, const std::string& f, const std::string& ownKey, table::Table& t,
               int order);
bool hFdate(const Value& v, const std::string& f);
bool hFnum(const Value& v, const std::string& f);
bool hFeqne(const Value& v, const std::string& f);
bool hFname(const Value& v, const std::string& f);
// H_NEXTSTR: the first key after every key beginning with c; "" when none
// (c made only of character 255).
std::string nextStr(const std::string& c);

}  // namespace qv::ui
