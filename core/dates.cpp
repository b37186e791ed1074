// Dates, pictures, differences, periods and the clock (see dates.h).
#include "core/dates.h"

#include "platform/formula/runtime.h"
#include "platform/value/datefmt.h"
#include "platform/value/settings.h"
#include "platform/value/text.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace qv {
namespace {

// Converts dates to and from text by pictures (a for year, l for month, z for day), works out
// differences between dates and between "yyyy.mm" periods, and reads the clock. h_Dtoc replaces
// the field runs inside the picture itself, while h_Ctod cuts the picture into tokens and walks
// the text along them. Input that cannot be used is answered with an empty date, empty text, zero
// or false. Reading two-digit years depends on the epoch in the run settings, and the timer's
// start is kept in the Runtime.
constexpr std::string_view kMonths[12] = {"ianuarie",   "februarie", "martie",    "aprilie",
                                          "mai",        "iunie",     "iulie",     "august",
                                          "septembrie", "octombrie", "noiembrie", "decembrie"};
constexpr std::string_view kWeekdays[7] = {"luni",   "marti",   "miercuri", "joi",
                                           "vineri", "simbata", "duminica"};

// The search goes on behind the inserted text, so a replacement is not searched again in the same
// pass. The searched text must not be empty, or the loop would not end.
void replaceAll(std::string& s, std::string_view from, std::string_view to) {
  std::size_t pos = 0;
  while ((pos = s.find(from, pos)) != std::string::npos) {
    s.replace(pos, from.size(), to);
    pos += to.size();
  }
}

// The width is a minimum: 5 at width 2 gives "05", but a longer number keeps all its digits.
std::string digits(int v, int width) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*d", width, v);
  return buf;
}

// A picture cut into its fields.
enum class Field { Year4, Year2, MonthName, Month, Day, Literal };
struct Token {
  Field field;
  char literal = 0;
};

// Splits a lower-cased picture; false when a letter run of 'a', 'l' or 'z'
// has no meaning ("aaa", "l", "zzz").
bool tokenize(std::string_view pic, std::vector<Token>& out) {
  std::size_t i = 0;
  while (i < pic.size()) {
    // Tested before the letter runs, because a single "l" would otherwise make the whole picture
    // invalid.
    if (pic.substr(i, 4) == "l..l") {
      out.push_back({Field::MonthName});
      i += 4;
      continue;
    }
    char c = pic[i];
    if (c == 'a' || c == 'l' || c == 'z') {
      std::size_t j = i;
      while (j < pic.size() && pic[j] == c) ++j;
      std::size_t n = j - i;
      if (c == 'a' && n == 4) {
        out.push_back({Field::Year4});
      } else if (c == 'a' && n == 2) {
        out.push_back({Field::Year2});
      } else if (c == 'l' && n == 2) {
        out.push_back({Field::Month});
      } else if (c == 'z' && n == 2) {
        out.push_back({Field::Day});
      } else {
        return false;
      }
      i = j;
      continue;
    }
    out.push_back({Field::Literal, c});
    ++i;
  }
  return true;
}

// Reads n positions of digits or blanks; false on any other character or
// when no digit at all is present.
bool readNumber(std::string_view text, std::size_t& pos, int n, int& value) {
  // Blanks are skipped, not counted as zero, so " 7" and "7 " both give 7. When all positions are
  // blank, pos has already moved although the result is false, so a caller must stop there.
  if (pos + n > text.size()) return false;
  value = 0;
  bool any = false;
  for (int k = 0; k < n; ++k) {
    char c = text[pos + k];
    if (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
      any = true;
    } else if (c != ' ') {
      return false;
    }
  }
  pos += n;
  return any;
}

