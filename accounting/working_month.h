// The working month, the working day and the archive date: the small date
// rules that every document subsystem asks (is a date in the working month,
// is it archived, which day is the working day) and the permanent change of
// the month in the state table.
//
// Layer: accounting, over core and platform/table. Dates are written with
// the pictures "aaaa.ll" (month) and "aaaa.ll.zz" (day).
//
// Guarantees:
//  1. The permanent month is written under a file lock of the state table;
//     a lock that cannot be had changes nothing.
//  2. An archive date that cannot be read never answers "not archived": the
//     caller refuses the change instead.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/os/env.h"
#include "platform/value/date.h"

namespace qv::accounting {

// "aaaa.ll" of a date; "" for the empty date.
std::string monthText(Date d);
// "aaaa.ll.zz" of a date; "" for the empty date.
std::string dayText(Date d);
// First day of the month written "aaaa.ll"; empty when it is no month.
Date monthStart(const std::string& month);
Date lastOfMonth(Date d);

// CALCDATAC: `day` when it lies in `month`, else `today`; clamped into the month.
Date calcDataC(const std::string& month, Date day, Date today);
// DATACURENTA: the F6 day when set, else today clamped into the working month.
Date dataCurenta(Date workingMonth, Date f6Day, Date today);
// VALIDLUNA: true when d lies in the working month; else the field message.
bool validLuna(Date d, Date workingMonth, std::string* message = nullptr);
inline constexpr const char* kNotInMonth =
    "Data nu este in luna curenta, F6 - modificare luna curenta";

// The check of a month field "aaaa.ll" of the month dialogs: "" when
// accepted, else the field message.
std::string monthFieldError(const std::string& month);
inline constexpr const char* kMonthEmpty = "Luna vida/incorecta !";
inline constexpr const char* kYearRange = "Eroare interval ! Trebuie sa fie >= 1950 si <= 2049";
// The year and month fields of GETANLUNA: a year "aaaa" between "1950" and
// "2049" compared as texts; a month "ll" from "01" to "12" without blanks.
std::string yearFieldError(const std::string& year);
std::string monthNumberError(const std::string& month);
inline constexpr const char* kBadMonth = "Luna incorecta !";

// LPERARHIVA over the archive date read from the state table (nullopt: it
// could not be read). True: the date is archived, or the answer is unknown.
bool lPerArhiva(Date d, const std::optional<Date>& archive);
// The archive date ARHDATA of the state table; nullopt when unreadable.
std::optional<Date> readArchiveDate(Env& env, const std::string& statPath);

// STARETVA: the 18-character text of the VAT-on-receipt regime of the
// company for the month of d; status ' ' none known, 'D' or 'N'.
std::string staretVa(Date d, char status);

// The permanent month change of the state table: DATA := month under a file
// lock. retry decides after each refused lock attempt.
struct PermanentChange {
  bool ok = false;
  std::string message;  // kMonthLockRefused, or the failure text
  Date archive;         // ARHDATA as read under the lock
};
PermanentChange writePermanentMonth(Env& env, const std::string& statPath, Date month,
                                    const std::function<bool(int attempt)>& retry);
inline constexpr const char* kMonthLockRefused = "Modificare Luna curenta - permanenta nereusita !";

// The warning lines after a month change (archive date and VAT journals);
// vatJournalDate is tsta JURDATA when the working month's period also holds
// tsta DATA, else the empty date.
std::vector<std::string> monthWarnings(Date month, Date archive, Date vatJournalDate);

}  // namespace qv::accounting
