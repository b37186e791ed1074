// The working month, the working day and the archive date.
#include "accounting/working_month.h"

#include <cstdio>
#include <memory>

#include "core/columns/columns.h"
#include "platform/table/table.h"
#include "platform/value/text.h"

namespace qv::accounting {

// Converts between dates and the texts of months and days, and applies the working month and
// archive date to them. The date rules are plain functions of their arguments, with the current
// day passed in. Two functions touch the state table: one reads the archive date, the other writes
// the month under a file lock. An empty date stands for "not set" throughout, and each function
// gives it a defined answer.
std::string monthText(Date d) {
  if (d.empty()) return "";
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d.%02d", d.year(), d.month());
  return buf;
}

std::string dayText(Date d) {
  if (d.empty()) return "";
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d.%02d.%02d", d.year(), d.month(), d.dayOfMonth());
  return buf;
}

// The form is checked character by character before the conversion, since std::stoi throws on text
// without digits and would accept a partly numeric one such as "1x".
Date monthStart(const std::string& month) {
  if (month.size() != 7 || month[4] != '.') return {};
  for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u})
    if (month[i] < '0' || month[i] > '9') return {};
  return Date::fromYmd(std::stoi(month.substr(0, 4)), std::stoi(month.substr(5, 2)), 1);
}

Date lastOfMonth(Date d) {
  if (d.empty()) return {};
  return Date::fromYmd(d.year(), d.month(), Date::daysInMonth(d.year(), d.month()));
}

namespace {
// Expects the first day of a month, from which the upper limit is derived. The result lies in that
// month, both end days included.
Date clampInto(Date first, Date d) {
  Date last = lastOfMonth(first);
  if (d < first) return first;
  if (d > last) return last;
  return d;
}
}  // namespace

Date calcDataC(const std::string& month, Date day, Date today) {
  Date first = monthStart(month);
  if (first.empty()) return today;
  // A day outside the month is dropped, not clamped: for month 2024.02, day 2024.03.05 and today
  // 2024.02.10 the result is 2024.02.10. If today were 2024.05.10, clamping would give 2024.02.29.
  Date pick = (!day.empty() && day >= first && day <= lastOfMonth(first)) ? day : today;
  return clampInto(first, pick);
}

Date dataCurenta(Date workingMonth, Date f6Day, Date today) {
  // The chosen day is returned as it is, even outside the working month; only today is clamped.
  if (!f6Day.empty()) return f6Day;
  if (workingMonth.empty()) return today;
  return clampInto(Date::fromYmd(workingMonth.year(), workingMonth.month(), 1), today);
}

bool validLuna(Date d, Date workingMonth, std::string* message) {
  // Two empty dates must not count as the same month, so both are tested before year and month are
  // compared.
  bool in = !d.empty() && !workingMonth.empty() && d.year() == workingMonth.year() &&
            d.month() == workingMonth.month();
  if (!in && message) *message = kNotInMonth;
  return in;
}

std::string monthFieldError(const std::string& month) {
  std::string t = month;
  t = rtrimBlanks(t);
  if (t.empty() || t.find_first_not_of(" .") == std::string::npos) return kMonthEmpty;
  if (t.size() != 7 || t[4] != '.') return kMonthEmpty;
  // Only the year's digits are checked here, enough for the conversion below. A bad month part
  // such as "2024.1x" is caught by monthStart after the range test, so a wrong year is reported
  // first.
  for (std::size_t i : {0u, 1u, 2u, 3u})
    if (t[i] < '0' || t[i] > '9') return kMonthEmpty;
  int year = std::stoi(t.substr(0, 4));
  if (year < 1950 || year > 2049) return kYearRange;
  if (monthStart(t).empty()) return kMonthEmpty;
  return "";
}

std::string yearFieldError(const std::string& year) {
  return year >= "1950" && year <= "2049" ? "" : kYearRange;
}

std::string monthNumberError(const std::string& month) {
  // The blank test is needed because texts are compared: "1 " sorts between "01" and "12" and
  // would otherwise pass.
  bool ok =
      month.size() == 2 && month.find(' ') == std::string::npos && month >= "01" && month <= "12";
  return ok ? "" : kBadMonth;
}

