// What the period-end generators of the account cards share about the
// records they write to the cash register: the sheet of a date, the dates
// of their texts, and the two tables a generator locks whole.
//
// Layer: accounts (header only).
//
// Contents: sheetOfDay, dayMonthYear, lockBoth, BothLocked.
#pragma once

#include <cstdio>
#include <string>

#include "core/status_text.h"
#include "platform/table/kept_place.h"
#include "platform/table/table.h"
#include "platform/value/date.h"

namespace qv::accounts {

using table::KeptPlace;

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

// Both tables locked whole, or neither: "" or, when another station holds
// one, the reason in the system's own words.
inline std::string lockBoth(table::Table& a, table::Table& b) {
  Status st = a.lockFile();
  if (st.ok()) st = b.lockFile();
  if (st.ok()) return "";
  (void)a.unlockAll();
  (void)b.unlockAll();
  return statusText(st);
}

// Unlocks both tables when the scope ends.
struct BothLocked {
  table::Table &a, &b;
  ~BothLocked() {
    (void)a.unlockAll();
    (void)b.unlockAll();
  }
};

}  // namespace qv::accounts
