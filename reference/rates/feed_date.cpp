// The dates of the bank's rate files (see feed_xml.h).
//
// Layer: reference.
#include "reference/rates/feed_xml.h"

namespace qv::reference {

Date feedDate(std::string_view t) {
  if (t.size() != 10 || t[4] != '-' || t[7] != '-') return Date();
  for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u})
    if (t[i] < '0' || t[i] > '9') return Date();
  auto num = [&](std::size_t at, std::size_t len) {
    int v = 0;
    for (std::size_t i = at; i < at + len; ++i) v = v * 10 + (t[i] - '0');
    return v;
  };
  return Date::fromYmd(num(0, 4), num(5, 2), num(8, 2));
}

}  // namespace qv::reference
