// The take-over of the bank's rates into the exchange-rate table csch: the
// operation rates of a period of days (CSCH_BNROPE) and the revaluation
// rates of a period of months (CSCH_BNRREV), each writing a log of what it
// did; the checks of their periods and currency lists.
//
// Layer: reference (subsystem 5), over the rate cache and feed
// (rate_feed.h), csch open in the run, core's locks and operations log. No
// screens: the dialogs (takeover_forms.cpp) ask, then call these.
//
// A run of a take-over, in order:
//   1. the log "BNROPE"/"BNRREV" + workstation + ".TXT" of the temporary
//      directory is created afresh (no symbolic link followed) and gets its
//      header;
//   2. csch's file lock and the operations-log lock are taken, and held to
//      the end ("*** Erorare blocare fisiere" and nothing taken over when
//      either is refused);
//   3. per currency, per day (month): the bank's rate; an error is logged
//      "*** " and counted, and the run goes on;
//   4. rows are added or corrected each inside its own log brackets ('<'
//      with the title, the change with the counter moved on, '>');
//   5. the locks go; the totals line closes the log.
// Guarantees:
//   1. A row is added only on a day whose bank rate differs from the rate
//      before it (the first day compared with the rate csch already gives).
//   2. A stored row that differs from the bank is corrected and counted as a
//      warning; its counter moves on (999 -> 0).
//   3. A failed add leaves no row behind.
//
// Contents: TakeoverCounts, currencyList, typedCurrencyList, validCurrencyList,
//           defaultCurrencies, checkOperationPeriod, checkOperationAdmitted,
//           checkRevaluationPeriod, checkRevaluationAdmitted,
//           takeOverOperation, takeOverRevaluation.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/formula/runtime.h"
#include "platform/value/date.h"
#include "reference/rates/rate_cache.h"

namespace qv::reference {

struct TakeoverCounts {
  int errors = 0, warnings = 0;
};

struct TakeoverRun {
  std::string title;                                 // the log's first line
  std::vector<std::string> currencies;               // without duplicates
  std::string listText;                              // the list as typed
  std::function<void(const std::string&)> progress;  // optional
};

// The currency codes of a list "EUR,USD,...": trimmed, upper case, blanks
// and duplicates dropped.
std::vector<std::string> currencyList(const std::string& text);
// The list the "Monede:" field takes as typed ("EUR,HUF,JPY", "eur usd"):
// the codes between commas or blanks, in upper case, put in the list's
// ten slots "XXX," (40 characters); nothing when a code is not 3
// characters long or there are more than ten.
std::optional<std::string> typedCurrencyList(const std::string& typed);
// VALID_STRMONEZI: "" when the list is not empty once the commas are removed
// and each non-blank slot of 3 characters is a currency of the dictionary;
// otherwise "Lista monede incorecta !".
std::string validCurrencyList(Runtime& rt, const std::string& text);
// The default list: from the newest row by date back, the distinct
// currencies of the rows dated within 60 days of it, at most 10.
std::vector<std::string> defaultCurrencies(Runtime& rt);

// Before the load: "" or the refusal.
std::string checkOperationPeriod(Date from, Date to);
std::string checkRevaluationPeriod(const std::string& from, const std::string& to);
// After the load: the period inside what the bank published.
std::string checkOperationAdmitted(const RateCache& cache, Date from, Date to);
std::string checkRevaluationAdmitted(const RateCache& cache, const std::string& from,
                                     const std::string& to);

// The take-overs over csch (open in the run) and the loaded cache. False
// only when the log cannot be created (*error "Nu pot deschide " + name);
// *logPath is the log written.
bool takeOverOperation(Runtime& rt, const TakeoverRun& run, Date from, Date to,
                       std::string* logPath, std::string* error, TakeoverCounts* counts);
bool takeOverRevaluation(Runtime& rt, const TakeoverRun& run, const std::string& from,
                         const std::string& to, std::string* logPath, std::string* error,
                         TakeoverCounts* counts);

// "aaaa.ll" of a date, and the month after/before.
std::string monthOf(Date d);

namespace text {
inline constexpr char kBadList[] = "Lista monede incorecta !";
inline constexpr char kLockFailed[] = "*** Erorare blocare fisiere";
inline constexpr char kOperationTitle[] = "Preluare cursuri pentru operatii de la BNR";
inline constexpr char kRevaluationTitle[] = "Preluare cursuri pentru reevaluare de la BNR";
}  // namespace text

}  // namespace qv::reference
