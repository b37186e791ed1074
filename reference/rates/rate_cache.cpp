// The bank's rates of one year held for a run.
//
// Layer: reference. See rate_cache.h.
#include "reference/rates/rate_cache.h"

#include <cstdlib>

#include "core/dates.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"

namespace qv::reference {
namespace {

// Keeps rates by day number and upper-case currency, and answers look-ups with a rate and its day
// or with an error text. reset comes first, since it clears the days and both limits; the limits
// and the Cubes follow. Both look-ups check the year and the limits, walk back to the nearest
// cached day and let onDay read the currency from that day alone.
std::string ym(Date d) {
  return h_Dtoc(d, "aaaa.ll");
}

// Works on the day count, so month and year ends need no special handling.
Date addDays(Date d, int n) {
  return Date{d.day + n};
}

}  // namespace

std::string dmy(Date d) {
  return h_Dtoc(d, "zz.ll.aaaa");
}

// The characters are screened first because strtod alone would accept signs, exponents and
// trailing text. "4.5a", "-1" and "." all fail, and *out is then left untouched.
bool feedNumber(const std::string& text, double* out) {
  std::string t = trimBlanks(text, kWhite);
  bool digits = false, dot = false;
  for (char c : t) {
    if (c >= '0' && c <= '9') {
      digits = true;
    } else if (c == '.' && !dot) {
      dot = true;
    } else {
      return false;
    }
  }
  if (!digits) return false;
  *out = std::strtod(t.c_str(), nullptr);
  return true;
}

void RateCache::reset(int year) {
  year_ = year;
  days_.clear();
  firstDay_ = lastPublication_ = Date();
}

void RateCache::add(const FeedCube& cube) {
  Date day = feedDate(cube.date);
  // The first Cube of a day wins, so the order in which files are added matters.
  if (day.empty() || days_.count(day.day)) return;
  // The day is entered even if all its rates are then skipped; a look-up stops at it and reports
  // the currency absent instead of taking an older rate.
  auto& rates = days_[day.day];
  for (const FeedRate& r : cube.rates) {
    double value = 0, multiplier = 1;
    if (!feedNumber(r.value, &value)) continue;
    // An absent multiplier leaves the divisor at 1.
    if (!r.multiplier.empty() && (!feedNumber(r.multiplier, &multiplier) || multiplier <= 0))
      continue;
    std::string currency = upperAscii(trimBlanks(r.currency));
    if (currency.empty()) continue;
    // For example 1.8500 for 100 units is stored as 0.0185.
    rates[currency] = roundDecimal(value / multiplier, 6);
  }
}

bool RateCache::hasDay(Date d) const {
  return days_.count(d.day) != 0;
}

RateAnswer RateCache::onDay(Date day, const std::string& currency) const {
  RateAnswer a;
  // at() throws for a day not cached, so callers test hasDay first.
  const auto& rates = days_.at(day.day);
  auto it = rates.find(currency);
  if (it == rates.end()) {
    a.error = currency + " absenta in " + dmy(day) + "!";
  } else if (it->second == 0) {
    // A zero is cached like other rates and becomes an error only here, with the answer's rate and
    // day left at their defaults.
    a.error = currency + " in " + dmy(day) + " are curs 0!";
  } else {
    a.rate = it->second;
    a.day = day;
  }
  return a;
}

RateAnswer RateCache::operationRate(Date date, const std::string& currency) const {
  RateAnswer a;
  const std::string cur = upperAscii(trimBlanks(currency));
  if (!year_) {
    a.error = text::kNotLoaded;
  } else if (date.empty() || cur.empty()) {
    a.error = text::kBadArguments;
  } else if (date.year() != year_) {
    a.error = "An " + dmy(date) + " # anul initializat:" + std::to_string(year_) + " !";
  } else if (date < firstDay_) {
    // The limits are tested on the date asked for, not on the day the rate comes from.
    a.error = "Data " + dmy(date) + " < data minima:" + dmy(firstDay_) + " !";
  } else if (date > addDays(lastPublication_, 1)) {
    // The day after the last publication is still served, as it uses that publication: with
    // 11.03.2024 as the last, 12.03 passes and 13.03 is refused.
    a.error = "Data " + dmy(date) + " > ultima publicare+1 zile!";
  } else {
    // Starts at 1 because a day never uses its own publication: Saturday 09.03.2024 takes Friday's
    // rate, and Friday takes Thursday's. Early January reaches into the previous year's days.
    for (int k = 1; k <= 6; ++k)
      if (hasDay(addDays(date, -k))) return onDay(addDays(date, -k), cur);
    a.error = "Date absente(" + dmy(addDays(date, -6)) + "-" + dmy(addDays(date, -1)) +
              "), incoerenta structura cursuri!";
  }
  return a;
}

RateAnswer RateCache::revaluationRate(const std::string& month, const std::string& currency) const {
  RateAnswer a;
  const std::string cur = upperAscii(trimBlanks(currency));
  Date first = h_Ctod(month + ".01", "aaaa.ll.zz");
  if (!year_) {
    a.error = text::kNotLoaded;
  } else if (first.empty() || month.size() != 7 || cur.empty()) {
    a.error = text::kBadArguments;
  } else if (first.year() != year_) {
    a.error = "An " + month + " # anul initializat:" + std::to_string(year_) + " !";
  } else if (ym(first) < ym(firstDay_)) {
    // Year first and fixed width make these texts compare in date order.
    a.error = "Luna " + month + " < luna datei minime:" + ym(firstDay_) + " !";
  } else if (ym(first) >= ym(lastPublication_)) {
    // The month of the last publication is refused too, since later bank days of it may still be
    // published.
    a.error = "Luna " + month + " >= luna ultimei publicari:" + ym(lastPublication_) + " !";
  } else {
    // Walks back from the month's end: for 2024.02 it tries the 29th, then finds the 28th if that
    // is the last day cached.
    for (Date d = h_Ldom(first); d >= first; d = addDays(d, -1))
      if (hasDay(d)) return onDay(d, cur);
    a.error = "Date absente(" + month + "), incoerenta structura cursuri!";
  }
  return a;
}

}  // namespace qv::reference