bool parsePeriod(std::string_view p, int& y, int& m) {
  // Accepts exactly four digits, a point and two digits, as in "2024.03". Month 00 or 13 is
  // refused, year 0000 is not. On false, y and m may hold partial values.
  if (p.size() != 7 || p[4] != '.') return false;
  y = m = 0;
  for (int i = 0; i < 7; ++i) {
    if (i == 4) continue;
    if (p[i] < '0' || p[i] > '9') return false;
    if (i < 4)
      y = y * 10 + (p[i] - '0');
    else
      m = m * 10 + (p[i] - '0');
  }
  return m >= 1 && m <= 12;
}

std::string formatPeriod(int y, int m) {
  return digits(y, 4) + "." + digits(m, 2);
}

bool readNow(Date& d, int& secs) {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  if (!localtime_r(&t, &tm)) return false;
  d = Date::fromYmd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  secs = tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec;
  return true;
}

// Date and seconds of one moment: the date is read before and after the
// time, and everything again when they differ (midnight passed).
bool oneMoment(Date& d, int& secs) {
  for (int tries = 0; tries < 3; ++tries) {
    Date before, after;
    int s = 0, s2 = 0;
    if (!readNow(before, s) || !readNow(after, s2)) return false;
    if (before == after) {
      d = after;
      secs = s2;
      return true;
    }
  }
  // After three rounds with differing dates a single reading is used; its date and seconds still
  // come from one time value.
  return readNow(d, secs);
}

}  // namespace

std::string_view monthName(int month) {
  return month >= 1 && month <= 12 ? kMonths[month - 1] : std::string_view();
}

std::string_view weekdayName(int weekday) {
  return weekday >= 1 && weekday <= 7 ? kWeekdays[weekday - 1] : std::string_view();
}

std::string standardDateText(Date d) {
  return dtoc(d);
}

std::string h_Dtoc(Date d, std::optional<std::string_view> picture,
                   std::optional<std::string_view> fill) {
  if (!picture) return standardDateText(d);
  std::string pic = lowerAscii(*picture);
  if (d.empty()) {
    // Blanks (or the fill) where the digits go; the separators stay.
    char f = fill && !fill->empty() ? (*fill)[0] : ' ';
    // The marker keeps a filled position from being taken for a field by a later pass when the
    // fill is itself a picture letter. The month name run becomes four fill characters, its dots
    // included.
    for (const char* token : {"aaaa", "aa", "l..l", "ll", "zz"})
      replaceAll(pic, token, std::string(std::strlen(token), '\x01'));
    for (char& c : pic)
      if (c == '\x01') c = f;
    return pic;
  }
  int y, m, day;
  d.toYmd(y, m, day);
  // The four-letter year must go first, or 2024 would come out as "2424". Month names contain
  // neither "ll" nor "zz", so the later passes leave them whole. For 5 March 2024, "zz.ll.aaaa"
  // gives "05.03.2024".
  replaceAll(pic, "aaaa", digits(y, 4));
  replaceAll(pic, "aa", digits(y % 100, 2));
  replaceAll(pic, "l..l", monthName(m));
  replaceAll(pic, "ll", digits(m, 2));
  replaceAll(pic, "zz", digits(day, 2));
  return pic;
}

