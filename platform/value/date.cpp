// Day-number arithmetic of platform/value (see date.h).
#include "platform/value/date.h"

namespace qv {

// Converts between calendar days and Julian day numbers in integer arithmetic. fromYmd does the
// validation, for fromDtos as well, while the part getters and toDtos unpack through toYmd. Day 0
// means empty and is caught before the formulas, which would treat it as a real day.
bool Date::isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int Date::daysInMonth(int y, int m) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // A bad month has 0 days, so no day number fits it.
  if (m < 1 || m > 12) return 0;
  return m == 2 && isLeap(y) ? 29 : kDays[m - 1];
}

Date Date::fromYmd(int y, int m, int d) {
  if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > daysInMonth(y, m)) return Date{};
  // Fliegel & Van Flandern.
  int a = (14 - m) / 12;
  // The year is counted from March, which puts the leap day last; January and February belong to
  // the year before. 01.01.2000 has a = 1, yy = 6799, mm = 10 and gives 2451545.
  int yy = y + 4800 - a;
  int mm = m + 12 * a - 3;
  return Date{d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045};
}

void Date::toYmd(int& y, int& m, int& d) const {
  if (day == 0) {
    y = m = d = 0;
    return;
  }
  // Undoes fromYmd: b counts centuries, dd the years within one, mm the months from March. 2451545
  // gives b = 67, dd = 99, mm = 10, e = 306, hence 01.01.2000.
  int a = day + 32044;
  int b = (4 * a + 3) / 146097;
  int c = a - 146097 * b / 4;
  int dd = (4 * c + 3) / 1461;
  int e = c - 1461 * dd / 4;
  int mm = (5 * e + 2) / 153;
  d = e - (153 * mm + 2) / 5 + 1;
  m = mm + 3 - 12 * (mm / 10);
  y = 100 * b + dd - 4800 + mm / 10;
}

int Date::year() const {
  int y, m, d;
  toYmd(y, m, d);
  return y;
}
int Date::month() const {
  int y, m, d;
  toYmd(y, m, d);
  return m;
}
int Date::dayOfMonth() const {
  int y, m, d;
  toYmd(y, m, d);
  return d;
}

int Date::dow() const {
  // The formula would make the empty date a Monday.
  if (day == 0) return 0;
  // Julian day 0 was a Monday; DOW counts Sunday as 1.
  return static_cast<int>((day + 1) % 7) + 1;
}

void Date::toDtos(char out[8]) const {
  if (day == 0) {
    for (int i = 0; i < 8; ++i) out[i] = ' ';
    return;
  }
  int y, m, d;
  toYmd(y, m, d);
  // One digit per place; out gets exactly 8 characters and no terminating zero.
  int v[8] = {y / 1000 % 10, y / 100 % 10, y / 10 % 10, y % 10, m / 10, m % 10, d / 10, d % 10};
  for (int i = 0; i < 8; ++i) out[i] = static_cast<char>('0' + v[i]);
}

Date Date::fromDtos(const char* s, int len) {
  if (len < 8) return Date{};
  int v[8];
  for (int i = 0; i < 8; ++i) {
    if (s[i] < '0' || s[i] > '9') return Date{};
    v[i] = s[i] - '0';
  }
  return fromYmd(v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3], v[4] * 10 + v[5], v[6] * 10 + v[7]);
}

}  // namespace qv
