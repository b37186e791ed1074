// Text and value comparison rules (see compare.h).
#include "platform/value/compare.h"

#include <algorithm>
#include <cstring>

#include "platform/value/text.h"

namespace qv {

// Orders and matches texts by bytes, and tests values for identity. The two functions with an
// exact flag first trim or cut their texts and then compare bytes, while sameValue ignores that
// setting, so hash look-ups do not change with it.
int compareExact(std::string_view a, std::string_view b) {
  std::size_t n = std::min(a.size(), b.size());
  // memcmp is skipped for an empty text, whose view may hold a null pointer. It compares bytes as
  // unsigned, so those above 127 sort last.
  int c = n ? std::memcmp(a.data(), b.data(), n) : 0;
  if (c != 0) return c;
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

bool textEquals(std::string_view left, std::string_view right, bool exact) {
  if (exact) return rtrimView(left) == rtrimView(right);
  // Keeps memcmp inside the left text and makes the test one-sided: "ABC" matches "AB", but "AB"
  // does not match "ABC".
  if (right.size() > left.size()) return false;
  return std::memcmp(left.data(), right.data(), right.size()) == 0;
}

int compareText(std::string_view left, std::string_view right, bool exact) {
  if (exact) return compareExact(rtrimView(left), rtrimView(right));
  // Keeps the ordering in step with textEquals: "ABC" against "AB" is cut to "AB" and gives 0. A
  // shorter left text is not padded, so "AB" against "ABC" gives -1.
  if (left.size() > right.size()) left = left.substr(0, right.size());
  return compareExact(left, right);
}

bool sameValue(const Value& a, const Value& b) {
  // Must come before the type test, which would part a Character from a Memo with the same bytes.
  if (a.isText() && b.isText()) return a.str() == b.str();
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case Type::Nil:
      return true;
    case Type::Numeric:
      return a.num() == b.num();
    case Type::Date:
      return a.date() == b.date();
    case Type::Logical:
      return a.logical() == b.logical();
    case Type::Array:
      return a.arrayRef() == b.arrayRef();
    case Type::Hash:
      return a.hashRef() == b.hashRef();
    case Type::Block:
      return a.blockRef() == b.blockRef();
    case Type::Object:
      return a.objectRef() == b.objectRef();
    default:
      return false;
  }
}

}  // namespace qv