Date h_Ctod(std::string_view text, std::string_view picture) {
  std::string pic = lowerAscii(picture);
  std::vector<Token> tokens;
  if (!tokenize(pic, tokens)) return Date{};
  bool hasYear = false, hasMonth = false, hasDay = false, hasName = false;
  for (const Token& t : tokens) {
    hasYear |= t.field == Field::Year4 || t.field == Field::Year2;
    hasMonth |= t.field == Field::Month || t.field == Field::MonthName;
    hasName |= t.field == Field::MonthName;
    hasDay |= t.field == Field::Day;
  }
  // A picture lacking year, month or day cannot give a full date, so it is refused before any text
  // is read.
  if (!hasYear || !hasMonth || !hasDay) return Date{};
  // Position by position: without a month name the lengths must agree.
  if (!hasName && text.size() != pic.size()) return Date{};

  int y = -1, m = -1, d = -1;
  const int epoch = runSettings().epoch;
  std::size_t pos = 0;
  for (const Token& t : tokens) {
    int v = 0;
    switch (t.field) {
      case Field::Year4:
        if (!readNumber(text, pos, 4, v)) return Date{};
        y = v;
        break;
      case Field::Year2:
        if (!readNumber(text, pos, 2, v)) return Date{};
        // Places the two digits in the hundred years starting at the epoch. With epoch 1950, 50
        // gives 1950, while 49 first gives 1949 and is then moved to 2049.
        y = epoch / 100 * 100 + v;
        if (y < epoch) y += 100;
        break;
      case Field::Month:
        if (!readNumber(text, pos, 2, v)) return Date{};
        m = v;
        break;
      case Field::Day:
        if (!readNumber(text, pos, 2, v)) return Date{};
        d = v;
        break;
      case Field::MonthName: {
        int found = 0;
        std::size_t foundLen = 0;
        for (int k = 1; k <= 12; ++k) {
          std::string_view name = monthName(k);
          // Ignores letter case and keeps the longest name that fits. Every earlier step leaves
          // pos within the text, so substr cannot throw, and a remainder that is too short simply
          // does not match.
          if (name.size() > foundLen && lowerAscii(text.substr(pos, name.size())) == name) {
            found = k;
            foundLen = name.size();
          }
        }
        if (!found) return Date{};
        m = found;
        pos += foundLen;
        break;
      }
      case Field::Literal:
        if (pos >= text.size() || text[pos] != t.literal) return Date{};
        ++pos;
        break;
    }
  }
  // Needed for pictures with a month name, which skip the length check above: text left over after
  // the last field makes the date invalid.
  if (pos != text.size()) return Date{};
  return Date::fromYmd(y, m, d);
}

std::string h_CMonth(Date d) {
  return std::string(monthName(d.month()));
}

Date h_Ldom(Date d) {
  if (d.empty()) return Date{};
  int y, m, day;
  d.toYmd(y, m, day);
  return Date::fromYmd(y, m, Date::daysInMonth(y, m));
}

int h_Dow(Date d) {
  int w = d.dow();  // 1 Sunday .. 7 Saturday
  if (w == 0) return 0;
  // Turns a week starting on Sunday into one starting on Monday: 1 becomes 7, 2 becomes 1 and 7
  // becomes 6. The 0 returned above leads to an empty name in h_CDow.
  return w == 1 ? 7 : w - 1;
}

std::string h_CDow(Date d) {
  return std::string(weekdayName(h_Dow(d)));
}

std::string x_LunaAn(Date d) {
  if (d.empty()) return "";
  return h_CMonth(d) + " " + digits(d.year(), 4);
}

std::string x_Luna(int month) {
  return std::string(monthName(month));
}

bool h_DifDate(Date first, Date second, int& years, int& months, int& days) {
  years = months = days = 0;
  // The first date must be the later one. In the wrong order, or with an empty date, the three
  // results stay 0.
  if (first.empty() || second.empty() || first < second) return false;
  auto split = [](Date x, int& y, int& m, int& d) {
    x.toYmd(y, m, d);
    // Makes month ends line up whatever their length: 31 January 2023 becomes 0 February and 28
    // February 2023 becomes 0 March, so they differ by exactly one month. December's last day
    // moves on to January of the next year.
    if (d == Date::daysInMonth(y, m)) {  // the last day is day 0 of the next month
      d = 0;
      if (++m > 12) {
        m = 1;
        ++y;
      }
    }
  };
  int y1, m1, d1, y2, m2, d2;
  split(first, y1, m1, d1);
  split(second, y2, m2, d2);
  // From 20 January to 10 March 2024 the days give -10. The borrow steps back to February and adds
  // its 29 days, leaving 19, and the months give 2 - 1, so the result is 1 month and 19 days.
  int dd = d1 - d2;
  if (dd < 0) {  // borrow the month before the first date's month
    if (--m1 < 1) {
      m1 = 12;
      --y1;
    }
    dd += Date::daysInMonth(y1, m1);
  }
  int mm = m1 - m2;
  // A negative month count borrows a year: from November 2023 to February 2024, -9 becomes 3 and
  // the year difference drops from 1 to 0.
  if (mm < 0) {
    mm += 12;
    --y1;
  }
  years = y1 - y2;
  months = mm;
  days = dd;
  return true;
}

