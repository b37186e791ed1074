// What the period-end generators of the account cards share about the
// records they write to the cash register: the sheet of a date, the dates
// of their texts, and a table's order and record given back after a look-up.
//
// Layer: accounts (header only).
//
// Contents: sheetOfDay, dayMonthYear, KeptPlace.
#pragma once

#include <cstdio>
#include <string>

#include "platform/table/table.h"
#include "platform/value/date.h"

namespace qv::accounts {

// The sheet of a date, "aallzz".
inline std::string sheetOfDay(Date d) {
  char b[16];
  std::snprintf(b, sizeof b, "%02d%02d%02d", d.year() % 100, d.month(), d.dayOfMonth());
  return b;
}

// "zz/ll/aaaa"
inline std::string dayMonthYear(Date d) {
  char b[32];
  std::snprintf(b, sizeof b, "%02d/%02d/%04d", d.dayOfMonth(), d.month(), d.year());
  return b;
}

// The table's order and record, given back when it goes.
struct KeptPlace {
  table::Table& t;
  int order;
  std::uint32_t at;
  explicit KeptPlace(table::Table& x) : t(x), order(x.order()), at(x.eof() ? 0 : x.recNo()) {}
  ~KeptPlace() {
    (void)t.setOrder(order);
    if (at) (void)t.goTo(at);
  }
  KeptPlace(const KeptPlace&) = delete;
  KeptPlace& operator=(const KeptPlace&) = delete;
};

}  // namespace qv::accounts