bool lPerArhiva(Date d, const std::optional<Date>& archive) {
  if (!archive) return true;  // unknown: the caller refuses
  // With a known archive date the archive day itself counts as archived. An empty archive date
  // means that nothing is archived yet, unlike an absent one.
  return !archive->empty() && !d.empty() && d <= *archive;
}

std::optional<Date> readArchiveDate(Env& env, const std::string& statPath) {
  std::unique_ptr<table::Table> t;
  table::OpenMode m;
  m.readOnly = true;
  if (statPath.empty() || !table::Table::open(env, statPath, m, nullptr, &t).ok()) return {};
  int pos = t->fieldPos(col::ARHDATA);
  // A missing field or an empty table counts as unreadable. A row whose date is empty is a valid
  // answer and is returned as such.
  if (pos == 0 || !t->goTop().ok() || t->eof()) {
    (void)t->close();
    return {};
  }
  Date d = t->get(pos).date();
  (void)t->close();
  return d;
}

std::string staretVa(Date d, char status) {
  std::string s;
  if (status == 'D' || status == 'N')
    s = std::string("- TVAI Societate:") + status;
  else if (status == ' ' && !d.empty() && d.year() >= 2013)
    s = "- TVAI Societate:";
  // The label is 17 characters, so a status letter fills the eighteenth. Without one, blanks keep
  // the width fixed, even when there is no text.
  s.resize(18, ' ');
  return s;
}

PermanentChange writePermanentMonth(Env& env, const std::string& statPath, Date month,
                                    const std::function<bool(int attempt)>& retry) {
  PermanentChange out;
  std::unique_ptr<table::Table> t;
  if (!table::Table::open(env, statPath, {}, nullptr, &t).ok()) {
    out.message = kMonthLockRefused;
    return out;
  }
  bool locked = false;
  for (int attempt = 1;; ++attempt) {
    if (t->lockFile().ok()) {
      locked = true;
      break;
    }
    // The callback gets the number of the refused attempt, starting at 1, and ends the loop by
    // returning false. Without a callback a single attempt is made.
    if (!retry || !retry(attempt)) break;
  }
  if (!locked) {
    (void)t->close();
    out.message = kMonthLockRefused;
    return out;
  }
  int pData = t->fieldPos(col::DATA), pArh = t->fieldPos(col::ARHDATA);
  Status st = t->goTop();
  // A state table without a row or without the DATA field is turned into a failure, so that the
  // commit below is skipped and the caller sees the refusal.
  if (st.ok() && !t->eof() && pData > 0)
    st = t->put(pData, Value::date(month));
  else if (st.ok())
    st = Status(StatusCode::Invalid, "stat");
  if (st.ok()) st = t->commit(true);
  // Read before the lock is released, so the archive date belongs to the same state of the table
  // as the month just written.
  if (st.ok() && pArh > 0) out.archive = t->get(pArh).date();
  (void)t->unlockAll();
  (void)t->close();
  out.ok = st.ok();
  if (!out.ok) out.message = kMonthLockRefused;
  return out;
}

std::vector<std::string> monthWarnings(Date month, Date archive, Date vatJournalDate) {
  std::vector<std::string> lines;
  if (month.empty()) return lines;
  Date last = lastOfMonth(month);
  // Warns only if the archive reaches into the month or beyond. For 2024.03.01, archive 2024.02.29
  // gives no lines, 2024.03.15 blocks documents up to that day, and 2024.04.30 blocks the whole
  // month.
  if (!archive.empty() && !(archive < month)) {
    lines.push_back("");
    lines.push_back("Data arhiva este                        : " + dayText(archive));
    lines.push_back("");
    if (archive > last)
      lines.push_back("Nu se pot anula/valida documente in luna: " + monthText(month));
    else
      lines.push_back("Nu se pot anula/valida documente pana la: " + dayText(archive) +
                      " (inclusiv)");
  }
  if (!vatJournalDate.empty()) {
    lines.push_back("");
    lines.push_back("Jurnalele TVA au fost extrase pana la   : " + dayText(vatJournalDate));
    // Asked again while documents after the archive date can still change
    // (an empty archive date stands before every day).
    if (archive < last) {
      lines.push_back("Executati extragerea Jurnalelor TVA din nou, daca");
      lines.push_back("executati modificari dupa aceasta data");
    }
  }
  return lines;
}

}  // namespace qv::accounting
