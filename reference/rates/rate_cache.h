// The bank's rates of one year held for a run: the cache the take-overs and
// the formulas read (H_BNRINCCURS, H_GETBNRCURS, H_GETBNRREEV).
//
// Layer: reference (subsystem 5). Pure: no table, no file, no network; the
// feed (rate_feed.h) fills it.
//
// States: empty (year 0: every look-up answers "Cursuri BNR neinitializate !")
// -> loaded (a year, its first admitted day and the last publication) ->
// empty again when a load fails or a new one begins.
// Guarantees:
//   1. A day already cached is never changed by a later Cube of that day.
//   2. A Rate whose text is not a number, or whose multiplier is 0,
//      negative or not a number, is left out of its day (the rest of the day
//      is cached): its currency answers "<currency> absenta in <day>!".
//      Nothing divides by zero.
//   3. The operation rate of a date is the one published on the last bank
//      day among the six days before it; the revaluation rate of a month the
//      one published on its last bank day.
//
// Contents: RateCache, RateAnswer, dmy.
#pragma once

#include <map>
#include <string>

#include "platform/value/date.h"
#include "reference/rates/feed_xml.h"

namespace qv::reference {

// "zz.ll.aaaa": the dates of the feed's messages.
std::string dmy(Date d);

struct RateAnswer {
  double rate = 0;    // 0 on any error
  Date day;           // the publication the rate comes from
  std::string error;  // "" when a rate was found
  bool ok() const { return error.empty(); }
};

class RateCache {
 public:
  // Empties the cache and marks the year loading (0: nothing loaded).
  void reset(int year = 0);
  int year() const { return year_; }
  void setFirstDay(Date d) { firstDay_ = d; }
  Date firstDay() const { return firstDay_; }
  void setLastPublication(Date d) { lastPublication_ = d; }
  Date lastPublication() const { return lastPublication_; }

  // H_BNRINCCURS: the Cube's rates, ROUND(value / multiplier, 6).
  void add(const FeedCube& cube);
  bool hasDay(Date d) const;
  std::size_t days() const { return days_.size(); }

  // H_GETBNRCURS.
  RateAnswer operationRate(Date date, const std::string& currency) const;
  // H_GETBNRREEV: month "aaaa.ll".
  RateAnswer revaluationRate(const std::string& month, const std::string& currency) const;

 private:
  // The rate of a cached day (see guarantee 2 for the texts).
  RateAnswer onDay(Date day, const std::string& currency) const;

  int year_ = 0;
  Date firstDay_, lastPublication_;
  std::map<std::int32_t, std::map<std::string, double>> days_;
};

// A decimal number as the feed writes it ("4.9720"); false for anything else.
bool feedNumber(const std::string& text, double* out);

namespace text {
inline constexpr char kNotLoaded[] = "Cursuri BNR neinitializate !";
inline constexpr char kBadArguments[] = "Parametrii incorecti !";
}  // namespace text

}  // namespace qv::reference