int h_DifYear(Date first, Date second) {
  int y, m, d;
  // The returned flag can be ignored because h_DifDate sets its results to 0 before it checks the
  // dates.
  h_DifDate(first, second, y, m, d);
  return y;
}

int h_DifMonth(Date first, Date second) {
  int y, m, d;
  h_DifDate(first, second, y, m, d);
  return y * 12 + m;
}

int h_DifDay(Date first, Date second) {
  // An empty date or the wrong order gives 0, which a caller cannot tell from two equal dates.
  if (first.empty() || second.empty() || first < second) return 0;
  return first.day - second.day;
}

std::string h_AddPerioada(std::string_view period, int months) {
  // A period of only blanks and points, or an empty one, counts as not filled in and comes back
  // unchanged, whatever the number of months.
  if (period.find_first_not_of(". ") == std::string_view::npos) return std::string(period);
  int y, m;
  if (!parsePeriod(period, y, m)) return "";
  // Counts months from year 0 with January as 0, so the year carries by plain division. "2024.11"
  // plus 3 gives 24301, which is year 2025 with remainder 1, so "2025.02".
  long total = static_cast<long>(y) * 12 + (m - 1) + months;
  // Keeps the year within 0 to 9999, so it fits four digits, and keeps the remainder below from
  // being negative.
  if (total < 0 || total >= 10000L * 12) return "";
  return formatPeriod(static_cast<int>(total / 12), static_cast<int>(total % 12) + 1);
}

int h_DifPerioade(std::string_view from, std::string_view to, std::string& error) {
  int y1, m1, y2, m2;
  if (!parsePeriod(from, y1, m1) || !parsePeriod(to, y2, m2)) {
    error = "Tip parametrii incorecti!";
    return 0;
  }
  // An empty error tells a true difference of 0 from a refused period. From "2023.11" to "2024.02"
  // the result is 12 - 9 = 3, and it is negative when the second period is earlier.
  error.clear();
  return (y2 - y1) * 12 + (m2 - m1);
}

bool h_DateTime(Date& d, std::string& time) {
  int secs = 0;
  if (!oneMoment(d, secs)) return false;
  // For example, 3725 seconds after midnight gives "01:02:05".
  time = digits(secs / 3600, 2) + ":" + digits(secs / 60 % 60, 2) + ":" + digits(secs % 60, 2);
  return true;
}

bool h_GetDateSec(Date& d, double& seconds) {
  int secs = 0;
  if (!oneMoment(d, secs)) return false;
  seconds = secs;
  return true;
}

namespace {
// H_TIMER's start, an extension of the runtime.
struct TimerStart {
  std::optional<std::chrono::steady_clock::time_point> at;
};
}  // namespace

std::optional<double> h_Timer(Runtime& rt, std::string_view op) {
  using Clock = std::chrono::steady_clock;
  // Holds a reference to the stored start, so "<" and ">" change what later calls see. Any other
  // op reads the elapsed seconds and leaves the timer running, or gives nothing when no start is
  // set. The steady clock keeps the result free of changes to the system time.
  std::optional<Clock::time_point>& start = rt.ext<TimerStart>().at;
  if (op == "<") {
    start = Clock::now();
    return std::nullopt;
  }
  if (op == ">") {
    start.reset();
    return std::nullopt;
  }
  if (!start) return std::nullopt;
  return std::chrono::duration<double>(Clock::now() - *start).count();
}

}  // namespace qv
