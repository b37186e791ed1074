// Calendar dates as day numbers.
//
// Layer: platform/value. A Date is the Julian day number of a day of the
// proleptic Gregorian calendar; day 0 is the empty date, which sorts first and
// prints as blanks. Conversions are exact for years 1..9999.
#pragma once

#include <compare>
#include <cstdint>

namespace qv {

struct Date {
  std::int32_t day = 0;  // Julian day number; 0 = empty

  bool empty() const { return day == 0; }
  friend auto operator<=>(const Date&, const Date&) = default;

  // An empty date when y/m/d is no real day (31.02, month 13, year 0).
  static Date fromYmd(int y, int m, int d);
  // Year, month, day of a non-empty date; 0,0,0 for the empty one.
  void toYmd(int& y, int& m, int& d) const;
  int year() const;
  int month() const;
  int dayOfMonth() const;
  // DOW(): 1 Sunday .. 7 Saturday; 0 for the empty date.
  int dow() const;
  static bool isLeap(int y);
  static int daysInMonth(int y, int m);
  // "yyyymmdd", or 8 blanks for the empty date (DTOS, and DBF date fields).
  void toDtos(char out[8]) const;
  // Reads "yyyymmdd"; blanks or an impossible day give the empty date.
  static Date fromDtos(const char* s, int len = 8);
};

}  // namespace qv
